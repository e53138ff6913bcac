// The start-up: what it sets up, and the search and the evaluation refusing
// to run without it.
#include <gtest/gtest.h>

#include "core/movegen.h"
#include "core/position.h"
#include "eval/evaluate.h"
#include "frontends/game.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/startup.h"
#include "support.h"

namespace {

// Run again, the start-up leaves every table as the first run left it: the
// initial position's key, its evaluation and the quiet order of the search.
TEST(Startup, AgainChangesNothing) {
    frontends::new_game();
    const int evaluation = eval::evaluate_position();
    search::start_engine();
    frontends::new_game();
    EXPECT_TRUE(search::engine_started);
    EXPECT_TRUE(eval::evaluation_ready);
    EXPECT_EQ(core::compute_hash(), test_support::INITIAL_KEY);
    EXPECT_EQ(eval::evaluate_position(), evaluation);
    EXPECT_EQ(core::quiet_order_scores, &search::history_scores);
}

// In a child process the flag is cleared as if start_engine had never run:
// the search stops the program instead of playing on empty tables.
TEST(StartupDeathTest, SearchRefusesToRunUnstarted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            search::engine_started = false;
            frontends::new_game();
            search::choose_computer_move(search::QUIET_OUTPUT, {});
        },
        "a search before start_engine");
}

// The evaluation's check is an assertion: debug builds only.
TEST(StartupDeathTest, EvaluationRefusesToRunUnweighted) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off in this build";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            eval::evaluation_ready = false;
            eval::evaluate_position();
        },
        "evaluation_ready");
#endif
}

}  // namespace
