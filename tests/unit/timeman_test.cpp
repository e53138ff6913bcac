// The time rule of search/timeman.h under both protocols' clocks.
#include <gtest/gtest.h>

#include "search/timeman.h"

TEST(TimeRule, XboardClockAndIncrement) {
    struct Case {
        int32_t clock_cs, increment_s;
        int64_t budget_ms;
    };
    const Case cases[] = {
        {12000, 3, 9000},  // "level 40 5 3", "time 12000"
        {12000, 0, 6000},
        {12345, 0, 6170},  // the twentieth is taken in centiseconds
        {19, 0, 0},        // below a fifth of a second nothing is left
        {0, 2147483, 2147483000},
        {0, 2147484, -2147483296},  // 32-bit arithmetic wraps, as it always has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clock_cs << " cs + " << c.increment_s << " s");
        EXPECT_EQ(search::xboard_move_budget_ms(c.clock_cs, c.increment_s), c.budget_ms);
    }
}

TEST(TimeRule, UciClock) {
    struct Case {
        search::UciClock clock;
        int64_t budget_ms;
    };
    const Case cases[] = {
        {{60000, 0, 0, 30}, 3000},    // a twentieth of the time left
        {{60000, 1000, 0, 30}, 4000}, // plus the increment
        {{60000, 0, 40, 30}, 1500},   // the time left over the moves to go, when less
        {{60000, 500, 40, 30}, 2000},
        {{60000, 0, 10, 30}, 3000},   // more than the rule's share: the share holds
        {{60000, 0, 1, 30}, 3000},
        // Never more than three quarters of the time left less the overhead,
        // whatever the increment or the moves to go
        {{100, 1000, 0, 30}, 52},
        {{100, 1000, 0, 0}, 75},
        {{1000, 1000, 0, 30}, 727},   // an increment as large as the clock
        {{500, 1000, 0, 0}, 375},     // or larger
        {{10000, 0, 1, 30}, 500},     // one move to go: the rule's share holds
        {{1000, 5000, 1, 30}, 727},   // one move to go and a large increment
        {{31, 0, 0, 30}, 1},
        {{40, 5000, 0, 30}, 7},
        {{5300, 0, 0, 5000}, 225},    // sudden death: the twentieth unless the overhead eats the clock
        {{100000, 0, 0, 30}, 5000},
        {{20, 0, 0, 30}, 1},          // at least 1 ms
        {{-500, 0, 0, 30}, 1},
        {{0, 0, 0, 0}, 1},
        {{60000, 1000, 40, 30, 500}, 500},   // a fixed time beats the rule
        {{60000, 1000, 40, 30, 9000}, 9000}, // also when it is more
        {{1000, 0, 0, 30, 5000}, 727},       // but not the safe share of the clock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clock.remaining_ms << " ms + " << c.clock.increment_ms << " ms, "
                                        << c.clock.moves_to_go << " to go, overhead " << c.clock.overhead_ms << ", movetime "
                                        << c.clock.movetime_ms);
        EXPECT_EQ(search::uci_move_budget_ms(c.clock), c.budget_ms);
    }
}
