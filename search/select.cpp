#include "search/select.h"

namespace search {

using namespace core;

std::array<int32_t, MOVE_STACK_SIZE> selection_keys;

// Out of line, so that one copy serves every long list: the compiler turns
// the loops into the vector instructions every x86-64 has (2 numbers or 4
// keys a step).
int64_t plain_top_number(const MoveEntry* list, int i, int end, int64_t floor) {
    return top_number(list, i, end, floor);
}

int32_t plain_top_key(const int32_t* keys, int i, int end) { return top_key(keys, i, end); }

bool key_list(int i, int end, int start) {
    if (end - start > KEYED_LIST_LIMIT) return false;
    bool fits = true;
    for (int j = i; j < end; ++j) {
        const int64_t score = move_stack[j].order_score;
        fits &= score >= 0 && score < KEYED_SCORE_LIMIT;
        selection_keys[j] = int32_t((uint32_t(score) << KEY_PLACE_BITS | (LAST_PLACE - uint32_t(j - start))) ^ KEY_SIGN);
    }
    return fits;
}

MoveWord select_keyed(int i, int end, int start) {
    const int32_t top = end - i >= WIDE_SCAN_FROM ? wide_top_key(selection_keys.data(), i, end)
                                                  : top_key(selection_keys.data(), i, end);
    const int best = start + int(LAST_PLACE - (uint32_t(top) & LAST_PLACE));
    const MoveEntry chosen = move_stack[best];
    move_stack[best] = move_stack[i];
    move_stack[i] = chosen;
    // The entry that was at i now stands at best: the key of its score there.
    selection_keys[best] = int32_t(uint32_t(selection_keys[i]) - uint32_t(best - i));
    return chosen.move;
}

}  // namespace search
