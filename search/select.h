// Move selection: the best remaining entry of a ply's list (highest order
// score, earliest among equals) swapped to the place being searched, one
// selection a move, so that a cut-off after the first moves never sorts the
// whole list. Entries whose scores lie at or below SELECTION_FLOOR are never
// chosen over the entry in place.
//
// Two ways to the same sequence. select_move reads each entry as one number,
// its score above its distance from the end of the list, so that the
// greatest number is the highest score at its earliest entry and the scan is
// a plain maximum with no branch to guess. select_keyed does the same over
// 32-bit keys, four to an instruction, which a list takes at its second
// selection when they fit (select_entry). Lists of WIDE_SCAN_FROM entries
// or more are scanned by the wide loops of select.cpp, with AVX2 where
// util::cpu::features has it (select_avx2.cpp); shorter ones, such as most
// lists of the capture search, by the inline loops, which cost no call.
#pragma once

#include <array>
#include <cstdint>

#include "core/movegen.h"
#include "core/types.h"
#include "search/select_avx2.h"
#include "search/select_scan.h"
#include "util/cpu.h"

namespace search {

constexpr int64_t SELECTION_FLOOR = -20000;

// ---- Entries as numbers (select_scan.h). Scores are far inside 47 bits
// (history counts are ints, the bonuses below 2^24) and lists shorter than
// SELECTION_RANK entries.
static_assert(core::MOVE_STACK_SIZE < SELECTION_RANK);
// Nothing above it leaves the entry at i where it is.
constexpr int64_t NO_SELECTION = SELECTION_FLOOR * SELECTION_RANK + (SELECTION_RANK - 1);

// The scans of a long list: the AVX2 kernel while its flag is on, otherwise
// the loop built for any processor (select.cpp).
int64_t plain_top_number(const core::MoveEntry* list, int i, int end, int64_t floor);
int32_t plain_top_key(const int32_t* keys, int i, int end);
inline int64_t wide_top_number(const core::MoveEntry* list, int i, int end, int64_t floor) {
#if SORRELGRANGE_X86_KERNELS
    if (util::cpu::features.avx2) return avx2::top_number(list, i, end, floor);
#endif
    return plain_top_number(list, i, end, floor);
}
inline int32_t wide_top_key(const int32_t* keys, int i, int end) {
#if SORRELGRANGE_X86_KERNELS
    if (util::cpu::features.avx2) return avx2::top_key(keys, i, end);
#endif
    return plain_top_key(keys, i, end);
}

// Lists at least this long are scanned by the wide loops.
constexpr int WIDE_SCAN_FROM = 12;

// Swap the best remaining entry of the list i .. end - 1 to i. Returns the
// move now at i, as read for the swap (a read of the entry just stored
// would wait for the store).
[[gnu::always_inline]] inline core::MoveWord select_move(int i, int end) {
    using core::move_stack;
    const int64_t top = end - i >= WIDE_SCAN_FROM ? wide_top_number(move_stack.data(), i, end, NO_SELECTION)
                                                  : top_number(move_stack.data(), i, end, NO_SELECTION);
    if (top == NO_SELECTION) return move_stack[i].move;
    // A swap of an entry with itself changes nothing and costs less than a
    // branch that guesses whether it happens.
    const int best = end - int(top & (SELECTION_RANK - 1));
    const core::MoveEntry chosen = move_stack[best];
    move_stack[best] = move_stack[i];
    move_stack[i] = chosen;
    return chosen.move;
}

// ---- Entries as keys: the entry at j of a list from `start` has the key
//     (score << KEY_PLACE_BITS | LAST_PLACE - (j - start)) ^ KEY_SIGN,
// an unsigned number with its top bit flipped so that it compares as a
// signed one: the greatest key is again the highest score at its earliest
// entry. A list is keyed when every score lies in 0 .. KEYED_SCORE_LIMIT - 1
// (the bonuses are below it, history counts far below it in a search of any
// reasonable length) and it has at most KEYED_LIST_LIMIT entries; any other
// list is selected by select_move. selection_keys lies beside move_stack,
// index for index.
constexpr int KEY_PLACE_BITS = 8;  // the low bits, an entry's place from the start
constexpr int KEYED_LIST_LIMIT = 1 << KEY_PLACE_BITS;
constexpr uint32_t LAST_PLACE = KEYED_LIST_LIMIT - 1;
constexpr int64_t KEYED_SCORE_LIMIT = int64_t(1) << (32 - KEY_PLACE_BITS);
constexpr uint32_t KEY_SIGN = uint32_t(1) << 31;
// Keys pay for themselves only over several selections: the selection,
// counted from 0, that keys a list.
constexpr int KEYED_FROM = 1;

extern std::array<int32_t, core::MOVE_STACK_SIZE> selection_keys;

// The keys of entries i .. end - 1 of the list from `start`; false when the
// list does not fit them.
bool key_list(int i, int end, int start);
// select_move for a keyed list.
core::MoveWord select_keyed(int i, int end, int start);

// The selection at i of the list from `start`, keyed from its selection
// KEYED_FROM on when it fits. `keys` starts as NOT_YET for each list.
enum class Keys { NOT_YET, KEYED, UNKEYED };
inline core::MoveWord select_entry(int i, int end, int start, Keys& keys) {
    if (keys == Keys::NOT_YET && i == start + KEYED_FROM) keys = key_list(i, end, start) ? Keys::KEYED : Keys::UNKEYED;
    return keys == Keys::KEYED ? select_keyed(i, end, start) : select_move(i, end);
}

}  // namespace search
