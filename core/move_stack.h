// The one stack of move lists that the generator writes and the search
// reads, and the order scores of its entries (core/movegen.h says how the
// lists of the plies lie in it).
#pragma once

#include <array>
#include <cstdint>

#include "core/position.h"
#include "core/types.h"

namespace core {

constexpr int MOVE_STACK_SIZE = 32768;
constexpr int64_t PROMOTION_ORDER_BASE = 1000000;
constexpr int64_t CAPTURE_ORDER_BASE = 100000;
// A capture's order score: the victim's value first, the attacker's second.
constexpr int64_t capture_score(int victim, int attacker) { return CAPTURE_ORDER_BASE + 10 * victim - attacker; }

extern std::array<MoveEntry, MOVE_STACK_SIZE> move_stack;
extern std::array<int, MAX_PLY + 1> ply_list_start;
extern std::array<int, MAX_PLY + 1> ply_list_end;

}  // namespace core
