// The list writers that the move generator's plain code and its vector
// kernels share (core/movegen.cpp, core/movegen_avx2.cpp): an entry at the
// list's end, a capture's order score, the leaps by square and the captures
// of one piece along its rays. Only the generator's files include it.
#pragma once

#include <array>
#include <cstdint>

#include "core/attacks.h"
#include "core/move_stack.h"
#include "core/position.h"
#include "core/rules.h"
#include "util/bits.h"
#include "util/cpu.h"

namespace core::gen {

// One entry at the list's end `n` when `listed`. Without the room check the
// entry is written whatever `listed` says and the end moves past it only
// when it belongs to the list (no branch to mispredict); with it, only a
// listed entry that fits is written, as add_move does.
template <bool CHECKED>
inline int put_entry(int n, MoveWord move, int64_t score, bool listed) {
    if constexpr (CHECKED) {
        if (listed && n < MOVE_STACK_SIZE) move_stack[n++] = {move, score};
        return n;
    } else {
        move_stack[n] = {move, score};
        return n + int(listed);
    }
}

// The squares a step can start from without leaving the board.
constexpr uint64_t step_sources(Step step) {
    uint64_t sources = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int f = file_of(sq) + step.file, r = rank_of(sq) + step.rank;
        if (on_board(f, r)) sources |= uint64_t(1) << sq;
    }
    return sources;
}

// The leaps of knights [0] and kings [1] from each square in table order;
// a leap off the board stays on its own square (which holds the piece, so
// that nothing is listed for it).
using LeapTable = std::array<std::array<std::array<int8_t, 8>, 64>, 2>;
inline constexpr LeapTable LEAPS = [] {
    LeapTable leaps{};
    for (int sq = 0; sq < 64; ++sq) {
        for (int d = 0; d < 8; ++d) {
            for (int king = 0; king < 2; ++king) {
                const Step step = king ? QUEEN_DIRECTIONS[d] : KNIGHT_DIRECTIONS[d];
                const int f = file_of(sq) + step.file, r = rank_of(sq) + step.rank;
                leaps[king][sq][d] = int8_t(on_board(f, r) ? square_of(f, r) : sq);
            }
        }
    }
    return leaps;
}();

// The captures of the piece on s (not a pawn) in the directions `dirs`
// (bits of its own direction indices), in table order: what a walk along
// each ray lists.
template <bool CHECKED>
[[gnu::always_inline]] inline int put_piece_entries(int n, int s, unsigned dirs, uint64_t occupied) {
    const int kind = board[s].kind;
    for (; dirs; dirs &= dirs - 1) {
        const int d = util::lsb(dirs);
        // A knight's capture is its leap; anything else takes the first
        // piece on the queen ray (a king's is next to it): the lowest square
        // of the ray's pieces for a ray towards higher squares, else the
        // highest. Both are worked out and one is picked, rather than a
        // branch on d.
        const uint64_t on_ray = ray_squares[d][s] & occupied;
        const int lowest = util::lsb(on_ray | uint64_t(1) << 63), highest = util::msb(on_ray | 1);
        const int blocker = runs_towards_higher(d) ? lowest : highest;
        const int t = kind == KNIGHT ? int(LEAPS[0][s][d]) : blocker;
        n = put_entry<CHECKED>(n, make_move_word(s, t, 0, MOVE_CAPTURE), capture_score(board[t].kind, kind), true);
    }
    return n;
}

#if SORRELGRANGE_X86_KERNELS
// put_piece_captures with 256-bit vectors (core/movegen_avx2.cpp), run
// while util::cpu::features.avx2 is on: the same entries in the same order.
template <bool CHECKED>
[[gnu::target("avx2")]] int put_piece_captures_avx2(int n);
#endif

}  // namespace core::gen
