// perft's count of the legal moves of a position without listing them,
// shared by the plain build of it (core/perft.cpp) and the one with the
// processor's population count (core/perft_popcnt.cpp): every function here
// is inlined into the one that calls it, which decides the instructions.
#pragma once

#include <cstdint>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/position.h"
#include "core/rules.h"
#include "core/movegen.h"
#include "util/bits.h"
#include "util/cpu.h"

namespace core::legal_count {

// What the generator lists for the piece on s (not a pawn), as the set of
// destination squares: its rays up to the first own piece, the first other
// piece included.
inline uint64_t piece_targets(int s, int kind, uint64_t own, uint64_t occupied) {
    uint64_t reach = 0;
    switch (kind) {
        case KNIGHT: reach = knight_reach[s]; break;
        case KING: reach = king_reach[s]; break;
        case BISHOP: reach = slider_reach(s, FIRST_DIAGONAL, occupied); break;
        case ROOK: reach = slider_reach(s, FIRST_STRAIGHT, occupied); break;
        default: reach = slider_reach(s, FIRST_STRAIGHT, occupied) | slider_reach(s, FIRST_DIAGONAL, occupied); break;
    }
    return reach & ~own;
}

// One move asked of is_legal, as a count.
inline uint64_t ask(const LegalityTest& t, int from, int to, int flags) {
    return uint64_t(is_legal(t, make_move_word(from, to, 0, flags)));
}

// The pieces other than pawns, and the castles.
[[gnu::always_inline]] inline uint64_t count_piece_moves(const LegalityTest& t) {
    const int us = side_to_move;
    const uint64_t own = color_squares[us], enemy = color_squares[other(us)];
    const uint64_t occupied = ~color_squares[NO_COLOR];
    uint64_t count = 0;
    for (uint64_t pieces = own & ~(kind_squares[PAWN] | kind_squares[EMPTY]); pieces; pieces &= pieces - 1) {
        const int s = util::lsb(pieces);
        const int kind = board[s].kind;
        const uint64_t targets = piece_targets(s, kind, own, occupied);
        if (cannot_uncover_king(false, t.exposing, s, kind, 0)) {
            count += uint64_t(util::popcount(targets));
            continue;
        }
        for (uint64_t b = targets; b; b &= b - 1) {
            const int to = util::lsb(b);
            count += ask(t, s, to, (enemy >> to & 1) ? MOVE_CAPTURE : 0);
        }
    }
    const CastleRule* castles = castles_of(us);
    for (int i = 0; i < CASTLES_PER_SIDE; ++i)
        if (castle_rights & castles[i].right) count += ask(t, castles[i].king_from, castles[i].king_to, MOVE_CASTLE);
    return count;
}

// Pawns with a square ahead on the board: pushes, double pushes from the
// home rank and diagonal captures, four moves for each one that reaches
// the last rank. The pawns that cannot uncover the king (cannot_uncover_king
// as a set) are counted by sets, the others asked one by one.
[[gnu::always_inline]] inline uint64_t count_pawn_moves(const LegalityTest& t) {
    const int us = side_to_move;
    const uint64_t enemy = color_squares[other(us)], empty = color_squares[NO_COLOR];
    const uint64_t pawns = kind_squares[PAWN] & color_squares[us] & ~promotion_rank(us);
    const uint64_t last_rank = promotion_rank(us);
    uint64_t count = 0;
    auto add_set = [&](uint64_t to_squares) {
        count += uint64_t(util::popcount(to_squares & ~last_rank)) + 4 * uint64_t(util::popcount(to_squares & last_rank));
    };
    const uint64_t free_pawns = pawns & ~t.exposing;
    const uint64_t pushed = pawn_pushes(us, free_pawns) & empty;
    add_set(pushed);
    add_set(pawn_pushes(us, pushed & pawn_pushes(us, pawn_home_rank(us))) & empty);
    add_set(pawn_captures(us, TOWARDS_A_FILE, free_pawns) & enemy);
    add_set(pawn_captures(us, TOWARDS_H_FILE, free_pawns) & enemy);
    const int ahead = pawn_step(us);
    for (uint64_t b = pawns & t.exposing; b; b &= b - 1) {
        const int s = util::lsb(b);
        const uint64_t weight = promotes_on(us, s + ahead) ? 4 : 1;  // a promotion is four moves
        for (const int side : PAWN_SIDES) {
            const int to = s + pawn_capture_step(us, side);
            if (pawn_capture_on_board(side, s) && (enemy >> to & 1)) count += weight * ask(t, s, to, MOVE_CAPTURE);
        }
        if (!(empty >> (s + ahead) & 1)) continue;
        count += weight * ask(t, s, s + ahead, MOVE_PAWN);
        const bool home = pawn_home_rank(us) >> s & 1;
        if (home && (empty >> (s + 2 * ahead) & 1)) count += ask(t, s, s + 2 * ahead, MOVE_DOUBLE_PUSH | MOVE_PAWN);
    }
    return count;
}

// En passant, where the generator offers it.
inline uint64_t count_en_passant(const LegalityTest& t) {
    if (!en_passant_open()) return 0;
    constexpr int EP = MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN;
    uint64_t count = 0;
    for (uint64_t takers = en_passant_pawns(); takers; takers &= takers - 1)
        count += ask(t, util::lsb(takers), ep_square, EP);
    return count;
}

// The legal moves of the position, counted without listing them: the
// number of generated moves that is_legal accepts. A move of a piece other
// than the king, from a square on no line between the king and a slider,
// needs no test out of check; the king's moves, castles, en passant and
// the moves of pieces on those lines are asked of is_legal one by one.
// The side to move has exactly one king and is not in check.
[[gnu::always_inline]] inline uint64_t count_legal_moves(const LegalityTest& t) {
    return count_piece_moves(t) + count_pawn_moves(t) + count_en_passant(t);
}

#if SORRELGRANGE_X86_KERNELS
// count_legal_moves with the processor's population count
// (core/perft_popcnt.cpp), run while util::cpu::features.popcnt is on.
[[gnu::target("popcnt")]] uint64_t count_legal_moves_popcnt(const LegalityTest& t);
#endif

}  // namespace core::legal_count
