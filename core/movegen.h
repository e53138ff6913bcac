// Pseudo-legal move generation into one shared stack of per-ply lists.
//
// The list of ply p is move_stack[ply_list_start[p] .. ply_list_end[p]).
// Generating at ply p starts at ply_list_start[p] and ends by setting
// ply_list_start[p + 1], so lists of successive plies lie back to back and
// generating again at p discards every deeper list. Legality (check, castling
// through check) is decided when the move is made.
//
// Bounds: generation runs only while search_ply < MAX_PLY - 1, and a move
// that would not fit in move_stack is dropped rather than written past it
// (no position reachable in play comes near that size). While there is room
// for more than a whole list, the entry just behind a list's end may be
// written too (an entry that turned out not to belong to the list): like
// every deeper list, it is not kept.
#pragma once

#include <array>
#include <cstdint>

#include "core/move_stack.h"
#include "core/position.h"
#include "core/rules.h"
#include "core/types.h"

namespace core {

// Order scores of quiet moves by origin and destination square, read when a
// quiet move is listed; by default a table of zeros. The table
// belongs to whoever orders the moves (the search gives its history table
// to set_quiet_order); the generator only reads it.
using QuietOrderTable = int[64][64];
extern const QuietOrderTable* quiet_order_scores;
void set_quiet_order(const QuietOrderTable& scores);

// generate_captures finds the captures of pieces with the processor's
// 256-bit vector instructions while util::cpu::features.avx2 is on, with
// plain code otherwise: the lists are the same either way.

// Whether the side to move may take on ep_square en passant, by the rules
// of core/rules.h, and over an empty square with the opponent's pawn that
// passed it one step further on: FEN text and board edits can name an
// ep_square without either, and taking such a move back would conjure a
// pawn or lose a piece. The takers still have to stand beside that pawn.
inline bool en_passant_open() {
    const int e = ep_square, passed = passed_pawn_square(side_to_move, e);
    return en_passant_trusted(side_to_move, e) && cell_empty(e) && board[passed].kind == PAWN &&
           board[passed].color == opponent;
}
// The pawns of the side to move beside that pawn, which may take on
// ep_square where en_passant_open (lower square first).
inline uint64_t en_passant_pawns() {
    return en_passant_takers(side_to_move, ep_square) & kind_squares[PAWN] & color_squares[side_to_move];
}

void add_move(int from, int to, int flags);
void generate_pawn_moves();
void generate_piece_moves();
void generate_moves();
void generate_captures();

// The first entry from `from` to `to` that generate_moves would list in
// the position, without listing anything; a promotion to `promotion` (its
// four entries stand knight, bishop, rook, queen). 0 when no entry goes
// from `from` to `to` (squares off the board included).
MoveWord generated_move(int from, int to, int promotion);

// The root list (ply 0) as a range.
inline int root_list_size() { return ply_list_end[0] - ply_list_start[0]; }

}  // namespace core
