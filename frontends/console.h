// The console: start-up in its fixed order, then the prompt loop that runs
// commands, takes the user's moves and plays the computer's turn.
#pragma once

#include "search/driver.h"

namespace frontends {

constexpr const char* VERSION = "5.05 QX";
constexpr const char* BUILD_DATE = "Sept 03, 2011";

// The console's report of a search: the book line, the table of
// iterations and the statistics. xboard's "hint" prints it too.
extern const search::SearchOutput CONSOLE_OUTPUT;

// Banner, settings, tables, keys, first game, book. Exits with status 1 when
// a table cannot be allocated.
void start_up();
// start_up(), then console_loop().
int run_console();
// The prompt loop alone, from a fresh computer_side (none); returns 0 on
// "exit". Fuzz targets run it repeatedly after one start_up().
int console_loop();

}  // namespace frontends
