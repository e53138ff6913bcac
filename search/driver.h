// The computer's move: the book while the game is young, otherwise
// iterative deepening from depth 1 up to the limits' depth_limit within
// their time_budget_ms. The move is left in pv_table[0][0] (0 for none);
// the position is as before.
//
// Each search gets its limits as one record (SearchLimits), filled by the
// front end for that search: nothing of one search's limits stays behind for
// the next.
//
// The driver prints nothing itself: it reports the book probe, every
// finished iteration and the end of the search to a SearchOutput, whose
// front end writes them in its own words.
#pragma once

#include <cstdint>

#include "core/position.h"
#include "core/types.h"
#include "search/strength.h"

namespace search {

constexpr int BOOK_PLY_LIMIT = 20;
constexpr int SEARCH_WINDOW = 200000;
// Lines one iteration may report (more than any position has legal moves).
constexpr int MULTI_PV_LIMIT = 256;
// The time budget of a search without a time limit (about 35 years): no
// sum of it and a clock reading overflows.
constexpr int64_t NO_TIME_LIMIT_MS = int64_t(1) << 40;

// What one search may do.
struct SearchLimits {
    int64_t time_budget_ms = NO_TIME_LIMIT_MS;
    // The deepest iteration (capped at MAX_SEARCH_DEPTH).
    int depth_limit = core::MAX_SEARCH_DEPTH;
    // Nodes of both kinds the whole search may visit; 0 for no limit.
    uint64_t node_limit = 0;
    // Lines each iteration searches and reports: with k > 1 the root is
    // searched k times, each time without the first moves of the lines
    // already found, and the k lines are reported best first (line 1 to k).
    // 1 is the plain search. At most MULTI_PV_LIMIT; fewer when the root has
    // fewer moves.
    int multi_pv = 1;
    // The root moves the search may play (UCI's "go searchmoves"); all of
    // them when root_allowed_count is 0. Moves the position does not have
    // are ignored, and a list with none of its legal moves counts as empty.
    int root_allowed_count = 0;
    core::MoveWord root_allowed[MULTI_PV_LIMIT] = {};
    // Thinking on the other side's time: the worker keeps the answer back
    // until it is told to play (search/worker.h).
    bool ponder = false;
    // The book is asked only when this is set (an analysis, and the tools
    // that benchmark the search, leave it off).
    bool use_book = true;
    // The table is probed and filled.
    bool use_table = true;
    // The budget is the time this move is to take (UCI's movetime): a
    // weakened search that is over sooner waits for the rest of it, as a
    // search at full strength would take all of it.
    bool move_time = false;
    // Also read the clock at every poll of the search, not only at its mask
    // test (search/search.h): for budgets of a few milliseconds.
    bool fine_clock_checks = false;
    Strength strength = FULL_STRENGTH;
};

// One finished iteration of the deepening.
struct IterationInfo {
    int depth;
    int score;             // from the side to move's point of view
    uint64_t nodes;        // alpha-beta nodes of this iteration
    uint64_t qnodes;       // capture-search nodes of this iteration
    int64_t elapsed_ms;    // since the search started
    int64_t iteration_ms;  // since the previous iteration (or the book probe, or the start)
    const core::MoveWord* pv;
    int pv_length;
    int max_qdepth;  // deepest ply the capture search has reached so far
    int line = 1;    // 1 for the best line, k for the k-th best (multi_pv > 1)
    uint64_t search_nodes = 0;  // nodes of both kinds of the whole search so far
};

// The whole search, after its last iteration. `stopped` is set when the
// deadline (or a node ceiling) cut an iteration short; the counts and
// figures then cover the finished iterations only.
struct SearchSummary {
    bool stopped;
    int finished;                     // iterations finished
    const uint64_t* iteration_nodes;  // per finished iteration, index depth - 1
    const uint64_t* iteration_qnodes;
    uint64_t total_nodes;
    uint64_t total_qnodes;
    int64_t elapsed_ms;
    int max_qdepth;
};

// What a front end hears of a search. Each member may be null: that report
// is not wanted. book_probe comes when the book was asked (whether or not
// its move is played); search_begin before the first iteration;
// search_end after the last one (not when a book move is played).
// unfinished comes when the deadline or a stop ended an iteration that had
// already found a best line of its own (its first move is then the move
// left in pv_table[0][0]), just before search_end; under several lines
// (multi_pv > 1) it comes for each line of the set shown again, line 1
// first, when that iteration found something new. book_move when the
// book's move is the one left. played comes when a weakened search
// (search/strength.h) plays another line than the best one shown: that
// line, as line 1, after every other report but search_end; under several
// lines it comes again for each other line of the set, lines 2.. in their
// order.
struct SearchOutput {
    void (*book_probe)(int64_t elapsed_ms) = nullptr;
    void (*search_begin)() = nullptr;
    void (*iteration)(const IterationInfo&) = nullptr;
    void (*search_end)(const SearchSummary&) = nullptr;
    void (*unfinished)(const IterationInfo&) = nullptr;
    void (*book_move)(core::MoveWord m, int64_t elapsed_ms) = nullptr;
    void (*played)(const IterationInfo&) = nullptr;
    // About every POLL_INTERVAL nodes (search/search.h), on the searching
    // thread: a front end's periodic progress report.
    void (*progress)() = nullptr;
};

// Hears nothing; the bench tool and the tests search with it.
constexpr SearchOutput QUIET_OUTPUT{};

extern int64_t search_start_ms;
// Nodes of both kinds and the score of the last finished iteration of the
// last search.
extern uint64_t last_search_nodes;
extern int last_search_score;

// The depth of the iteration running, for progress reports.
extern int iteration_depth;
// Nodes of both kinds the search running (or the last one) has visited so
// far, the unfinished iteration's included.
uint64_t searched_nodes();

// Ceilings on every search, whatever its depth_limit and time_budget_ms say.
// They are at their widest in the engine (MAX_SEARCH_DEPTH iterations, no
// time ceiling); the fuzz targets lower them so that a fuzzed "sd 40" or
// "st 999" stays quick.
extern int depth_ceiling;
extern int64_t time_ceiling_ms;

void choose_computer_move(const SearchOutput& output, const SearchLimits& limits);

}  // namespace search
