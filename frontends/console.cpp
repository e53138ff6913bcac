#include "frontends/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/book.h"
#include "core/hash.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "frontends/diagnostics.h"
#include "frontends/game.h"
#include "frontends/input.h"
#include "frontends/options.h"
#include "frontends/search_report.h"
#include "frontends/settings.h"
#include "frontends/uci.h"
#include "frontends/version.h"
#include "frontends/xboard.h"
#include "notation/movetext.h"
#include "notation/san.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/startup.h"
#include "search/strength.h"
#include "search/tt.h"
#include "search/worker.h"
#include "util/clock.h"
#include "util/platform.h"
#include "util/text.h"

namespace frontends {

using namespace core;
using namespace notation;

namespace {

constexpr const char* GAME_FULL = "Game too long: no more moves can be stored.";

void print_board() {
    std::printf("\n\n");
    for (int rank = 7; rank >= 0; --rank) {
        std::printf("\t%d  ", rank + 1);
        for (int file = 0; file < 8; ++file) std::printf("%c ", piece_char(board[square_of(file, rank)]));
        std::printf("\n");
    }
    std::printf("\n\t   a b c d e f g h\n\n\n");
}

void print_help() {
    std::printf("\nSORRELGRANGE HELP\n");
    std::printf("-----------------\n");
    std::printf("Note: this is only a partial list. See source for advanced options.\n\n");
    std::printf("Command\t\t\t\tFunction\n");
    std::printf("new\t\t\t\tStart new game\n");
    std::printf("d\t\t\t\tDisplay board\n");
    std::printf("on\\off\t\t\t\tToggle computer player\n");
    std::printf("clear\t\t\t\tClears board\n");
    std::printf("nocastle\t\t\tVoids castle permissions\n");
    std::printf("undo\t\t\t\tTakes back last move\n");
    std::printf("bench\t\t\t\tLoads benchmark position\n");
    std::printf("load             \t\tLoads a FEN position\n");
    std::printf("uci\t\t\t\tSwitches to the UCI protocol\n");
    for (const Option& o : options())
        if (o.console_help != nullptr) std::printf("%s %s\n", o.console_word, o.console_help);
    std::printf("exit\t\t\t\tQuits program\n");
    std::printf("\n");
    std::printf("Moves are entered in co-ordinant notation\n\n");
    std::printf("Example Move\t\t\tEffect\n");
    std::printf("d2d4\t\t\t\tMove piece at d2 to d4\n");
    std::printf("e1g1\t\t\t\tKingside castle for white\n");
    std::printf("e7e8r\t\t\t\tPawn promote to rook\n");
    std::printf("P@d4\t\t\t\tPuts a white pawn at d4\n\n");
}

// A command of the option table ("strength N", "st N", "sd N"): the next
// word is N; a refused one prints "Invalid syntax" and changes nothing.
void cmd_option(const Option& o) {
    std::string word;
    if (!read_word(word)) end_of_input();
    if (!set_option_from_console(o, word)) std::printf("Invalid syntax\n");
}

// ---- Move now at a terminal ----
// At a terminal the computer's search runs on the search worker while this
// thread waits for either its end or a typed line. A line stops it: the
// computer plays the best move found so far, as at the deadline, and the
// line stays in the input for the next prompt (an empty line is skipped
// there as blanks are). While the worker runs it alone prints; this thread
// only waits, so the output keeps the order of a search run in place.
// Scripts and pipes search in place as before: their input is read ahead
// and must not stop anything.
void think_until_typed(const search::SearchOutput& output, const search::SearchLimits& limits) {
    if (!util::line_wait_ready() || !search::start_worker({&output, limits, util::wake_line_wait})) {
        search::choose_computer_move(output, limits);
        return;
    }
    if (util::wait_for_typed_line()) search::stop_worker();
    search::join_worker();
    util::rearm_line_wait();
}

void user_move(std::string word, int& computer_side) {
    if (!looks_like_coordinate(word)) {
        char coordinate[8];
        const SanError error = san_to_coordinate(word, coordinate);
        if (error != SanError::NONE) std::printf("%s\n", san_error_text(error));
        word.assign(coordinate, strnlen(coordinate, 8));
    }
    const int i = match_coordinate_move(word);
    if (i == NOT_FOUND) {
        std::printf("Illegal Move\n");
        return;
    }
    if (!game_has_room()) {
        std::printf("%s\n", GAME_FULL);
        return;
    }
    if (!play_move(move_stack[i].move)) {
        std::printf("That move would leave your king in check!\n");
        return;
    }
    end_game_if_over(computer_side);
}

}  // namespace

void start_up() {
    std::printf("\nSORRELGRANGE\n------------\nVersion %s\n%s Build\n\nType help for commands\n\n", VERSION,
                BUILD_DATE);
    load_found_settings();
    std::atexit(free_table);
    std::atexit(book::book_free);
    if (!allocate_table()) std::exit(1);
    const std::string book_path = find_book(book_file_name);
    if (!allocate_book(book_path.c_str())) std::exit(1);
    search::start_engine();
    // Tests fix the seed of the weakened levels' choices.
    if (const char* seed = std::getenv(STRENGTH_SEED_VARIABLE)) search::fix_seed(std::strtoull(seed, nullptr, 10));
    new_game();
    book::book_load(book_path.c_str(), book_file_name);
    book_random.seed_with(uint32_t(util::clock_ms()));
}

int run_console() {
    start_up();
    return console_loop();
}

int console_loop() {
    int computer_side = NO_COLOR;
    std::string word;
    for (;;) {
        if (computer_side == side_to_move) {
            computer_turn({CONSOLE_OUTPUT, GAME_FULL, "Computer's move: ", think_until_typed}, computer_side);
            continue;
        }
        std::printf("Sorrelgrange> ");
        if (!read_word(word)) end_of_input();

        if (word == "on")
            computer_side = side_to_move;
        else if (word == "off")
            computer_side = NO_COLOR;
        else if (word == "exit" || word == "quit")
            return 0;
        else if (word == "d")
            print_board();
        else if (word == "new")
            new_game();
        else if (word == "clear") {
            new_game();
            edit_clear_board();
        } else if (word == "nocastle")
            edit_drop_castle_rights();
        else if (word == "xboard")
            run_xboard_protocol();
        else if (word == "uci")
            run_uci_protocol();
        else if (run_diagnostic(word)) {
        } else if (word.find('@') != std::string::npos) {
            if (!edit_square(word)) std::printf("Invalid syntax\n");
        } else if (word == "undo")
            take_back_move();
        else if (word == "help")
            print_help();
        else if (const Option* o = find_console_word(word))
            cmd_option(*o);
        else
            user_move(word, computer_side);
    }
}

}  // namespace frontends
