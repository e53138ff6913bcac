#include "core/hash.h"

namespace core {

GnuRandom book_random;
ZobristKeys zobrist;

// glibc's TYPE_3 generator: a lagged Fibonacci sequence r[i] = r[i-3] + r[i-31]
// over 34 seeded words, with the first 310 results thrown away and each
// result shifted right by one.
void GnuRandom::seed_with(uint32_t seed) {
    std::array<int32_t, 344> r{};
    // A zero seed would make every word zero for good.
    r[0] = int32_t(seed == 0 ? 1 : seed);
    for (int i = 1; i < 31; ++i) {
        int64_t word = r[i - 1];
        // Schrage's split gives 16807 * word mod 2147483647; a negative result is wrapped back
        // into range.
        int64_t hi = word / 127773;
        int64_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        r[i] = int32_t(word);
    }
    for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
    for (int i = 34; i < 344; ++i) r[i] = int32_t(uint32_t(r[i - 31]) + uint32_t(r[i - 3]));
    for (int i = 0; i < 34; ++i) ring_[i] = r[310 + i];
    front_ = 0;
}

int GnuRandom::next() {
    // ring_ holds the last 34 words, oldest at front_.
    int32_t value = int32_t(uint32_t(ring_[(front_ + 3) % 34]) + uint32_t(ring_[(front_ + 31) % 34]));
    ring_[front_] = value;
    front_ = (front_ + 1) % 34;
    return int(uint32_t(value) >> 1);
}

void init_zobrist_keys() {
    GnuRandom rng(12345);
    auto draw = [&rng] {
        uint64_t key = 0;
        for (int shift = 0; shift <= 60; shift += 15) key ^= uint64_t(rng.next()) << shift;
        return key;
    };
    for (auto& kind : zobrist.piece)
        for (auto& color : kind)
            for (uint64_t& key : color) key = draw();
    for (uint64_t& key : zobrist.en_passant) key = draw();
    for (uint64_t& key : zobrist.castle) key = draw();
    zobrist.side = draw();
}

}  // namespace core
