// Fail-hard alpha-beta with PV ordering, history credit and the table at
// its horizon, and a capture-only quiescence search below it.
//
// The deadline is tested at nodes whose count ANDed with CLOCK_CHECK_MASK is
// 0; when it has passed, the search leaves at once by throwing SearchAbort,
// which only the driver catches. No search frame owns anything.
//
// Three more ways out, none of which changes a node count: stop_requested,
// which another thread may set and which every node of either kind tests;
// and, polled every POLL_INTERVAL nodes of either kind, the node limit of the
// whole search and (with fine_clock_checks) the deadline again. The mask
// test leaves gaps of hundreds of thousands of nodes between clock reads,
// too coarse for a protocol that plays on a budget of a few milliseconds.
//
// Bounds: the driver runs at most MAX_SEARCH_DEPTH iterations, so interior
// plies stay below it and the capture search (capped at 50 plies) below
// MAX_PLY; a node that would still reach the last usable ply is treated as
// a horizon (never happens within those bounds).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/position.h"
#include "core/types.h"

namespace search {

constexpr int MATE_SCORE = 10000;
constexpr int CAPTURE_DEPTH_CAP = 50;
constexpr int64_t PV_ORDER_BONUS = 10000000;
// The deadline test reads the clock at the nodes whose count ANDed with
// this mask is 0. The mask is the number 400000 (0x61A80) used as a mask,
// not as a period: a count passes when its bits 7, 9, 11, 12, 17 and 18 are
// clear, at one node in 64, in runs of 128 nodes.
constexpr uint64_t CLOCK_CHECK_MASK = 400000;
static_assert(CLOCK_CHECK_MASK == 0x61A80);
constexpr int64_t POLL_INTERVAL = 1024;

struct SearchAbort {};

extern uint64_t node_count;
extern uint64_t qnode_count;
extern int max_qdepth;
extern core::MoveWord pv_table[core::MAX_PLY][core::MAX_PLY];
extern std::array<int, core::MAX_PLY> pv_length;
extern bool following_pv;
extern int64_t search_deadline_ms;
extern bool search_stopped;
// Set (from any thread) to leave the search at once. The worker clears it
// before its thread runs (so that a stop sent at once is not lost) and when
// it has been joined.
extern std::atomic<bool> stop_requested;
// Nodes of both kinds that a search may visit, counted over all its
// iterations; 0 for no limit. The driver sets it (and the next two) from the
// search's limits and output.
extern uint64_t search_node_limit;
// Also read the clock at every poll, not only at the mask test.
extern bool fine_clock_checks;
// Capture-search nodes one iteration may visit before the search is left
// as at the deadline. Unlimited in the engine; the fuzz targets lower it, as
// a crafted position (extra kings, a swarm of queens) can make a single
// capture search run for seconds, and the deadline is only tested at the
// nodes of alpha_beta.
extern uint64_t capture_node_ceiling;

// Credit of the quiet moves that raised alpha, by origin and destination
// square: the depth of the node each time. Cleared before every search; the
// move generator orders quiet moves by it.
extern int history_scores[64][64];

// The root (ply 0) of the running iteration; nothing below ply 0 reads or
// writes these. root_filter, when set, leaves out the root moves it answers
// false for (the driver's restriction of the root). root_move is the legal
// root move being searched and root_move_number its place among those
// searched so far in this iteration (1 for the first). root_best_score is
// the score of pv_table[0] each time a root move raises alpha; the driver
// sets it below any score before an iteration, so that it tells whether the
// iteration has found a line of its own yet.
extern bool (*root_filter)(core::MoveWord m);
extern core::MoveWord root_move;
extern int root_move_number;
extern int root_best_score;
// Called after every poll when set (on the searching thread), at the next
// node of the full-width search above the horizon: a front end's periodic
// progress report (SearchOutput::progress).
extern void (*poll_report)();

// Whether a depth-1 node below the root and off the line being followed
// searches its leading capture before it lists its other moves: on in the
// engine. The moves are searched in the same order either way, so every
// score, line and count is the same; the tests turn it off to compare.
extern bool lead_with_captures;

// A start-up step: the move generator orders quiet moves by history_scores
// (core::quiet_order_scores points at it).
void init_search();
// Starts the poll count of a new search (the driver calls it).
void begin_polling();
int alpha_beta(int depth, int alpha, int beta);
int capture_search(int alpha, int beta, int cap);

}  // namespace search
