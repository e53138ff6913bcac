// Game-level set-ups for the front ends: a position set up from scratch
// together with the table cleared, as a new game wants. The set-ups in core/
// and notation leave the table alone, so that a front end that sets up the
// position before every move keeps what it has learnt.
#pragma once

namespace frontends {

// The table at the size the settings ask for, with the console's report of
// the outcome; false when it cannot be allocated (the caller ends the
// process with status 1).
bool allocate_table();
// The initial position, table cleared.
void new_game();
// The first FEN record of the file, table cleared (also when the file
// cannot be read; the board is then empty). False when it was refused.
bool load_position_file(const char* name);

}  // namespace frontends
