/*
 * Works out one move's time budget from the arguments alone, keeping no state between calls.
 */
#include "search/timeman.h"

namespace search {

namespace {

// Signed 32-bit arithmetic that wraps instead of overflowing.
int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrap_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

}  // namespace

int64_t xboard_move_budget_ms(int32_t clock_cs, int32_t increment_s) {
    // The division comes first and drops its remainder: 12345 cs gives 617, so 6170 ms.
    return wrap_add(wrap_mul(clock_cs / CLOCK_SHARE_DIVISOR, 10), wrap_mul(increment_s, 1000));
}

int64_t uci_move_budget_ms(const UciClock& clock) {
    int64_t budget = clock.remaining_ms / CLOCK_SHARE_DIVISOR + clock.increment_ms;
    if (clock.movetime_ms > 0) {
        budget = clock.movetime_ms;
    } else if (clock.moves_to_go > 0) {
        const int64_t even_share = clock.remaining_ms / clock.moves_to_go + clock.increment_ms;
        // Moves to go can only lower the budget: with 60000 ms left and no increment, 40 moves
        // give 1500 instead of 3000, but 10 moves leave 3000.
        if (even_share < budget) budget = even_share;
    }
    const int64_t ceiling = (clock.remaining_ms - clock.overhead_ms) * SAFE_SHARE_NUMERATOR / SAFE_SHARE_DENOMINATOR;
    if (budget > ceiling) budget = ceiling;
    // An overhead at or above the time left makes the ceiling zero or negative, which ends here as
    // 1.
    return budget < 1 ? 1 : budget;
}

}  // namespace search
