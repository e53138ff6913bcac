// The console's diagnostic and maintenance commands. Each one prompts for
// what it needs, calls the module that does the work and prints the result.
#pragma once

#include <string_view>

#include "core/makemove.h"

namespace frontends {

// Runs the command named by `word` and returns true, or returns false when
// the word is none of them.
bool run_diagnostic(std::string_view word);

void cmd_zobrist();
void cmd_load();
void cmd_eval();
void cmd_pawneval();
void cmd_safe();
void cmd_movegen(core::MoveListing which);
// "Possible Moves:", the moves of the position in generation order, and
// their count.
void print_move_list(core::MoveListing which);
// "ttstats": the table's peek, hit and miss counts.
void print_table_stats();
// "cross": the table's records by ply stamp around the game's ply.
void print_table_distribution();
void cmd_makebookpgn();

}  // namespace frontends
