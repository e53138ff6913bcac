// The game as both front ends play it: set-ups that also clear the table,
// the result lines, and the computer's turn. The set-ups in core/ and
// notation/ leave the table alone, so that a front end that sets up the
// position before every move keeps what it has learnt.
#pragma once

#include "core/makemove.h"
#include "core/setup.h"
#include "search/driver.h"

namespace frontends {

// The table at the size the settings ask for, with the console's report of
// the outcome; false when it cannot be allocated (the caller ends the
// process with status 1).
bool allocate_table();
// "Table size: N\tTable memory footprint: M MB": the table as it stands.
void print_table_size();
// The table freed, with the console's line; registered to run at exit.
void free_table();
// The book table for the book file `name`, with the console's report; false
// when it cannot be allocated (the caller ends the process with status 1).
bool allocate_book(const char* name);
// The initial position, table cleared.
void new_game();
// The first FEN record of the file as a new game, table cleared. A file
// that cannot be read, or a record that is unreadable or unplayable, changes
// nothing: the position, its history and the table stay as they were.
enum class LoadResult { LOADED, CANNOT_READ, UNREADABLE, NOT_PLAYABLE };
struct PositionLoad {
    LoadResult result;
    core::Unplayable why;  // for NOT_PLAYABLE
};
PositionLoad load_position_file(const char* name);

// "1-0 {-White mates-}" and the rest, without the line end; null for NONE.
const char* result_text(core::GameEnd end);
// When the game has ended, its result line is printed, a new game set up and
// the computer stops playing (computer_side NO_COLOR); false otherwise.
bool end_game_if_over(int& computer_side);

// The depth of play at the console and under xboard's clock, when no "sd"
// has fixed one.
constexpr int PLAY_DEPTH_LIMIT = 32;

// The limits of play at the console and under xboard: "st", "sd" and
// xboard's "time" set them; no time limit and PLAY_DEPTH_LIMIT until then.
extern search::SearchLimits play_limits;
// The limits of the computer's turn (and of xboard's "hint"): play_limits
// at the strength in force (play_strength, frontends/settings.h).
search::SearchLimits turn_limits();

// The "st N" and "sd N" of the console and xboard: N seconds a move with no
// depth limit, or N plies with no time limit.
void set_seconds_per_move(int seconds);
void set_fixed_depth(int depth);

// How a front end words the computer's turn.
struct TurnWords {
    const search::SearchOutput& output;  // the thinking lines
    const char* game_full_line;          // when the game has no room for another move
    const char* move_prefix;             // before the text of the move played
    // Runs the search in place of search::choose_computer_move (the console
    // at a terminal lets a typed line stop it); null for that call itself.
    void (*think)(const search::SearchOutput&, const search::SearchLimits&) = nullptr;
};
// The computer's turn: the game-end check, the room check, the search and
// the move. Whenever the computer cannot play, computer_side becomes NO_COLOR.
void computer_turn(const TurnWords& words, int& computer_side);

}  // namespace frontends
