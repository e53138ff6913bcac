// Coordinate move text (e2e4, e7e8q) and its lookup in the root list.
#pragma once

#include <string_view>

#include "core/types.h"

namespace notation {

constexpr int NOT_FOUND = -1;

// Text of a move; the buffer is shared and overwritten by the next call.
const char* move_to_text(core::MoveWord m);
// No upper-case letter, 'x' or '=', at least two letters and exactly two
// digits: text the console takes as coordinates rather than SAN.
bool looks_like_coordinate(std::string_view text);
// Index in move_stack of the root-list entry the text names, or NOT_FOUND:
// the first entry from the square of characters 0-1 to that of 2-3 (each read
// by core::square_from_text), a promotion chosen by character 4 (n, b, r;
// anything else a queen). Characters beyond the end of the text read as NUL,
// so the caller decides what the text is: the console passes the word, the
// xboard handler the whole line.
int match_coordinate_move(std::string_view text);
// The move word of the entry match_coordinate_move finds, or 0, found
// without generating the root list (core::generated_move).
core::MoveWord generated_move_of(std::string_view text);
// The legal move the text names, or 0; the position is left as it was.
core::MoveWord find_coordinate_move(std::string_view text);

}  // namespace notation
