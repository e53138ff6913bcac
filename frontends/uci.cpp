#include "frontends/uci.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "book/book.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "frontends/game.h"
#include "frontends/input.h"
#include "frontends/options.h"
#include "frontends/settings.h"
#include "frontends/version.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "search/worker.h"
#include "util/clock.h"
#include "util/platform.h"
#include "util/text.h"

namespace frontends {

using namespace core;

namespace {

constexpr const char* AUTHOR = "Sorrelgrange developers";
// A line holds a long game (10,000 half-moves are under 60,000
// characters); what lies beyond this is dropped.
constexpr size_t UCI_LINE_LIMIT = size_t(1) << 20;
// Clocks and limits are taken as at most this (about 35 years in ms), so
// that no sum of them overflows.
constexpr long long NUMBER_CEILING = search::NO_TIME_LIMIT_MS;
// Entries of the table looked at for "hashfull" (per mille in use).
constexpr int HASHFULL_SAMPLE = 1000;
// The move UCI names when there is none to play.
constexpr const char* NO_MOVE_TEXT = "0000";
// A search that has printed nothing for this long prints its progress.
constexpr int64_t PROGRESS_INTERVAL_MS = 1000;


// ---- Output: one whole line per call, flushed. The worker prints its
// thinking and its move while the main thread answers "isready"; the stream
// lock keeps their lines apart.

struct LineLock {
    LineLock() { util::lock_output(); }
    ~LineLock() {
        std::fflush(stdout);
        util::unlock_output();
    }
    LineLock(const LineLock&) = delete;
    LineLock& operator=(const LineLock&) = delete;
};

void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
void send(const char* format, ...) {
    LineLock lock;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
}

// ---- What the search reports (on the worker's thread)

// The first two moves of the last best line printed, for "ponder" and to
// tell whether the move played is the one that line shows; and when the
// last line of any kind was printed, for the progress lines.
MoveWord pv_head[2];
int pv_head_length = 0;
int64_t last_line_ms = 0;

void print_score(int score) {
    // Mate at search ply p scores MATE_SCORE - p for the mating side.
    constexpr int MATE_BOUND = search::MATE_SCORE - MAX_PLY;
    if (score > MATE_BOUND)
        std::printf(" score mate %d", (search::MATE_SCORE - score + 1) / 2);
    else if (score < -MATE_BOUND)
        std::printf(" score mate %d", -((search::MATE_SCORE + score) / 2));
    else
        std::printf(" score cp %d", score);
}

int hashfull() {
    const int sample = search::tt_entry_count < HASHFULL_SAMPLE ? search::tt_entry_count : HASHFULL_SAMPLE;
    if (sample <= 0 || search::tt_entries == nullptr) return 0;
    int used = 0;
    for (int i = 0; i < sample; ++i) used += search::tt_entries[i].key != 0;
    return used * 1000 / sample;
}

uint64_t nodes_per_second(uint64_t nodes, int64_t ms) { return nodes * 1000 / uint64_t(ms > 0 ? ms : 1); }

// A line of the search. "nodes" counts both kinds over the whole search so
// far, as UCI clients read it, and "nps" is that over the time.
void print_line(const search::IterationInfo& it) {
    const int64_t ms = it.elapsed_ms > 0 ? it.elapsed_ms : 0;
    const int seldepth = it.max_qdepth > it.depth ? it.max_qdepth : it.depth;
    if (it.line == 1) {
        pv_head_length = it.pv_length < 2 ? it.pv_length : 2;
        for (int i = 0; i < pv_head_length; ++i) pv_head[i] = it.pv[i];
    }

    LineLock lock;
    std::printf("info depth %d seldepth %d", it.depth, seldepth);
    if (multi_pv > 1) std::printf(" multipv %d", it.line);
    print_score(it.score);
    std::printf(" nodes %llu nps %llu time %lld hashfull %d", (unsigned long long)it.search_nodes,
                (unsigned long long)nodes_per_second(it.search_nodes, ms), (long long)ms, hashfull());
    if (it.pv_length > 0) std::printf(" pv");
    for (int i = 0; i < it.pv_length; ++i) std::printf(" %s", notation::move_to_text(it.pv[i]));
    std::putchar('\n');
    last_line_ms = search::search_start_ms + ms;
}

// The line of an iteration that the clock or "stop" cut short, when its
// best move is not the one the last line showed: the GUI's last line then
// starts with the move played.
// With several lines the driver shows the whole set again, each line of it.
void print_unfinished_line(const search::IterationInfo& it) {
    if (multi_pv == 1 && pv_head_length > 0 && pv_head[0] == it.pv[0]) return;
    print_line(it);
}

// A book move comes with a line of that move alone at depth 0, no score:
// nothing that a GUI could take for an evaluation, and the last line shown
// starts with the move played.
void print_book_move(MoveWord m, int64_t) {
    pv_head[0] = m;
    pv_head_length = 1;
    send("info depth 0 pv %s", notation::move_to_text(m));
}

// About once a second while a search prints nothing else (on the worker's
// thread, from the search's poll): the root move being searched, and the
// counts so far.
void print_progress() {
    const int64_t now = util::clock_ms();
    if (now - last_line_ms < PROGRESS_INTERVAL_MS) return;
    last_line_ms = now;
    const int64_t ms = now - search::search_start_ms;
    const uint64_t nodes = search::searched_nodes();
    LineLock lock;
    if (search::root_move_number > 0)
        std::printf("info depth %d currmove %s currmovenumber %d\n", search::iteration_depth,
                    notation::move_to_text(search::root_move), search::root_move_number);
    std::printf("info nodes %llu nps %llu hashfull %d time %lld\n", (unsigned long long)nodes,
                (unsigned long long)nodes_per_second(nodes, ms), hashfull(), (long long)ms);
}

constexpr search::SearchOutput UCI_OUTPUT{
    nullptr, nullptr, print_line, nullptr, print_unfinished_line, print_book_move, print_line, print_progress};

// The move, and the second move of the line shown for it when it has one.
void print_best_move() {
    const MoveWord m = search::pv_table[0][0];
    if (m == 0) {
        send("bestmove %s", NO_MOVE_TEXT);
        return;
    }
    const std::string best = notation::move_to_text(m);
    if (pv_head_length == 2 && pv_head[0] == m)
        send("bestmove %s ponder %s", best.c_str(), notation::move_to_text(pv_head[1]));
    else
        send("bestmove %s", best.c_str());
}

void report_book_choice(int chosen, int count) {
    send("info string book move %d of %d for this position", chosen, count);
}

void report_book_note(book::BookNote note, const char* text) {
    if (note == book::BookNote::ILLEGAL_MOVE)
        send("info string book move %s is not legal in this position: skipped", text);
    else
        send("info string book file \"%s\" has its keys out of order: no book", text);
}

// ---- Reading

// A word that is a whole decimal number, clamped to +-NUMBER_CEILING.
bool whole_number(std::string_view word, long long& out) {
    util::TextCursor in{word};
    if (!in.number(out) || in.pos != word.size()) return false;
    if (out > NUMBER_CEILING) out = NUMBER_CEILING;
    if (out < -NUMBER_CEILING) out = -NUMBER_CEILING;
    return true;
}

// The rest of the line from the cursor, without the blanks around it.
std::string_view rest_of_line(util::TextCursor& in) {
    in.skip_blanks();
    std::string_view rest = in.text.substr(in.pos);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    in.pos = in.text.size();
    return rest;
}

// ---- The search on the worker

void stop_search() {
    search::stop_worker();
    search::join_worker();
}

// ---- Commands

void print_identity() {
    send("id name Sorrelgrange %s", VERSION);
    send("id author %s", AUTHOR);
    for (const Option& o : options())
        if (o.name != nullptr) send("%s", uci_option_line(o).c_str());
    send("uciok");
}

// "fen" and its fields, up to "moves" (see notation::set_up_fen_record). On
// refusal the position before the command stands, whole.
bool set_up_fen(util::TextCursor& in) {
    std::string fen;
    for (;;) {
        const size_t before = in.pos;
        const std::string_view w = in.word();
        if (w.empty()) break;
        if (w == "moves") {
            in.pos = before;
            break;
        }
        if (!fen.empty()) fen += ' ';
        fen += w;
    }
    const notation::FenRecord result = notation::set_up_fen_record(fen);
    if (result == notation::FenRecord::SET_UP) return true;
    const char* fault = notation::fen_record_message(result, notation::FenMessageForm::PROTOCOL);
    send("info string invalid FEN (%s): %s", fault, fen.c_str());
    return false;
}

// "position startpos|fen ... [moves ...]". The table is kept: it carries
// over from move to move as in a game at the console. The moves are played
// as the game's own, so repetitions, the fifty-move rule and the book see
// the whole game. A bad move ends the list there; the moves before it stand.
// A game longer than the history holds keeps only the moves that the
// repetition and fifty-move rules still need; its history then starts past
// the book's plies, as the whole game does.
void set_position(util::TextCursor& in) {
    const std::string_view kind = in.word();
    if (kind == "startpos") {
        reset_position();
    } else if (kind == "fen") {
        if (!set_up_fen(in)) return;
    } else {
        send("info string position needs startpos or fen, not \"%.*s\"", int(kind.size()), kind.data());
        return;
    }
    const std::string_view moves = in.word();
    if (moves.empty()) return;
    if (moves != "moves") {
        send("info string position: \"moves\" expected, not \"%.*s\"", int(moves.size()), moves.data());
        return;
    }
    for (std::string_view w = in.word(); !w.empty(); w = in.word()) {
        if (!game_has_room()) shorten_history(search::BOOK_PLY_LIMIT + 1);
        const int i = w.size() == 4 || w.size() == 5 ? notation::match_coordinate_move(w) : notation::NOT_FOUND;
        if (i == notation::NOT_FOUND || !play_move(move_stack[i].move)) {
            send("info string illegal move %.*s: the position stands after the move before it", int(w.size()),
                 w.data());
            return;
        }
    }
}

bool is_go_word(std::string_view w) {
    for (const char* k : {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes", "mate",
                          "infinite", "ponder", "searchmoves"})
        if (w == k) return true;
    return false;
}

// The moves after "searchmoves", up to the next word of "go", into the
// search's root list; a word that is no legal move is named and left out.
void read_searchmoves(util::TextCursor& in, search::SearchLimits& limits) {
    int listed = 0;
    size_t before = in.pos;
    for (std::string_view w = in.word(); !w.empty() && !is_go_word(w); w = in.word()) {
        before = in.pos;
        ++listed;
        const MoveWord m = w.size() == 4 || w.size() == 5 ? notation::find_coordinate_move(w) : 0;
        if (m == 0) {
            send("info string go searchmoves: %.*s is not a legal move here", int(w.size()), w.data());
            continue;
        }
        bool again = false;
        for (int i = 0; i < limits.root_allowed_count; ++i) again = again || limits.root_allowed[i] == m;
        if (!again && limits.root_allowed_count < search::MULTI_PV_LIMIT)
            limits.root_allowed[limits.root_allowed_count++] = m;
    }
    in.pos = before;
    if (listed > 0 && limits.root_allowed_count == 0)
        send("info string go searchmoves: no legal move listed, every move is searched");
}

// The words of one "go": each number with whether it was given.
struct GoWords {
    long long wtime = 0, btime = 0, winc = 0, binc = 0, movestogo = 0, movetime = 0, depth = 0, nodes = 0, mate = 0;
    bool have_wtime = false, have_btime = false, have_winc = false, have_binc = false, have_movestogo = false,
         have_movetime = false, have_depth = false, have_nodes = false, have_mate = false, infinite = false,
         ponder = false;
};

// The words after "go", into `go` and (after "searchmoves") the search's
// root list; a word that is not understood is named and skipped.
void read_go_words(util::TextCursor& in, GoWords& go, search::SearchLimits& limits) {
    struct NumberWord {
        const char* word;
        long long* value;
        bool* given;
    };
    const NumberWord number_words[] = {
        {"wtime", &go.wtime, &go.have_wtime},
        {"btime", &go.btime, &go.have_btime},
        {"winc", &go.winc, &go.have_winc},
        {"binc", &go.binc, &go.have_binc},
        {"movestogo", &go.movestogo, &go.have_movestogo},
        {"movetime", &go.movetime, &go.have_movetime},
        {"depth", &go.depth, &go.have_depth},
        {"nodes", &go.nodes, &go.have_nodes},
        {"mate", &go.mate, &go.have_mate},
    };
    for (std::string_view w = in.word(); !w.empty(); w = in.word()) {
        const NumberWord* n = nullptr;
        for (const NumberWord& candidate : number_words)
            if (w == candidate.word) n = &candidate;
        if (n != nullptr) {
            const size_t before = in.pos;
            const std::string_view value = in.word();
            if (!whole_number(value, *n->value)) {
                send("info string go: %s needs a number", n->word);
                in.pos = before;
                continue;
            }
            *n->given = true;
        } else if (w == "infinite") {
            go.infinite = true;
        } else if (w == "ponder") {
            go.ponder = true;
        } else if (w == "searchmoves") {
            read_searchmoves(in, limits);
        } else {
            send("info string go: unknown word %.*s", int(w.size()), w.data());
        }
    }
}

// The mover's clock. A GUI that sends a clock expects a move, so a clock
// given for the other side only (a GUI that keeps one clock for both, or
// names the wrong one) stands for the mover's: its time, and its
// increment unless the mover's own is given. With no time at all, an
// increment is the time the move has.
struct MoverClock {
    bool given;
    long long remaining;
    long long increment;
};
MoverClock movers_clock(const GoWords& go) {
    const bool white = side_to_move == WHITE;
    bool have_clock = white ? go.have_wtime : go.have_btime;
    long long remaining = white ? go.wtime : go.btime;
    bool have_increment = white ? go.have_winc : go.have_binc;
    long long increment = white ? go.winc : go.binc;
    if (!have_clock) {
        if (white ? go.have_btime : go.have_wtime) {
            remaining = white ? go.btime : go.wtime;
            have_clock = true;
        }
        if (!have_increment && (white ? go.have_binc : go.have_winc)) {
            increment = white ? go.binc : go.winc;
            have_increment = true;
        }
        if (!have_clock && have_increment) {
            remaining = increment;
            have_clock = true;
        }
    }
    return {have_clock, remaining, increment};
}

// The deepest iteration: "depth" as given, else twice the moves of "mate"
// (a mate in n moves shows at depth 2n), else as deep as the search goes.
int go_depth(const GoWords& go) {
    int deepest = MAX_SEARCH_DEPTH;
    if (go.have_depth) deepest = int(go.depth < 1 ? 1 : (go.depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : go.depth));
    if (go.have_mate && !go.have_depth) {
        const long long plies = 2 * (go.mate < 1 ? 1 : go.mate);
        deepest = int(plies > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : plies);
        send("info string go mate %lld: searched to depth %d", go.mate, deepest);
    }
    return deepest;
}

// The move's time: the one time rule of search/timeman.h over the mover's
// clock. A fixed time alone is kept as given; with a clock, the clock caps it.
int64_t go_budget(const GoWords& go, const MoverClock& clock) {
    const long long movetime = go.have_movetime ? (go.movetime < 1 ? 1 : go.movetime) : 0;
    if (clock.given)
        return search::uci_move_budget_ms({clock.remaining, clock.increment, go.movestogo, move_overhead_ms, movetime});
    return go.have_movetime ? movetime : search::NO_TIME_LIMIT_MS;
}

void go(util::TextCursor& in) {
    search::SearchLimits limits;
    GoWords words;
    read_go_words(in, words, limits);
    const MoverClock clock = movers_clock(words);

    // Limits. No limit at all searches as "infinite" does: no book, and the
    // move is held back until "stop" (as a pondering search's is until
    // "ponderhit" or "stop").
    const bool limited = clock.given || words.have_movetime || words.have_depth || words.have_nodes || words.have_mate;
    const bool unlimited = words.infinite || !limited;
    if (!limited && words.have_movestogo)
        send("info string go: movestogo without a time or an increment: searching until stop");

    limits.depth_limit = go_depth(words);
    const int64_t budget = go_budget(words, clock);
    limits.time_budget_ms = unlimited ? search::NO_TIME_LIMIT_MS : budget;
    limits.node_limit = words.have_nodes && !unlimited ? uint64_t(words.nodes < 1 ? 1 : words.nodes) : 0;
    limits.multi_pv = multi_pv;
    limits.ponder = words.ponder;
    // The book answers a move to play, not an analysis.
    limits.use_book = own_book && !unlimited;
    limits.fine_clock_checks = true;
    limits.move_time = words.have_movetime && !unlimited;
    limits.strength = play_strength;

    pv_head_length = 0;
    last_line_ms = util::clock_ms();
    if (!search::start_worker({&UCI_OUTPUT, limits, print_best_move, unlimited})) {
        send("info string the search cannot be started");
        send("bestmove %s", NO_MOVE_TEXT);
    }
}

void set_option(util::TextCursor& in) {
    if (in.word() != "name") {
        send("info string setoption: \"name\" expected");
        return;
    }
    std::string name;
    for (std::string_view w = in.word(); !w.empty() && w != "value"; w = in.word()) {
        if (!name.empty()) name += ' ';
        name += w;
    }
    const std::string value(rest_of_line(in));
    const Option* option = find_option_any_case(name);
    if (option == nullptr) {
        send("info string unknown option \"%s\"", name.c_str());
        return;
    }
    std::string why;
    if (!set_option_from_uci(*option, value, why) && !why.empty()) send("info string %s", why.c_str());
}

[[noreturn]] void quit() {
    stop_search();
    end_of_input();
}

// The commands that end a running search before they are carried out.
bool waits_for_search(std::string_view word) {
    return word == "position" || word == "go" || word == "ucinewgame" || word == "setoption" || word == "quit";
}

void answer_line(const std::string& line) {
    util::TextCursor in{line};
    const std::string_view word = in.word();
    if (word.empty()) return;
    if (waits_for_search(word)) stop_search();

    if (word == "isready") {
        send("readyok");
    } else if (word == "stop") {
        stop_search();
    } else if (word == "ponderhit") {
        search::release_worker();
    } else if (word == "quit") {
        quit();
    } else if (word == "uci") {
        print_identity();
    } else if (word == "debug" || word == "register") {
    } else if (word == "position") {
        set_position(in);
    } else if (word == "go") {
        go(in);
    } else if (word == "ucinewgame") {
        new_game();
    } else if (word == "setoption") {
        set_option(in);
    } else {
        send("info string unknown command: %.*s", int(word.size()), word.data());
    }
}

// A build without threads runs the search on this thread, in slices; between
// them each line that has come in is read here. A line that waits for the
// search goes back to the input, for the loop once the search has ended:
// false then (the search is asked to stop), and at the end of input.
bool line_during_search() {
    std::string line;
    if (!read_line(line, UCI_LINE_LIMIT)) return false;
    util::TextCursor in{line};
    if (waits_for_search(in.word())) {
        util::put_back_input(line);
        return false;
    }
    answer_line(line);
    return true;
}

}  // namespace

void run_uci_protocol() {
    new_game();
    reset_uci_options();
    book::set_book_choice_report(report_book_choice);
    book::set_book_note_report(report_book_note);
    search::line_during_search = line_during_search;
    // The console's prompt stands before the word "uci": end its line, so
    // that "id name" starts one of its own.
    send("%s", "");
    print_identity();

    std::string line;
    for (;;) {
        if (!read_line(line, UCI_LINE_LIMIT)) quit();
        answer_line(line);
    }
}

}  // namespace frontends
