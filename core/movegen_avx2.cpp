// The captures of pieces with 256-bit vectors (AVX2): put_piece_captures
// of core/movegen.cpp, four directions to a vector. Built into every x86-64
// binary with the compiler's target attribute (not a flag for the whole
// file, so that nothing else here is compiled for AVX2) and run only while
// util::cpu::features.avx2 is on.
#include "core/movegen_entries.h"

#if SORRELGRANGE_X86_KERNELS
#include <immintrin.h>

namespace core::gen {

namespace {

// Four directions to a vector: those whose rays run towards higher squares
// (east, north, north-east, north-west, and the knight's leaps of those
// indices) in one, so that every set of theirs moves by right shifts (the
// captures are looked for backwards from the targets), the other four by
// left shifts in the other.
using Directions = std::array<int, 4>;
constexpr Directions directions_running(bool towards_higher) {
    Directions dirs{};
    int j = 0;
    for (int d = 0; d < 8; ++d)
        if (runs_towards_higher(d) == towards_higher) dirs[size_t(j++)] = d;
    return dirs;
}
constexpr Directions UP_DIRECTIONS = directions_running(true), DOWN_DIRECTIONS = directions_running(false);

struct VectorLanes {
    alignas(32) uint64_t step[4], knight_step[4], step_sources[4], knight_sources[4];
};
constexpr VectorLanes vector_lanes(const Directions& dirs) {
    VectorLanes v{};
    for (int j = 0; j < 4; ++j) {
        const int q = step_difference(QUEEN_DIRECTIONS[dirs[j]]), k = step_difference(KNIGHT_DIRECTIONS[dirs[j]]);
        v.step[j] = uint64_t(q < 0 ? -q : q);
        v.knight_step[j] = uint64_t(k < 0 ? -k : k);
        v.step_sources[j] = step_sources(QUEEN_DIRECTIONS[dirs[j]]);
        v.knight_sources[j] = step_sources(KNIGHT_DIRECTIONS[dirs[j]]);
    }
    return v;
}
constexpr VectorLanes UP_LANES = vector_lanes(UP_DIRECTIONS), DOWN_LANES = vector_lanes(DOWN_DIRECTIONS);

// The direction bits of a vector's four lanes (a mask of movemask_pd).
constexpr std::array<uint8_t, 16> lane_bits(const Directions& dirs) {
    std::array<uint8_t, 16> bits{};
    for (int m = 0; m < 16; ++m)
        for (int j = 0; j < 4; ++j)
            if (m >> j & 1) bits[m] |= uint8_t(1 << dirs[j]);
    return bits;
}
constexpr std::array<uint8_t, 16> UP_BITS = lane_bits(UP_DIRECTIONS), DOWN_BITS = lane_bits(DOWN_DIRECTIONS);

// Each lane of x shifted by its lane of `by`: right for UP, else left.
template <bool UP>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i shift_lanes(__m256i x, __m256i by) {
    return UP ? _mm256_srlv_epi64(x, by) : _mm256_sllv_epi64(x, by);
}

// piece_captures for the four directions of one vector; UP shifts right.
template <bool UP>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i vector_captures_of(const VectorLanes& lanes, __m256i them,
                                                                              __m256i empty, __m256i sliders,
                                                                              __m256i knights, __m256i kings) {
    constexpr auto shift = shift_lanes<UP>;
    const __m256i step = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.step));
    const __m256i sources = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.step_sources));
    const __m256i step2 = _mm256_add_epi64(step, step), step4 = _mm256_add_epi64(step2, step2);
    __m256i pass = _mm256_and_si256(empty, sources), reached = them;
    reached = _mm256_or_si256(reached, _mm256_and_si256(pass, shift(reached, step)));
    pass = _mm256_and_si256(pass, shift(pass, step));
    reached = _mm256_or_si256(reached, _mm256_and_si256(pass, shift(reached, step2)));
    pass = _mm256_and_si256(pass, shift(pass, step2));
    reached = _mm256_or_si256(reached, _mm256_and_si256(pass, shift(reached, step4)));
    const __m256i slide = _mm256_and_si256(shift(reached, step), sliders);
    const __m256i king = _mm256_and_si256(shift(them, step), kings);
    const __m256i leap = _mm256_and_si256(
        shift(them, _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.knight_step))),
        _mm256_and_si256(knights, _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.knight_sources))));
    return _mm256_or_si256(_mm256_and_si256(_mm256_or_si256(slide, king), sources), leap);
}

}  // namespace

template <bool CHECKED>
[[gnu::target("avx2")]] int put_piece_captures_avx2(int n) {
    const uint64_t us = color_squares[side_to_move];
    const uint64_t straight = (kind_squares[ROOK] | kind_squares[QUEEN]) & us;
    const uint64_t diagonal = (kind_squares[BISHOP] | kind_squares[QUEEN]) & us;
    const __m256i them = _mm256_set1_epi64x(int64_t(color_squares[opponent]));
    const __m256i empty = _mm256_set1_epi64x(int64_t(color_squares[NO_COLOR]));
    // Lanes: two straight directions, then two diagonal ones.
    const __m256i sliders = _mm256_setr_epi64x(int64_t(straight), int64_t(straight), int64_t(diagonal), int64_t(diagonal));
    const __m256i knights = _mm256_set1_epi64x(int64_t(kind_squares[KNIGHT] & us));
    const __m256i kings = _mm256_set1_epi64x(int64_t(kind_squares[KING] & us));
    const __m256i up = vector_captures_of<true>(UP_LANES, them, empty, sliders, knights, kings);
    const __m256i down = vector_captures_of<false>(DOWN_LANES, them, empty, sliders, knights, kings);
    const __m256i both = _mm256_or_si256(up, down);
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
    const uint64_t any = uint64_t(_mm_cvtsi128_si64(half)) | uint64_t(_mm_extract_epi64(half, 1));
    const uint64_t occupied = ~color_squares[NO_COLOR];
    for (uint64_t pieces = any; pieces; pieces &= pieces - 1) {
        const int s = util::lsb(pieces);
        // Bit s of each lane to the lane's top, where movemask_pd finds it.
        const __m256i to_top = _mm256_set1_epi64x(63 - s);
        const int up_mask = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sllv_epi64(up, to_top)));
        const int down_mask = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sllv_epi64(down, to_top)));
        n = put_piece_entries<CHECKED>(n, s, unsigned(UP_BITS[up_mask] | DOWN_BITS[down_mask]), occupied);
    }
    return n;
}

template int put_piece_captures_avx2<false>(int);
template int put_piece_captures_avx2<true>(int);

}  // namespace core::gen

#endif
