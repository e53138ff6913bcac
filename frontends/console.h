// The console: start-up in its fixed order, then the prompt loop that runs
// commands, takes the user's moves and plays the computer's turn.
#pragma once

namespace frontends {

// Banner, settings, tables, keys, first game, book. Exits with status 1 when
// a table cannot be allocated.
void start_up();
// start_up(), then console_loop().
int run_console();
// The prompt loop alone, from a fresh computer_side (none); returns 0 on
// "exit". Fuzz targets run it repeatedly after one start_up().
int console_loop();

}  // namespace frontends
