#include "frontends/xboard.h"

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/hash.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "frontends/console.h"
#include "frontends/game.h"
#include "frontends/input.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/timeman.h"

namespace frontends {

using namespace core;
using namespace notation;

int depth_is_fixed = 0;

namespace {

int level_increment = 0;

void flush() { std::fflush(stdout); }

// "%d" conversions in sequence after the command word. Each call reads one
// number; false when none can be read there (the rest are then not read).
struct NumberReader {
    std::string_view text;
    size_t pos;

    bool next(int& out) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        size_t p = pos;
        bool negative = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
        if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return false;
        long long v = 0;
        for (; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); ++p)
            if (v <= INT_MAX) v = v * 10 + (text[p] - '0');
        if (negative) v = -v;
        out = int(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
        pos = p;
        return true;
    }
};

void print_features() {
    std::printf("feature myname=\"Sorrelgrange v%s\"\n", VERSION);
    std::printf("feature colors=1\n");
    std::printf("feature time=1\n");
    std::printf("feature sigint=0\n");
    std::printf("feature sigterm=0\n");
    std::printf("feature pause=0\n");
    std::printf("feature variants=\"normal\"\n");
    std::printf("feature name=1\n");
    std::printf("feature reuse=0\n");
    std::printf("feature ics=1\n");
    std::printf("feature done=1\n");
    flush();
}

// "depth score centiseconds nodes pv", a line per finished iteration.
void print_thinking(const search::IterationInfo& it) {
    std::printf("%d %d %d %llu", it.depth, it.score, int(double(it.elapsed_ms) / 1000.0 * 100.0),
                (unsigned long long)(it.nodes + it.qnodes));
    flush();
    for (int i = 0; i < it.pv_length; ++i) std::printf(" %s", move_to_text(it.pv[i]));
    std::printf("\n");
    flush();
}

constexpr search::SearchOutput XBOARD_OUTPUT{nullptr, nullptr, print_thinking, nullptr};

void game_over_reset(int& computer_side) {
    flush();
    new_game();
    computer_side = NO_COLOR;
}

void set_side(int side, int& computer_side) {
    side_to_move = side;
    opponent = side ^ 1;
    search_ply = 0;
    game_ply = 0;
    history_floor = 0;
    // The key follows the side to move, so that the table and the book see
    // the position as it now stands.
    hash_key = compute_hash();
    computer_side = side ^ 1;
}

void engine_turn(int& computer_side) {
    search_ply = 0;
    if (check_game_over()) {
        game_over_reset(computer_side);
        return;
    }
    if (!game_has_room()) {
        std::printf("Error (game too long): no more moves can be stored\n");
        flush();
        computer_side = NO_COLOR;
        return;
    }
    search::choose_computer_move(XBOARD_OUTPUT);
    const MoveWord m = search::pv_table[0][0];
    if (m == 0) {
        std::printf("(no legal moves)\n");
        flush();
        computer_side = NO_COLOR;
        return;
    }
    std::printf("move %s\n", move_to_text(m));
    flush();
    apply_move(m);
    search_ply = 0;
    if (check_game_over()) game_over_reset(computer_side);
}

// The opponent's move, read from the line itself.
void opponent_move(const std::string& line, const std::string& word, int& computer_side) {
    auto at = [&line](size_t i) { return i < line.size() ? line[i] : '\0'; };
    const int from = square_from_text(at(0), at(1));
    const int to = square_from_text(at(2), at(3));
    search_ply = 0;
    generate_moves();
    int chosen = NOT_FOUND;
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if (move_from(m) != from || move_to(m) != to) continue;
        chosen = i;
        if (move_flags(m) & MOVE_PROMOTION) {
            switch (at(4)) {
                case 'n': break;
                case 'b': chosen = i + 1; break;
                case 'r': chosen = i + 2; break;
                default: chosen = i + 3; break;
            }
        }
        break;
    }
    if (chosen != NOT_FOUND && !game_has_room()) {
        std::printf("Error (game too long): %s\n", word.c_str());
        flush();
        return;
    }
    if (chosen == NOT_FOUND || !apply_move(move_stack[chosen].move)) {
        std::printf("Error (unknown command): %s\n", word.c_str());
        flush();
        return;
    }
    search_ply = 0;
    if (check_game_over()) game_over_reset(computer_side);
}

}  // namespace

