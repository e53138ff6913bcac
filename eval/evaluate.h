// Static evaluation from the side to move's view: material, placement,
// pawn structure and, in the endgame, the king's neighbourhood.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

namespace eval {

constexpr int ENDGAME_MATERIAL_LIMIT = 1199;
constexpr std::array<int, 7> PIECE_VALUE = {0, 100, 300, 300, 500, 900, 0};

// A start-up step, before the first position is set up: the placement
// tables become core's cell weights (core::set_cell_weights), whose sums
// the board keeps up as pieces move.
void init_evaluation();
// Set by init_evaluation; every evaluation asserts it (debug builds).
extern bool evaluation_ready;

int evaluate_position();

// What the evaluation adds up for the position on the board, by colour:
// material, the board's weight sums, the pawns and their shapes
// (pawn_shape_score).
// With them, the evaluation of the position after a move needs no move made.
struct Terms {
    std::array<int, 2> material;
    std::array<uint64_t, 2> weights;
    std::array<uint64_t, 2> pawns;
    std::array<int, 2> pawn_shapes;
};
Terms position_terms();
// evaluate_position() of the position on the board, whose terms t are.
int evaluate_terms(const Terms& t);
// What evaluate_position() would answer after the generated move m of the
// position on the board, whose terms t are, from the view of the side to
// move there, without making m; `after` gets the terms of that position.
// NO_EVALUATION for a castle and for a position after m in the endgame,
// whose king neighbourhoods need the attacks of that position.
constexpr int NO_EVALUATION = -1000000000;
int evaluate_after(const Terms& t, core::MoveWord m, Terms& after);
// Neighbourhood of the colour's king; 0 for a colour without a king.
int king_safety_score(int color);

}  // namespace eval
