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
// The high 64 bits of the 128-bit product a * b, from four 32-bit by
// 32-bit products: the three lower ones summed in a word that cannot
// overflow, their carry added to the highest.
constexpr uint64_t mul_high_by_halves(uint64_t a, uint64_t b) {
    const uint64_t a_low = uint32_t(a), a_high = a >> 32, b_low = uint32_t(b), b_high = b >> 32;
    const uint64_t low = a_low * b_low, cross1 = a_low * b_high, cross2 = a_high * b_low;
    const uint64_t middle = (low >> 32) + uint32_t(cross1) + uint32_t(cross2);
    return a_high * b_high + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32);
}
// The high 64 bits of a * b: one instruction on 64-bit processors through
// the compiler's 128-bit integers, by halves in WebAssembly, where a 128-bit
// product is a call into the compiler's run-time library.
constexpr uint64_t mul_high(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
    return uint64_t(static_cast<unsigned __int128>(a) * b >> 64);
#else
    return mul_high_by_halves(a, b);
#endif
}
// The lowest square of a set that is not empty, taken out of it.
constexpr int pop_lsb(uint64_t& b) {
    const int sq = lsb(b);
    b &= b - 1;
    return sq;
}

}  // namespace util
