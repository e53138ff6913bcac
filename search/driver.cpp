#include "search/driver.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "book/book.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "search/startup.h"
#include "search/strength.h"
#include "search/tt.h"
#include "util/clock.h"

namespace search {

using namespace core;

int64_t search_start_ms = 0;
uint64_t last_search_nodes = 0;
int last_search_score = 0;
int depth_ceiling = MAX_SEARCH_DEPTH;
int64_t time_ceiling_ms = INT64_MAX;
int iteration_depth = 0;

namespace {

// The limits of the search running (or of the last one), as its caller
// gave them.
SearchLimits limits;

uint64_t iteration_nodes[MAX_SEARCH_DEPTH];
uint64_t iteration_qnodes[MAX_SEARCH_DEPTH];
// Nodes of the finished iterations of the search running.
uint64_t total_nodes = 0, total_qnodes = 0;

// root_best_score before the iteration's first root move has a score.
constexpr int NO_LINE = -SEARCH_WINDOW - 1;

// The lines of a search with several: those the running iteration has found,
// in the order found (the first is the best of all the root moves, the
// second the best of the others, ...), and those of the last finished
// iteration, best first.
struct Line {
    int score;
    int end;  // the line is pv[0 .. end), as pv_length[0] counts it
    MoveWord pv[MAX_PLY];
    int depth = 0;  // of the iteration that found it (final_lines only)
};
Line found_lines[MULTI_PV_LIMIT];
Line best_lines[MULTI_PV_LIMIT];
int found_count = 0;
int best_count = 0;
// The lines the search ends with, best first: the last finished
// iteration's, or, when a stop cut an iteration short, the lines it found
// (ranked) and after them the previous iteration's lines for the other
// moves, at that depth.
Line final_lines[MULTI_PV_LIMIT];
int final_count = 0;
// The root_allowed list is in force (it names a legal move).
bool restricted = false;

bool listed(const MoveWord* moves, int count, MoveWord m) {
    for (int i = 0; i < count; ++i)
        if (moves[i] == m) return true;
    return false;
}

bool allowed(MoveWord m) { return !restricted || listed(limits.root_allowed, limits.root_allowed_count, m); }

// The root filter of a restricted or multi-line search: an allowed move
// that no line of this iteration starts with yet.
bool found_first(MoveWord m) {
    for (int i = 0; i < found_count; ++i)
        if (found_lines[i].pv[0] == m) return true;
    return false;
}

bool root_move_wanted(MoveWord m) { return allowed(m) && !found_first(m); }

// The legal root moves the search may play.
int allowed_legal_moves() {
    MoveWord legal[MULTI_PV_LIMIT];
    const int n = list_root_moves(MoveListing::LEGAL, legal);
    int count = 0;
    for (int i = 0; i < n; ++i) count += allowed(legal[i]);
    return count;
}

void keep_line(Line& line, int score) {
    line.score = score;
    line.end = pv_length[0];
    for (int i = 0; i < line.end; ++i) line.pv[i] = pv_table[0][i];
}

void put_line_back(const Line& line) {
    for (int i = 0; i < line.end; ++i) pv_table[0][i] = line.pv[i];
    pv_length[0] = line.end;
}

// Before the search of the next line of an iteration: the previous
// iteration's best line that this one has not found yet, for the search to
// follow first; none at the first iteration.
void seed_next_line() {
    for (int i = 0; i < best_count; ++i) {
        if (!root_move_wanted(best_lines[i].pv[0])) continue;
        put_line_back(best_lines[i]);
        return;
    }
    std::memset(pv_table[0], 0, sizeof pv_table[0]);
}

// The iteration's lines, best first; among equal scores the one found first.
void rank_found_lines() {
    for (int i = 0; i < found_count; ++i) {
        int j = i;
        while (j > 0 && best_lines[j - 1].score < found_lines[i].score) {
            best_lines[j] = best_lines[j - 1];
            --j;
        }
        best_lines[j] = found_lines[i];
    }
    best_count = found_count;
}

// A deadline that passed before the first root move was searched (a clock
// down to its last fifth of a second, a budget of 0 or less) would leave no
// move although the side has legal moves; the caller would then report
// "(no legal moves)" and stop playing, and lose on time. Play the legal move
// with the best static evaluation instead: one make, evaluate and take-back
// per root move, so it costs next to nothing whatever the position (a search,
// even at depth 1, has no such bound through its captures). The first of
// equal moves in generation order wins. With no legal move it leaves 0.
// Returns the move's evaluation.
int settle_for_static_best() {
    generate_root_moves();
    int best = -SEARCH_WINDOW;
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if (!allowed(m) || !apply_move(m)) continue;
        const int score = -eval::evaluate_position();
        retract_move();
        if (score > best) {
            best = score;
            pv_table[0][0] = m;
        }
    }
    pv_length[0] = pv_table[0][0] != 0 ? 1 : 0;
    return best;
}

}  // namespace

