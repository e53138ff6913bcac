// Static evaluation from the side to move's view: material, placement,
// pawn structure and, in the endgame, the king's neighbourhood.
#pragma once

#include <array>
#include <cstdint>

namespace eval {

constexpr int ENDGAME_MATERIAL_LIMIT = 1199;
constexpr std::array<int, 7> PIECE_VALUE = {0, 100, 300, 300, 500, 900, 0};

int evaluate_position();
// Starts loading the pawn-formation slot of these pawns into the cache.
void prefetch_pawn_terms(uint64_t white, uint64_t black);
// Neighbourhood of the colour's king; 0 for a colour without a king.
int king_safety_score(int color);

}  // namespace eval
