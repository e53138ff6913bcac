// How much of the clock one move may spend. One rule for every protocol: a
// twentieth of the time left plus the increment. xboard hands it its clock
// in centiseconds and its increment in whole seconds, and has always
// computed in wrapping 32-bit arithmetic; UCI hands it milliseconds, a
// moves-to-go count and a safety margin.
#pragma once

#include <cstdint>

namespace search {

constexpr int CLOCK_SHARE_DIVISOR = 20;  // the rule's guess of the moves still to play
// No budget on a clock spends more than this share of the time left after
// the overhead, whatever the increment, the moves to go or a fixed time
// say: a GUI adds the increment only once the move has arrived, so a budget
// near the whole clock loses on time at the least lag. Three quarters keep
// a quarter for the pipe and the GUI (250 ms of a second, 2.5 s of ten); a
// twentieth of the time left without increment is always below it.
constexpr int SAFE_SHARE_NUMERATOR = 3;
constexpr int SAFE_SHARE_DENOMINATOR = 4;

// The time for one move under xboard's "time" (centiseconds left) and the
// increment of its "level" (seconds).
int64_t xboard_move_budget_ms(int32_t clock_cs, int32_t increment_s);

struct UciClock {
    int64_t remaining_ms;
    int64_t increment_ms;
    int64_t moves_to_go;      // 0 when not given
    int64_t overhead_ms;      // kept back for the interface and the pipe
    int64_t movetime_ms = 0;  // a fixed time for the move; 0 when not given
};
// The fixed time when given, otherwise the share of the rule, no more than
// the time left over the moves to go (plus the increment) when they are
// given; either capped at the safe share (three quarters) of the time left
// minus the overhead, and at least 1 ms.
int64_t uci_move_budget_ms(const UciClock& clock);

}  // namespace search