uint64_t searched_nodes() { return total_nodes + total_qnodes + node_count + qnode_count; }

namespace {

// The start of the interval that the next report's iteration_ms counts:
// the search's start, then the book probe, then each finished iteration.
int64_t interval_start_ms = 0;

// 1. Clear: the counts, lines and history of the search before.
void clear_search_state() {
    std::memset(iteration_nodes, 0, sizeof iteration_nodes);
    std::memset(iteration_qnodes, 0, sizeof iteration_qnodes);
    std::memset(pv_table, 0, sizeof pv_table);
    pv_length.fill(0);
    std::memset(history_scores, 0, sizeof history_scores);
    search_ply = 0;
    node_count = qnode_count = 0;
    total_nodes = total_qnodes = 0;
    max_qdepth = 0;
    iteration_depth = 0;
    search_stopped = false;
    begin_polling();
    last_search_nodes = 0;
    last_search_score = 0;
    found_count = best_count = 0;
}

// 2. Clock: the search's start and its deadline.
void start_clock() {
    search_start_ms = util::clock_ms();
    const int64_t budget = limits.time_budget_ms;
    search_deadline_ms = search_start_ms + (budget < time_ceiling_ms ? budget : time_ceiling_ms);
    interval_start_ms = search_start_ms;
}

// 3. The root: the moves allowed, and how many lines (returned). A plain
// search (one line, every move) leaves the root unfiltered; a weakened one
// keeps its level's candidates as lines.
int set_up_root(const WeakPlay* weak) {
    restricted = false;
    int lines = 1;
    const int multi_pv = limits.multi_pv;
    if (limits.root_allowed_count > 0 || multi_pv > 1 || weak) {
        restricted = limits.root_allowed_count > 0;
        int legal = allowed_legal_moves();
        if (legal == 0 && restricted) {
            restricted = false;
            legal = allowed_legal_moves();
        }
        const int wanted = weak && weak->lines > multi_pv ? weak->lines : multi_pv;
        lines = wanted < legal ? wanted : legal;
        if (lines > MULTI_PV_LIMIT) lines = MULTI_PV_LIMIT;
        if (lines < 1) lines = 1;
    }
    root_filter = restricted || lines > 1 ? root_move_wanted : nullptr;
    return lines;
}

// 4. Book: true when its move is the one left.
bool play_from_book(const SearchOutput& output) {
    if (!limits.use_book || game_ply > BOOK_PLY_LIMIT) return false;
    const MoveWord m = book::book_pick_move();
    const int64_t now = util::clock_ms();
    if (output.book_probe) output.book_probe(now - search_start_ms);
    interval_start_ms = now;
    // A damaged book can name anything: only a generated, legal move counts.
    if (!is_playable_move(m) || !allowed(m)) return false;
    pv_table[0][0] = m;
    pv_length[0] = 0;
    root_filter = nullptr;
    if (output.book_move) output.book_move(m, now - search_start_ms);
    return true;
}

// The deepest iteration that the settings, the ceilings and a weakened
// search's level allow.
int deepest_iteration(const WeakPlay* weak) {
    int deepest = limits.depth_limit < MAX_SEARCH_DEPTH ? limits.depth_limit : MAX_SEARCH_DEPTH;
    if (deepest > depth_ceiling) deepest = depth_ceiling;
    if (weak && deepest > weak->depth_cap) deepest = weak->depth_cap;
    return deepest;
}

// The root searched to depth d once for each line; the score of the last.
int search_iteration(int d, int lines) {
    iteration_depth = d;
    found_count = 0;
    int score = 0;
    for (int k = 0; k < lines; ++k) {
        if (lines > 1) seed_next_line();
        following_pv = true;
        root_move_number = 0;
        root_best_score = NO_LINE;
        score = alpha_beta(d, -SEARCH_WINDOW, SEARCH_WINDOW);
        if (lines > 1) keep_line(found_lines[found_count++], score);
    }
    return score;
}

// The line of an iteration of depth d as the front end hears it.
IterationInfo iteration_info(int d, int score, const MoveWord* pv, int length, int line, int64_t now) {
    return {d,           score, node_count, qnode_count, now - search_start_ms, now - interval_start_ms, pv, length,
            max_qdepth, line,  searched_nodes()};
}

// A finished iteration's lines reported, best first; with several lines the
// best goes back to pv_table[0] and its score is returned, otherwise score.
int report_iteration(const SearchOutput& output, int d, int score, int lines, int64_t now) {
    if (lines == 1) {
        if (output.iteration) output.iteration(iteration_info(d, score, pv_table[0], pv_length[0], 1, now));
        return score;
    }
    rank_found_lines();
    for (int k = 0; k < best_count && k < limits.multi_pv && output.iteration; ++k)
        output.iteration(iteration_info(d, best_lines[k].score, best_lines[k].pv, best_lines[k].end, k + 1, now));
    put_line_back(best_lines[0]);
    return best_lines[0].score;
}

// The counts of the finished iteration d moved to the totals.
void close_iteration(int d, int score, int64_t now) {
    iteration_nodes[d - 1] = node_count;
    iteration_qnodes[d - 1] = qnode_count;
    total_nodes += node_count;
    total_qnodes += qnode_count;
    node_count = qnode_count = 0;
    interval_start_ms = now;
    last_search_nodes = total_nodes + total_qnodes;
    last_search_score = score;
}

// The set of lines a search of several ends with, in final_lines; a search
// cut short at depth d adds what its unfinished iteration found: its
// finished lines, or the line of its best root move so far when that is
// not the previous best. Returns whether the set differs from the last
// iteration reported.
bool settle_final_lines(bool stopped, int d) {
    final_count = 0;
    auto add = [](const Line& line, int depth) {
        final_lines[final_count] = line;
        final_lines[final_count++].depth = depth;
    };
    bool fresh = false;
    if (stopped && found_count > 0) {
        const int old_count = best_count;
        static Line old[MULTI_PV_LIMIT];
        for (int i = 0; i < old_count; ++i) old[i] = best_lines[i];
        rank_found_lines();
        for (int i = 0; i < best_count; ++i) add(best_lines[i], d);
        for (int i = 0; i < old_count; ++i)
            if (!found_first(old[i].pv[0])) add(old[i], d - 1);
        fresh = true;
    } else if (stopped && root_best_score != NO_LINE && (best_count == 0 || pv_table[0][0] != best_lines[0].pv[0])) {
        Line partial;
        keep_line(partial, root_best_score);
        add(partial, d);
        for (int i = 0; i < best_count; ++i)
            if (best_lines[i].pv[0] != partial.pv[0]) add(best_lines[i], d - 1);
        fresh = true;
    } else {
        for (int i = 0; i < best_count; ++i) add(best_lines[i], d - (stopped ? 1 : 0));
    }
    return fresh;
}

// The report of final_lines[index] as line line_number, with the node
// counts of the iteration it stands for: the unfinished one's so far, or,
// after the last finished iteration, that one's.
IterationInfo final_line_info(int index, int line_number, int finished) {
    const Line& l = final_lines[index];
    IterationInfo it = iteration_info(l.depth, l.score, l.pv, l.end, line_number, util::clock_ms());
    if (node_count + qnode_count == 0 && finished > 0) {
        it.nodes = iteration_nodes[finished - 1];
        it.qnodes = iteration_qnodes[finished - 1];
    }
    return it;
}

// After the deadline or a stop cut the iteration of depth d short, with the
// position back at the root: the unfinished iteration's best line so far,
// reported when it has one: the line of the best root move searched so
// far. With several lines, when the iteration found something new, the
// whole set is reported again as one, best first (see settle_final_lines),
// so that no line of the earlier depth is left standing beside the new
// first line; otherwise the set last reported stands.
void settle_unfinished(const SearchOutput& output, int d, int lines, int finished) {
    int score = NO_LINE;
    if (lines > 1 && settle_final_lines(true, d)) {
        put_line_back(final_lines[0]);
        for (int k = 0; k < final_count && k < limits.multi_pv && output.unfinished; ++k)
            output.unfinished(final_line_info(k, k + 1, finished));
        return;
    }
    if (lines > 1 && best_count > 0) {
        put_line_back(best_lines[0]);
    } else if (root_best_score != NO_LINE) {
        score = root_best_score;
    } else if (pv_table[0][0] == 0) {
        // Not even the first root move of the first iteration: the move
        // is the static choice, a line of one ply.
        score = settle_for_static_best();
        d = 1;
    }
    if (score != NO_LINE && pv_table[0][0] != 0 && output.unfinished)
        output.unfinished(iteration_info(d, score, pv_table[0], pv_length[0], 1, util::clock_ms()));
}

// A weakened search plays one of its candidates among the final lines, and
// its line is the last one reported (the first of the last set, under
// several lines).
void play_weaker_line(const SearchOutput& output, bool stopped, int finished) {
    if (!stopped) settle_final_lines(false, finished);
    if (final_count == 0) return;
    int scores[MULTI_PV_LIMIT];
    for (int i = 0; i < final_count; ++i) scores[i] = final_lines[i].score;
    const int chosen = choose_candidate(scores, final_count, strength_level(limits.strength), hash_key);
    if (chosen == 0) return;
    put_line_back(final_lines[chosen]);
    if (!output.played) return;
    // Under several lines the set is shown again with the line played first
    // and the rest in their order after it, so that no move is shown twice
    // and the best line stays in view.
    output.played(final_line_info(chosen, 1, finished));
    int shown = 1;
    for (int i = 0; i < final_count && shown < limits.multi_pv; ++i)
        if (i != chosen) output.played(final_line_info(i, ++shown, finished));
}

// A weakened search that ends this soon after its start waits, so that its
// answer does not come as if it had not thought; at most half its budget,
// or all of it when the budget is the move's time. A stop ends the wait.
void wait_as_if_thinking(int64_t thought_ms) {
    const int64_t budget = limits.time_budget_ms < time_ceiling_ms ? limits.time_budget_ms : time_ceiling_ms;
    const int64_t wait = limits.move_time ? budget : thought_ms < budget / 2 ? thought_ms : budget / 2;
    const int64_t until = search_start_ms + wait;
    while (util::clock_ms() < until && !stop_requested.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

void choose_computer_move(const SearchOutput& output, const SearchLimits& given) {
    // A search before the start-up would run on empty ray tables, keys and
    // weights and play nonsense without a word: a programming fault, so it
    // stops the program (once a search, at no cost to the nodes).
    if (!engine_started) {
        std::fputs("sorrelgrange: a search before start_engine\n", stderr);
        std::abort();
    }
    limits = given;
    search_node_limit = limits.node_limit;
    fine_clock_checks = limits.fine_clock_checks;
    poll_report = output.progress;
    clear_search_state();
    start_clock();
    WeakPlay weakness = weak_play(strength_level(limits.strength));
    weakness.depth_cap = weak_depth(weakness, hash_key);
    const WeakPlay* const weak = strength_limited(limits.strength) ? &weakness : nullptr;
    const int lines = set_up_root(weak);
    if (play_from_book(output)) return;
    if (output.search_begin) output.search_begin();
    // A weakened search uses the table too: its entries are exact scores
    // or bounds that answer only the windows they settle, so each
    // candidate line's score is its own.
    if (!limits.use_table) tt_set_in_use(false);

    // 5. Iterative deepening, up to the deadline or a stop
    const int root_ply = search_ply;
    const int deepest = deepest_iteration(weak);
    int finished = 0;
    bool stopped = false;
    int d = 1;
    try {
        for (; d <= deepest; ++d) {
            const int score = search_iteration(d, lines);
            const int64_t now = util::clock_ms();
            close_iteration(d, report_iteration(output, d, score, lines, now), now);
            finished = d;
        }
    } catch (const SearchAbort&) {
        while (search_ply > root_ply) retract_move();
        search_ply = 0;
        stopped = true;
        settle_unfinished(output, d, lines, finished);
    }
    if (weak) {
        if (lines > 1) play_weaker_line(output, stopped, finished);
        wait_as_if_thinking(weakness.thought_ms);
    }
    tt_set_in_use(true);
    root_filter = nullptr;

    // 6. Statistics
    if (output.search_end)
        output.search_end({stopped, finished, iteration_nodes, iteration_qnodes, total_nodes, total_qnodes,
                           util::clock_ms() - search_start_ms, max_qdepth});
}

}  // namespace search
