/*
 * Storage for the move lists, laid end to end.
 */
#include "core/move_stack.h"

namespace core {

std::array<MoveEntry, MOVE_STACK_SIZE> move_stack;
// One extra slot: closing ply p's list writes p + 1.
std::array<int, MAX_PLY + 1> ply_list_start{};
std::array<int, MAX_PLY + 1> ply_list_end{};

}  // namespace core
