#include "frontends/xboard.h"

#include <array>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/setup.h"
#include "frontends/game.h"
#include "frontends/input.h"
#include "frontends/options.h"
#include "frontends/search_report.h"
#include "frontends/version.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "search/worker.h"
#include "util/platform.h"
#include "util/text.h"

namespace frontends {

using namespace core;
using namespace notation;

bool depth_is_fixed = false;

namespace {

int level_increment = 0;

void flush() { std::fflush(stdout); }

// "Error (why): the command line" for a command whose arguments cannot be
// used, or "Error (why): the word" for a word that is no command or move
// that can be made; nothing changes.
void refuse_command(const char* why, const std::string& line) {
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r')) --end;
    std::printf("Error (%s): %.*s\n", why, int(end), line.c_str());
    flush();
}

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
    // The strength, after the list: an interface that takes option features
    // only while it waits for done=1 has had all it expects by then. The
    // defaults are those of the settings file.
    for (const Option& o : options())
        if (o.xboard == XboardUse::OPTION) std::printf("%s\n", xboard_option_line(o).c_str());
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

constexpr search::SearchOutput XBOARD_OUTPUT{nullptr, nullptr, print_thinking, nullptr,
                                             nullptr, nullptr, print_thinking};

void set_side(int side, int& computer_side) {
    begin_history(0);
    set_position_state(side, castle_rights, ep_square, fifty_clock);
    computer_side = other(side);
}

// The opponent's move, read from the line itself (not from its first word:
// text before the move spoils it, as the protocol has it). False, with the
// error line, when it cannot be made.
bool make_line_move(const std::string& line, const std::string& word) {
    const int chosen = match_coordinate_move(line);
    if (chosen != NOT_FOUND && !game_has_room()) {
        refuse_command("game too long", word);
        return false;
    }
    if (chosen == NOT_FOUND || !play_move(move_stack[chosen].move)) {
        refuse_command("unknown command", word);
        return false;
    }
    return true;
}

void opponent_move(const std::string& line, const std::string& word, int& computer_side) {
    if (make_line_move(line, word)) end_game_if_over(computer_side);
}

// ---- Positions from the interface -------------------------------------------
// GUIs that are not told of "setboard" send a position in edit mode: "edit",
// then "c" (switch the colour placed, White first), "#" (empty board),
// "Pa4" (a piece of that colour), "xa4" (empty square), and "." to leave.
// The pieces go onto a copy of the board; the position changes only when
// "." finds the result playable.
struct BoardEditor {
    bool active = false;
    int color = WHITE;
    std::array<BoardCell, 64> board{};
};

BoardEditor editor;

void refuse_position(const SavedPosition& before) {
    restore_position(before);
    std::printf("tellusererror Illegal position\n");
    flush();
}

// A set-up position begins a game of its own: no move behind it to take
// back or to count for repetition, and a table cleared as for a new game.
// False (and the old position back, whole) when it cannot be played.
bool accept_position(const SavedPosition& before) {
    if (!position_is_playable()) {
        refuse_position(before);
        return false;
    }
    search::tt_clear();
    return true;
}

void enter_edit_mode() {
    editor.active = true;
    editor.color = WHITE;
    editor.board = board;
}

// Edit mode on leaving: the side to move stays, castling follows the
// placement, no en-passant square, the fifty-move count at 0.
void leave_edit_mode() {
    editor.active = false;
    const SavedPosition before = save_position();
    put_board(editor.board);
    begin_history(0);
    set_position_state(side_to_move, castle_rights_from_placement(), NO_SQUARE, 0);
    accept_position(before);
}

void edit_mode_word(const std::string& word) {
    // "Pa4": an upper-case piece letter, or "x" to empty the square.
    const int kind = word.size() == 3 ? kind_of_letter(word[0]) : EMPTY;
    const int sq = word.size() == 3 && names_square(word[1], word[2]) ? square_from_text(word[1], word[2]) : NO_SQUARE;
    if (word == ".") {
        leave_edit_mode();
    } else if (word == "c") {
        editor.color = other(editor.color);
    } else if (word == "#") {
        for (BoardCell& cell : editor.board) cell = EMPTY_CELL;
    } else if (sq != NO_SQUARE && word[0] == 'x') {
        editor.board[sq] = EMPTY_CELL;
    } else if (sq != NO_SQUARE && kind != EMPTY) {
        editor.board[sq] = {int8_t(kind), int8_t(editor.color)};
    } else {
        refuse_command("unknown command", word);
    }
}

// "setboard FEN", the rest of the line (see notation::set_up_fen_record).
void set_board(util::TextCursor rest) {
    rest.skip_blanks();
    const SavedPosition before = save_position();
    if (set_up_fen_record(rest.text.substr(rest.pos)) != FenRecord::SET_UP) {
        refuse_position(before);
        return;
    }
    accept_position(before);
}

// ---- Analysis mode --------------------------------------------------------------
// "analyze" searches the position without limit on the search worker while
// the loop goes on reading. A line that changes the position (a move,
// "undo", "new", "setboard", leaving edit mode), or anything else the search
// reads, stops the search first and starts it afresh afterwards; "exit"
// stops it and leaves the mode. No move is played meanwhile. While the
// worker runs it alone touches the position and prints; the loop prints only
// after it has stopped and been joined (which also clears the stop request,
// so that a search of play on this thread does not see it).
struct Analysis {
    bool active = false;   // in analysis mode
    bool running = false;  // the worker has been started and not yet joined
};

Analysis analysis;

void stop_analysis() {
    if (!analysis.running) return;
    search::stop_worker();
    search::join_worker();
    analysis.running = false;
}

// A position without a legal move has nothing to analyse. The analysis has
// limits of its own: no time or depth limit, no book, and full strength, to
// show what the engine sees; the settings of play stay as they are.
void start_analysis() {
    if (analysis.running) return;
    const GameEnd end = check_game_over();
    if (end == GameEnd::WHITE_MATES || end == GameEnd::BLACK_MATES || end == GameEnd::STALEMATE) return;
    search::SearchLimits limits;
    limits.use_book = false;
    analysis.running = search::start_worker({&XBOARD_OUTPUT, limits});
}

// Words that leave a running analysis alone: they change nothing that the
// search reads. "." asks for a status line, which the engine does not send.
bool leaves_analysis_running(const std::string& word) {
    for (const char* quiet : {".", "analyze", "post", "nopost", "hard", "easy", "random", "computer", "name",
                              "accepted", "rejected", "otim", "result", "ics", "force"})
        if (word == quiet) return true;
    return false;
}

// A build without threads runs the analysis on this thread, in slices, and
// reads the lines that come in between them here: a blank one, or one that
// leaves the analysis running, is taken (it does nothing then); any other
// goes back to the input for the loop, and the search is asked to stop
// (false), as the loop would stop it.
bool line_during_search() {
    std::string line;
    if (!read_line(line)) return false;
    util::TextCursor in{line};
    const std::string word(in.word());
    if (word.empty() || (analysis.active && !editor.active && leaves_analysis_running(word))) return true;
    util::put_back_input(line);
    return false;
}

// "quit" and the end of input: the search is stopped and joined before the
// exit actions release the table.
[[noreturn]] void leave_protocol() {
    stop_analysis();
    end_of_input();
}

// ---- Commands -------------------------------------------------------------------
// Each command word has a handler; a word that none has is tried as a move.
// A handler gets the whole line (the move and "told" read from it), the
// cursor after the command word (for its numbers and arguments) and the
// side the engine plays.
struct Command {
    const std::string& line;
    util::TextCursor& args;
    int& computer_side;
};

void ignore(Command&) {}

void cmd_xboard(Command&) { std::printf("feature done=0\n"); }

void cmd_protover(Command&) { print_features(); }

void cmd_variant(Command& c) {
    if (c.args.word() != "normal") std::printf("Error: unsupported variant.\n");
}

void cmd_told(Command& c) {
    const std::string rest = c.line.size() > 5 ? c.line.substr(5) : std::string();
    std::printf("tellics kibitz %s\n", rest.c_str());
    std::printf("tellics draw\n");
    flush();
}

void cmd_new(Command& c) {
    new_game();
    c.computer_side = BLACK;
    std::printf("tellics say Thanks for playing me!\n");
    flush();
}

void cmd_quit(Command&) { leave_protocol(); }

void cmd_force(Command& c) { c.computer_side = NO_COLOR; }

void cmd_white(Command& c) { set_side(WHITE, c.computer_side); }

void cmd_black(Command& c) { set_side(BLACK, c.computer_side); }

// "st N" and "sd N" as the option table reads them; anything else is
// refused and changes nothing.
void cmd_st(Command& c) {
    if (!set_command_from_xboard(*find_xboard_command("st"), c.args)) refuse_command("bad time", c.line);
}

void cmd_sd(Command& c) {
    if (set_command_from_xboard(*find_xboard_command("sd"), c.args))
        depth_is_fixed = true;
    else
        refuse_command("bad depth", c.line);
}

void cmd_time(Command& c) {
    int centiseconds;
    if (!c.args.number(centiseconds)) return;
    play_limits.time_budget_ms = search::xboard_move_budget_ms(centiseconds, level_increment);
    if (!depth_is_fixed) play_limits.depth_limit = PLAY_DEPTH_LIMIT;
}

// "level MOVES BASE INCREMENT": only the increment is used, and only when
// all three read as numbers ("40 5:30 0" stops at the colon).
void cmd_level(Command& c) {
    int moves, base, increment;
    if (c.args.number(moves) && c.args.number(base) && c.args.number(increment)) level_increment = increment;
}

void cmd_go(Command& c) { c.computer_side = side_to_move; }

void cmd_hint(Command&) {
    search::choose_computer_move(CONSOLE_OUTPUT, turn_limits());
    if (search::pv_table[0][0] != 0) {
        std::printf("Hint: %s\n", move_to_text(search::pv_table[0][0]));
        flush();
    }
}

void cmd_undo(Command&) {
    if (game_ply > history_floor) take_back_move();
}

void cmd_remove(Command&) {
    if (game_ply > history_floor + 1) {
        take_back_move();
        take_back_move();
    }
}

// "option NAME=VALUE" for the options of the feature list; a value out of
// range or another name is refused and changes nothing.
void cmd_option(Command& c) {
    c.args.skip_blanks();
    std::string_view rest = c.args.text.substr(c.args.pos);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    const size_t equals = rest.find('=');
    const std::string_view name = rest.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : rest.substr(equals + 1);
    const Option* option = find_xboard_option(name);
    if (option == nullptr || !set_option_from_xboard(*option, value)) refuse_command("bad option", c.line);
}

void cmd_edit(Command&) { enter_edit_mode(); }

void cmd_setboard(Command& c) { set_board(c.args); }

void cmd_analyze(Command& c) {
    analysis.active = true;
    c.computer_side = NO_COLOR;
}

struct CommandEntry {
    const char* word;
    void (*run)(Command&);
};

// Whole, case-sensitive words. The ignored ones take whatever follows them
// on the line with them.
constexpr CommandEntry COMMANDS[] = {
    {"xboard", cmd_xboard},
    {"protover", cmd_protover},
    {"variant", cmd_variant},
    {"told", cmd_told},
    {"ics", ignore},
    {"new", cmd_new},
    {"quit", cmd_quit},
    {"force", cmd_force},
    {"white", cmd_white},
    {"black", cmd_black},
    {"st", cmd_st},
    {"sd", cmd_sd},
    {"time", cmd_time},
    {"level", cmd_level},
    {"hard", ignore},
    {"easy", ignore},
    {"random", ignore},
    {"computer", ignore},
    {"name", ignore},
    {"accepted", ignore},
    {"rejected", ignore},
    {"otim", ignore},
    {"result", ignore},
    {"go", cmd_go},
    {"hint", cmd_hint},
    {"undo", cmd_undo},
    {"remove", cmd_remove},
    {"post", ignore},
    {"nopost", ignore},
    {"edit", cmd_edit},
    {"setboard", cmd_setboard},
    {"analyze", cmd_analyze},
    {"option", cmd_option},
};

const CommandEntry* find_command(std::string_view word) {
    for (const CommandEntry& entry : COMMANDS)
        if (word == entry.word) return &entry;
    return nullptr;
}

// One line that holds a word: edit mode takes every word, analysis mode
// stops its search first (or stays running, or ends at "exit"), then the
// command's handler runs or the line is tried as a move.
void handle_line(const std::string& line, const std::string& word, util::TextCursor& args, int& computer_side) {
    if (analysis.active && !editor.active) {
        if (word == "exit") {
            stop_analysis();
            analysis.active = false;
            computer_side = NO_COLOR;
            return;
        }
        if (leaves_analysis_running(word)) return;
        stop_analysis();
    }

    if (editor.active) {
        edit_mode_word(word);
    } else if (const CommandEntry* command = find_command(word)) {
        Command c{line, args, computer_side};
        command->run(c);
    } else if (analysis.active) {
        // The game does not end with a move while analysing (the analysis
        // of a mate shows nothing; the next line may take the move back).
        make_line_move(line, word);
    } else {
        opponent_move(line, word, computer_side);
    }
    if (analysis.active && !editor.active) start_analysis();
}

}  // namespace

void run_xboard_protocol() {
    new_game();
    std::signal(SIGINT, SIG_IGN);
    std::printf("\n");
    int computer_side = BLACK;
    level_increment = 0;
    editor = {};
    analysis = {};
    search::line_during_search = line_during_search;

    std::string line;
    for (;;) {
        if (!analysis.active && computer_side == side_to_move) {
            computer_turn({XBOARD_OUTPUT, "Error (game too long): no more moves can be stored", "move "},
                          computer_side);
            continue;
        }
        if (!read_line(line)) leave_protocol();
        // The first blank-delimited word; a line without one is ignored.
        // The numbers and arguments of a command follow it.
        util::TextCursor args{line};
        const std::string word(args.word());
        if (!word.empty()) handle_line(line, word, args, computer_side);
    }
}

}  // namespace frontends
