#include "search/driver.h"

#include <cstdint>
#include <cstring>

#include "book/book.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "util/clock.h"

namespace search {

using namespace core;

int64_t time_budget_ms = 10000000;
int depth_limit = 32;
int64_t search_start_ms = 0;
bool use_book = true;
uint64_t last_search_nodes = 0;
int last_search_score = 0;
int depth_ceiling = MAX_SEARCH_DEPTH;
int64_t time_ceiling_ms = INT64_MAX;

namespace {

uint64_t iteration_nodes[MAX_SEARCH_DEPTH];
uint64_t iteration_qnodes[MAX_SEARCH_DEPTH];

// A deadline that passed before the first root move was searched (a clock
// down to its last fifth of a second, a budget of 0 or less) would leave no
// move although the side has legal moves; the caller would then report
// "(no legal moves)" and stop playing, and lose on time. Play the legal move
// with the best static evaluation instead: one make, evaluate and take-back
// per root move, so it costs next to nothing whatever the position (a search,
// even at depth 1, has no such bound through its captures). The first of
// equal moves in generation order wins. With no legal move it leaves 0.
void settle_for_static_best() {
    generate_root_moves();
    int best = -SEARCH_WINDOW;
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if (!apply_move(m)) continue;
        const int score = -eval::evaluate_position();
        retract_move();
        if (score > best) {
            best = score;
            pv_table[0][0] = m;
        }
    }
    pv_length[0] = pv_table[0][0] != 0 ? 1 : 0;
}

}  // namespace

void choose_computer_move(const SearchOutput& output) {
    // 1. Clear
    std::memset(iteration_nodes, 0, sizeof iteration_nodes);
    std::memset(iteration_qnodes, 0, sizeof iteration_qnodes);
    std::memset(pv_table, 0, sizeof pv_table);
    pv_length.fill(0);
    std::memset(history_scores, 0, sizeof history_scores);
    search_ply = 0;
    node_count = qnode_count = 0;
    max_qdepth = 0;
    search_stopped = false;
    begin_polling();
    last_search_nodes = 0;
    last_search_score = 0;

    // 2. Clock
    search_start_ms = util::clock_ms();
    search_deadline_ms = search_start_ms + (time_budget_ms < time_ceiling_ms ? time_budget_ms : time_ceiling_ms);
    int64_t t_prev = search_start_ms;

    // 3. Book
    if (use_book && game_ply <= BOOK_PLY_LIMIT) {
        const MoveWord m = book::book_pick_move();
        const int64_t now = util::clock_ms();
        if (output.book_probe) output.book_probe(now - search_start_ms);
        t_prev = now;
        // A damaged book can name anything: only a generated, legal move counts.
        if (is_playable_move(m)) {
            pv_table[0][0] = m;
            pv_length[0] = 0;
            return;
        }
    }

    if (output.search_begin) output.search_begin();

    // 4. Iterative deepening
    const int root_ply = search_ply;
    int deepest = depth_limit < MAX_SEARCH_DEPTH ? depth_limit : MAX_SEARCH_DEPTH;
    if (deepest > depth_ceiling) deepest = depth_ceiling;
    int finished = 0;
    uint64_t total_nodes = 0, total_qnodes = 0;
    bool stopped = false;
    try {
        for (int d = 1; d <= deepest; ++d) {
            following_pv = true;
            const int score = alpha_beta(d, -SEARCH_WINDOW, SEARCH_WINDOW);
            const int64_t now = util::clock_ms();
            if (output.iteration)
                output.iteration({d, score, node_count, qnode_count, now - search_start_ms, now - t_prev, pv_table[0],
                                  pv_length[0], max_qdepth});
            iteration_nodes[d - 1] = node_count;
            iteration_qnodes[d - 1] = qnode_count;
            total_nodes += node_count;
            total_qnodes += qnode_count;
            node_count = qnode_count = 0;
            finished = d;
            t_prev = now;
            last_search_nodes = total_nodes + total_qnodes;
            last_search_score = score;
        }
    } catch (const SearchAbort&) {
        while (search_ply > root_ply) retract_move();
        search_ply = 0;
        if (pv_table[0][0] == 0) settle_for_static_best();
        stopped = true;
    }

    // 5. Statistics
    if (output.search_end)
        output.search_end({stopped, finished, iteration_nodes, iteration_qnodes, total_nodes, total_qnodes,
                           util::clock_ms() - search_start_ms, max_qdepth});
}

}  // namespace search
