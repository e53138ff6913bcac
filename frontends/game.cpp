/*
 * Holds the steps of a game that touch more than one module: allocating the table and the book,
 * setting up a position and clearing the table with it, and playing the computer's turn.
 * computer_turn() runs from the game-end check through the search to the played move, and the
 * search hands over its move in search::pv_table, not as a return value. play_limits lasts from
 * turn to turn, and turn_limits() adds the strength to a copy of it. Output lines of the turn are
 * flushed at once, so that a reader on a pipe is not kept waiting.
 */
#include "frontends/game.h"

#include <cstdio>
#include <string>

#include "book/book.h"
#include "frontends/settings.h"
#include "core/position.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/tt.h"

namespace frontends {

using namespace core;

bool allocate_table() {
    bool allocated = search::tt_allocate();
    // A size the settings asked for that cannot be had: the default instead.
    if (!allocated && search::tt_megabytes != DEFAULT_TT_MEGABYTES) {
        // Printed before the size is overwritten, since the message takes the refused figure from
        // tt_megabytes. When the default itself was refused, this block is skipped and there is no
        // second attempt.
        print_table_size_refused(std::to_string(search::tt_megabytes));
        search::tt_megabytes = DEFAULT_TT_MEGABYTES;
        allocated = search::tt_allocate();
    }
    if (!allocated) {
        std::printf("Transposition table memory allocation failed!!!\n");
        return false;
    }
    std::printf("Transposition table memory allocated.\n");
    print_table_size();
    return true;
}

void print_table_size() {
    std::printf("Table size: %d\tTable memory footprint: %d MB\n", search::tt_entry_count, search::tt_megabytes);
}

void free_table() {
    search::tt_free();
    std::printf("Transposition table memory freed.\n");
}

bool allocate_book(const char* name) {
    if (!book::book_allocate(name)) {
        std::printf("Opening book memory allocation failed!!!\n");
        return false;
    }
    // A polyglot book is searched in its file: no table to report.
    if (book::book_format == book::BookFormat::POLYGLOT) return true;
    std::printf("Openning book memory allocated.\n");
    std::printf("Book size: %d\tBook memory footprint: %.2f MB\n", book::book_size, double(book::book_megabytes));
    return true;
}

void new_game() {
    reset_position();
    search::tt_clear();
    search::new_strength_game();
}

PositionLoad load_position_file(const char* name) {
    std::string text;
    if (!notation::read_fen_file(name, text)) return {LoadResult::CANNOT_READ, Unplayable::NONE};
    // Left unset here and read only in the NOT_PLAYABLE case.
    Unplayable why;
    switch (notation::set_up_fen_text(text, why)) {
        case notation::FenRecord::SET_UP: break;
        case notation::FenRecord::NOT_PLAYABLE: return {LoadResult::NOT_PLAYABLE, why};
        default: return {LoadResult::UNREADABLE, Unplayable::NONE};
    }
    // Reached only after a successful set-up: the failing cases have returned above, with the
    // table's entries still in place.
    search::tt_clear();
    return {LoadResult::LOADED, Unplayable::NONE};
}

const char* result_text(GameEnd end) {
    switch (end) {
        case GameEnd::WHITE_MATES: return "1-0 {-White mates-}";
        case GameEnd::BLACK_MATES: return "0-1 {-Black mates-}";
        case GameEnd::STALEMATE: return "1/2-1/2 {-Stalemate-}";
        case GameEnd::REPETITION: return "1/2-1/2 {Draw by repetition}";
        case GameEnd::FIFTY_MOVES: return "1/2-1/2 {Draw by fifty move rule}";
        case GameEnd::NONE: break;
    }
    return nullptr;
}

bool end_game_if_over(int& computer_side) {
    // Null stands for a game still in progress. The result is a string literal, so it does not
    // depend on the position that new_game() replaces.
    const char* result = result_text(check_game_over());
    if (result == nullptr) return false;
    std::printf("%s\n", result);
    std::fflush(stdout);
    new_game();
    computer_side = NO_COLOR;
    return true;
}

namespace {
constexpr search::SearchLimits initial_play_limits() {
    search::SearchLimits l;
    l.depth_limit = PLAY_DEPTH_LIMIT;
    return l;
}
}  // namespace

search::SearchLimits play_limits = initial_play_limits();

// Returns a copy, so a strength changed between turns counts from the next call and play_limits
// keeps only time and depth settings.
search::SearchLimits turn_limits() {
    search::SearchLimits l = play_limits;
    l.strength = play_strength;
    return l;
}

// A time per move leaves the depth open (the driver stops at its deepest
// iteration); a fixed depth leaves the time open.
constexpr int64_t MS_PER_SECOND = 1000;

void set_seconds_per_move(int seconds) {
    // Widened before the multiplication: 3,000,000 seconds give 3,000,000,000 ms, more than a
    // 32-bit int holds.
    play_limits.time_budget_ms = int64_t(seconds) * MS_PER_SECOND;
    play_limits.depth_limit = MAX_SEARCH_DEPTH;
}

// Like set_seconds_per_move(), this writes both fields, so the later of the two calls decides
// alone and no earlier limit lingers.
void set_fixed_depth(int depth) {
    play_limits.depth_limit = depth;
    play_limits.time_budget_ms = search::NO_TIME_LIMIT_MS;
}

void computer_turn(const TurnWords& words, int& computer_side) {
    // Catches a game that the opponent's last move ended. The new game is then set up, but no move
    // is made in it.
    if (end_game_if_over(computer_side)) return;
    if (!game_has_room()) {
        std::printf("%s\n", words.game_full_line);
        std::fflush(stdout);
        computer_side = NO_COLOR;
        return;
    }
    const search::SearchLimits limits = turn_limits();
    if (words.think != nullptr)
        words.think(words.output, limits);
    else
        search::choose_computer_move(words.output, limits);
    // Both ways of searching return nothing, so a `think` function must also leave its chosen move
    // here, with 0 for none.
    const MoveWord m = search::pv_table[0][0];
    if (m == 0) {
        std::printf("(no legal moves)\n");
        std::fflush(stdout);
        computer_side = NO_COLOR;
        return;
    }
    std::printf("%s%s\n", words.move_prefix, notation::move_to_text(m));
    std::fflush(stdout);
    play_move(m);
    // Checks again because the move just played may itself have ended the game.
    end_game_if_over(computer_side);
}

}  // namespace frontends
