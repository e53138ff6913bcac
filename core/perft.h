// Leaf counts of the legal move tree, with the engine's own generator and
// make/retract: the standard check of move generation.
#pragma once

#include <cstdint>

namespace core {

// Moves count when apply_move accepts them. Generates from search_ply up.
uint64_t perft(int depth);

}  // namespace core
