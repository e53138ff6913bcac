// util/bits.h: the bit operations every set of squares goes through.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "util/bits.h"

namespace {

struct BitsCase {
    uint64_t set;
    int count, lowest, highest;
};

const BitsCase CASES[] = {
    {uint64_t(1), 1, 0, 0},                                // a1
    {uint64_t(1) << 63, 1, 63, 63},                        // h8
    {0x8000000000000001ULL, 2, 0, 63},                     // both corners
    {0x0101010101010101ULL, 8, 0, 56},                     // the a-file
    {0xFF00ULL, 8, 8, 15},                                 // the second rank
    {~uint64_t(0), 64, 0, 63},                             // the whole board
    {0x0000001008000000ULL, 2, 27, 36},                    // d4 and e5
    {0xAAAAAAAAAAAAAAAAULL, 32, 1, 63},
};

TEST(Bits, CountLowestAndHighestSquare) {
    for (const BitsCase& c : CASES) {
        EXPECT_EQ(util::popcount(c.set), c.count) << std::hex << c.set;
        EXPECT_EQ(util::lsb(c.set), c.lowest) << std::hex << c.set;
        EXPECT_EQ(util::msb(c.set), c.highest) << std::hex << c.set;
    }
    EXPECT_EQ(util::popcount(0), 0);
}

TEST(Bits, PopLsbTakesTheSquaresOutInAscendingOrder) {
    for (const BitsCase& c : CASES) {
        uint64_t set = c.set, seen = 0;
        int previous = -1, count = 0;
        while (set) {
            const int sq = util::pop_lsb(set);
            EXPECT_GT(sq, previous);
            EXPECT_EQ(set >> sq & 1, 0u);
            seen |= uint64_t(1) << sq;
            previous = sq;
            ++count;
        }
        EXPECT_EQ(seen, c.set);
        EXPECT_EQ(count, c.count);
    }
}

// The high half of a 64-bit product both ways (by halves is what
// WebAssembly runs, the 128-bit product what 64-bit processors run), against
// the compiler's 128-bit product: words whose halves carry into each other.
TEST(Bits, HighHalfOfAProduct) {
    std::vector<uint64_t> words = {0,          1,          2,          0xFFFFFFFFULL, 0x100000000ULL, 0x1FFFFFFFFULL,
                                   ~uint64_t(0), ~uint64_t(0) - 1, 0x8000000000000000ULL, 0x80000000FFFFFFFFULL,
                                   0xFFFFFFFF00000000ULL, 0x7FFFFFFFFFFFFFFFULL, 3906250, 0x5555555555555555ULL};
    uint64_t x = 88172645463325252ULL;  // xorshift64
    for (int i = 0; i < 200; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        words.push_back(x);
    }
    for (uint64_t a : words) {
        for (uint64_t b : words) {
            const uint64_t expected = uint64_t(static_cast<unsigned __int128>(a) * b >> 64);
            ASSERT_EQ(util::mul_high_by_halves(a, b), expected) << std::hex << a << " " << b;
            ASSERT_EQ(util::mul_high(a, b), expected) << std::hex << a << " " << b;
        }
    }
}

static_assert(util::mul_high(~uint64_t(0), ~uint64_t(0)) == ~uint64_t(0) - 1 &&
              util::mul_high_by_halves(~uint64_t(0), ~uint64_t(0)) == ~uint64_t(0) - 1);
static_assert(util::lsb(uint64_t(1) << 40) == 40 && util::msb(uint64_t(3)) == 1 && util::popcount(0xF0F0) == 8);

}  // namespace
