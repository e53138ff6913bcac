// The PGN-to-book compiler: replays every game of a collection from the
// initial position and writes one record {key before the move, move} per
// move up to a ply limit.
//
// It is a character scanner, not a PGN parser: tag sections are skipped by
// bracket depth, a word is a move only after a move-number dot, and a game
// ends after the move that a result, a comment, a "*", the next game's "["
// or the end of the file follows; after max_ply + 1 moves; at a move that
// cannot be translated or is not legal (no record is written for it); or
// when the game would outgrow the undo stack.
#pragma once

#include <cstdio>

namespace book {

constexpr int PGN_TOKEN_SIZE = 24;  // a longer move word is cut to 23 characters

int compile_pgn_book(const char* input_name, const char* output_name, int max_ply);
int game_end_ahead(std::FILE* input);

}  // namespace book
