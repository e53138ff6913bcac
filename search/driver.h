// The computer's move: the book while the game is young, otherwise
// iterative deepening from depth 1 up to depth_limit within time_budget_ms.
// The move is left in pv_table[0][0] (0 for none); the position is as before.
#pragma once

#include <cstdint>

namespace search {

// OUTPUT_QUIET prints nothing; the bench tool uses it.
enum OutputMode : int { OUTPUT_QUIET = 0, OUTPUT_CONSOLE = 1, OUTPUT_XBOARD = 2 };
constexpr int BOOK_PLY_LIMIT = 20;
constexpr int SEARCH_WINDOW = 200000;

extern int64_t time_budget_ms;
extern int depth_limit;
extern int64_t search_start_ms;
// The book is asked only when this is set (tools that benchmark the search
// turn it off).
extern bool use_book;
// Nodes of both kinds and the score of the last finished iteration of the
// last search.
extern uint64_t last_search_nodes;
extern int last_search_score;

// Ceilings on every search, whatever depth_limit and time_budget_ms say.
// They are at their widest in the engine (MAX_SEARCH_DEPTH iterations, no
// time ceiling); the fuzz targets lower them so that a fuzzed "sd 40" or
// "st 999" stays quick.
extern int depth_ceiling;
extern int64_t time_ceiling_ms;

void choose_computer_move(int mode);
int64_t clock_ms();

}  // namespace search
