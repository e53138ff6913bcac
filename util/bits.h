// Bit operations on sets of squares (bit sq for square sq) and other words,
// the one place the engine asks for them: over <bit> (and the compiler's
// builtins where they know more), which the compiler turns into the
// processor's instructions where the build allows it.
#pragma once

#include <bit>
#include <cstdint>

namespace util {

// Squares in the set.
constexpr int popcount(uint64_t b) { return std::popcount(b); }
// The lowest and the highest square of a set that is not empty. With GCC
// and clang through their builtins, which may assume a bit (std::countr_zero
// and countl_zero must answer 64 for no bit, a test and a move more on
// processors without tzcnt and lzcnt).
#if defined(__GNUC__)
constexpr int lsb(uint64_t b) { return __builtin_ctzll(b); }
constexpr int msb(uint64_t b) { return 63 - __builtin_clzll(b); }
#else
constexpr int lsb(uint64_t b) { return std::countr_zero(b); }
constexpr int msb(uint64_t b) { return 63 - std::countl_zero(b); }
#endif
// The bits of `from` as a `To` of the same size. Through the compiler's
// builtin where it has one: some C++ libraries (emscripten's) lack
// std::bit_cast while their compiler has the builtin.
template <class To, class From>
constexpr To bit_cast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
#if defined(__GNUC__)
    return __builtin_bit_cast(To, from);
#else
    return std::bit_cast<To>(from);
#endif
}
// The lowest square of a set that is not empty, taken out of it.
constexpr int pop_lsb(uint64_t& b) {
    const int sq = lsb(b);
    b &= b - 1;
    return sq;
}

}  // namespace util
