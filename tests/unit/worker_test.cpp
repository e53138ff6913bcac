// The search's stop flag, node limit and fine clock, and the worker thread
// that protocol loops search on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/tt.h"
#include "search/worker.h"
#include "support.h"
#include "util/clock.h"

using namespace core;
using test_support::DriverSettings;

using test_support::limits;

namespace {

// Nodes of both kinds the last search visited, the cut iteration included
// (the driver leaves its counts in node_count and qnode_count).
uint64_t nodes_searched = 0;
void count_nodes(const search::SearchSummary& s) {
    nodes_searched = s.total_nodes + s.total_qnodes + (s.stopped ? search::node_count + search::qnode_count : 0);
}
constexpr search::SearchOutput COUNTING_OUTPUT{nullptr, nullptr, nullptr, count_nodes};

void unlimited_search_settings() {
    limits.use_book = false;
    limits.depth_limit = MAX_SEARCH_DEPTH;
    limits.time_budget_ms = int64_t(1) << 40;
}

std::atomic<int> finished_calls{0};
void note_finished() { finished_calls.fetch_add(1); }

}  // namespace

// The limit counts both kinds of node over all iterations and stops on its
// very node, also when it falls inside a poll period or on its end.
TEST(NodeLimit, StopsOnTheLimitsNode) {
    DriverSettings keep;
    unlimited_search_settings();
    for (uint64_t limit : {1ull, 1000ull, 1024ull, 1025ull, 2048ull, 77777ull}) {
        SCOPED_TRACE(limit);
        load_bench_position();
        search::tt_clear();
        limits.node_limit = limit;
        const uint64_t key = hash_key;
        search::choose_computer_move(COUNTING_OUTPUT, limits);
        EXPECT_EQ(search::search_stopped, 1);
        EXPECT_EQ(nodes_searched, limit);
        EXPECT_EQ(hash_key, key);
        const MoveWord m = search::pv_table[0][0];
        EXPECT_EQ(is_playable_move(m), 1u) << notation::move_to_text(m);
    }
    frontends::new_game();
}

// A limit the search never reaches, and the fine clock with a deadline that
// never comes, leave every count as without them.
TEST(NodeLimit, UnreachedLimitsChangeNoCount) {
    DriverSettings keep;
    unlimited_search_settings();
    limits.depth_limit = 4;
    load_bench_position();
    search::tt_clear();
    search::choose_computer_move(COUNTING_OUTPUT, limits);
    const uint64_t plain = nodes_searched;
    const MoveWord plain_move = search::pv_table[0][0];

    limits.node_limit = plain + 1;
    limits.fine_clock_checks = true;
    search::tt_clear();
    search::choose_computer_move(COUNTING_OUTPUT, limits);
    EXPECT_EQ(search::search_stopped, 0);
    EXPECT_EQ(nodes_searched, plain);
    EXPECT_EQ(search::pv_table[0][0], plain_move);
    frontends::new_game();
}

// With the fine clock a short budget is kept; the mask test alone would
// read the clock only every several hundred thousand nodes.
TEST(FineClock, ShortBudgetIsKept) {
    DriverSettings keep;
    unlimited_search_settings();
    limits.fine_clock_checks = true;
    limits.time_budget_ms = 30;
    load_bench_position();
    search::tt_clear();
    const int64_t start = util::clock_ms();
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    EXPECT_EQ(search::search_stopped, 1);
    EXPECT_LT(util::clock_ms() - start, 2000);  // generous: the machine is shared
    frontends::new_game();
}

// A search without limits on the worker ends when it is told to, with a
// legal move and the position as it was; "finished" runs once, on the worker.
TEST(Worker, StopEndsASearchWithoutLimits) {
    DriverSettings keep;
    unlimited_search_settings();
    load_bench_position();
    search::tt_clear();
    const uint64_t key = hash_key;
    const int ply = game_ply;
    finished_calls = 0;
    ASSERT_TRUE(search::start_worker({&search::QUIET_OUTPUT, limits, note_finished, false}));
    EXPECT_FALSE(search::start_worker({&search::QUIET_OUTPUT, limits, note_finished, false}));  // one at a time
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(search::worker_searching());
    search::stop_worker();
    search::join_worker();
    EXPECT_FALSE(search::worker_searching());
    EXPECT_EQ(finished_calls, 1);
    EXPECT_EQ(search::search_stopped, 1);
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(game_ply, ply);
    EXPECT_EQ(is_playable_move(search::pv_table[0][0]), 1u);
    search::join_worker();  // nothing to wait for

    // A stop with no search left running does not cut the next search short.
    search::stop_worker();
    search::join_worker();
    limits.depth_limit = 2;
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    EXPECT_EQ(search::search_stopped, 0);
    frontends::new_game();
}

// A held search that has finished every iteration keeps its result back
// until it is stopped; a stop that comes before the thread runs is not lost.
TEST(Worker, HoldKeepsTheResultUntilStop) {
    DriverSettings keep;
    unlimited_search_settings();
    limits.depth_limit = 1;
    frontends::new_game();
    finished_calls = 0;
    ASSERT_TRUE(search::start_worker({&search::QUIET_OUTPUT, limits, note_finished, true}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(finished_calls, 0);
    EXPECT_TRUE(search::worker_searching());
    search::stop_worker();
    search::join_worker();
    EXPECT_EQ(finished_calls, 1);

    limits.depth_limit = MAX_SEARCH_DEPTH;
    ASSERT_TRUE(search::start_worker({&search::QUIET_OUTPUT, limits, note_finished, true}));
    search::stop_worker();
    search::join_worker();
    EXPECT_EQ(finished_calls, 2);
    EXPECT_NE(search::pv_table[0][0], 0u);
    frontends::new_game();
}
