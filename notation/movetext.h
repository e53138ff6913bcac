// Coordinate move text (e2e4, e7e8q), its lookup in the root list, and the
// console's move listings.
#pragma once

#include <string_view>

#include "core/types.h"

namespace notation {

constexpr int NOT_FOUND = -1;

// Text of a move; the buffer is shared and overwritten by the next call.
const char* move_to_text(core::MoveWord m);
// (letter) + 8 * (digit) - 489: a1 = 0 ... h8 = 63; checks nothing.
int square_from_text(char file, char rank);
int looks_like_coordinate(std::string_view text);
// Index in move_stack of the root-list entry the text names, or NOT_FOUND.
// Characters beyond the end of the text read as NUL.
int match_coordinate_move(std::string_view text);
core::MoveWord find_coordinate_move(std::string_view text);
void list_moves(int mode);

}  // namespace notation