void run_xboard_protocol() {
    new_game();
    std::signal(SIGINT, SIG_IGN);
    std::printf("\n");
    int computer_side = BLACK;
    level_increment = 0;
    int last_time = 0;

    std::string line;
    for (;;) {
        if (computer_side == side_to_move) {
            engine_turn(computer_side);
            continue;
        }
        if (!read_line(line)) end_of_input();
        // The first blank-delimited word; a line without one is ignored.
        size_t start = 0;
        while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
        size_t stop = start;
        while (stop < line.size() && !std::isspace(static_cast<unsigned char>(line[stop]))) ++stop;
        if (start == stop) continue;
        const std::string word = line.substr(start, stop - start);
        NumberReader numbers{line, stop};

        if (word == "xboard") {
            std::printf("feature done=0\n");
        } else if (word == "protover") {
            print_features();
        } else if (word == "variant") {
            size_t a = stop;
            while (a < line.size() && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
            size_t b = a;
            while (b < line.size() && !std::isspace(static_cast<unsigned char>(line[b]))) ++b;
            if (line.compare(a, b - a, "normal") != 0 || a == b) std::printf("Error: unsupported variant.\n");
        } else if (word == "told") {
            const std::string rest = line.size() > 5 ? line.substr(5) : std::string();
            std::printf("tellics kibitz %s\n", rest.c_str());
            std::printf("tellics draw\n");
            flush();
        } else if (word == "ics") {
        } else if (word == "new") {
            new_game();
            computer_side = BLACK;
            std::printf("tellics say Thanks for playing me!\n");
            flush();
        } else if (word == "quit") {
            end_of_input();
        } else if (word == "force") {
            computer_side = NO_COLOR;
        } else if (word == "white") {
            set_side(WHITE, computer_side);
        } else if (word == "black") {
            set_side(BLACK, computer_side);
        } else if (word == "st") {
            int n;
            if (numbers.next(n)) {
                search::time_budget_ms = int64_t(n) * 1000;
                search::depth_limit = 10000;
            }
        } else if (word == "sd") {
            int n;
            if (numbers.next(n)) {
                search::depth_limit = n;
                search::time_budget_ms = 1000000;
                depth_is_fixed = 1;
            }
        } else if (word == "time") {
            if (numbers.next(last_time)) {
                search::time_budget_ms = search::xboard_move_budget_ms(last_time, level_increment);
                if (!depth_is_fixed) search::depth_limit = 32;
            }
        } else if (word == "level") {
            int moves, base, increment;
            if (numbers.next(moves) && numbers.next(base) && numbers.next(increment)) level_increment = increment;
        } else if (word == "hard" || word == "easy" || word == "random" || word == "computer" || word == "name" ||
                   word == "accepted" || word == "rejected" || word == "otim") {
        } else if (word == "go") {
            computer_side = side_to_move;
        } else if (word == "hint") {
            search::choose_computer_move(CONSOLE_OUTPUT);
            if (search::pv_table[0][0] != 0) {
                std::printf("Hint: %s\n", move_to_text(search::pv_table[0][0]));
                flush();
            }
        } else if (word == "undo") {
            if (game_ply > history_floor) {
                retract_move();
                search_ply = 0;
            }
        } else if (word == "remove") {
            if (game_ply > history_floor + 1) {
                retract_move();
                retract_move();
                search_ply = 0;
            }
        } else if (word == "post" || word == "nopost") {
        } else {
            opponent_move(line, word, computer_side);
        }
    }
}

}  // namespace frontends
