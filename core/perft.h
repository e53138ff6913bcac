// Leaf counts of the legal move tree, with the engine's own generator and
// make/retract: the standard check of move generation.
#pragma once

#include <cstdint>

namespace core {

// Moves count when apply_move accepts them. Generates from search_ply up.
// The last ply is counted with is_legal, without making its moves, when the
// side to move has exactly one king.
uint64_t perft(int depth);

}  // namespace core
