// The transposition table: one heap array of 32-byte records addressed by
// hash_key modulo the record count, one slot per key, always replaced.
// The search stores and probes only at its horizon, each score with its
// kind: exact, or a bound from a search that failed high or low.
#pragma once

#include <cstdint>
#include <span>

#include "core/types.h"

namespace search {

constexpr int TT_MISS = -900000000;
// The table's size when nothing else asks for one (the settings file's
// default, the bench's size).
constexpr int DEFAULT_TT_MEGABYTES = 4;
// The kinds of a stored score: the position's value, or a bound on it
// (the value is at least the score, or at most it).
constexpr int BOUND_EXACT = 0;
constexpr int BOUND_LOWER = 1;
constexpr int BOUND_UPPER = 2;

struct TableEntry {
    uint64_t key;  // 0 in an empty slot
    int32_t ply_stamp;
    int32_t bound;
    int32_t score;
    core::MoveWord move;
};
static_assert(sizeof(TableEntry) == 32, "the sizing rule counts 32 bytes per record");

extern TableEntry* tt_entries;
extern int tt_entry_count;
extern int tt_megabytes;
extern uint64_t tt_peeks, tt_hits, tt_misses;

// Allocates tt_megabytes' worth of records; false (and no table) when the
// size cannot be allocated: 0 or negative megabytes, a record count beyond
// int, or no memory. Prints nothing.
bool tt_allocate();
// A cleared table of `megabytes` in place of the current one; false when it
// cannot be allocated, and the current table, its size and its entries are
// kept.
bool tt_resize(int megabytes);
void tt_free();  // prints nothing
// A search that goes without the table: tt_set_in_use(false) hides it (every
// probe misses, every store is dropped, tt_entries reads null) until
// tt_set_in_use(true) brings it back with its entries as they were.
void tt_set_in_use(bool in_use);
void tt_clear();
void tt_store(core::MoveWord move, int stamp, int score, int bound);
// tt_store for the position of `key`, which need not be the one on the board.
void tt_store_for(uint64_t key, core::MoveWord move, int stamp, int score, int bound);
// The stored score of the position on the board when it is exact and its
// stamp is at least min_stamp; TT_MISS otherwise.
int tt_probe(int min_stamp);
// The same for a search of the window alpha..beta, which a bound also
// answers when it settles the window: a lower bound at or above beta, an
// upper bound at or below alpha.
int tt_probe(int min_stamp, int alpha, int beta);
// tt_probe for the position of `key` (the position after a move not yet
// made), counting nothing: the score of a hit, TT_MISS otherwise. `slot` is
// what tt_prefetch(key) answered. The slot is kept for the probe and store
// that follow on that key.
int tt_peek(TableEntry* slot, uint64_t key, int min_stamp, int alpha, int beta);
// The kind of a score found by a search of the window alpha..beta that
// fails hard: exact strictly inside the window, a bound at its edges.
constexpr int bound_kind(int score, int alpha, int beta) {
    return score >= beta ? BOUND_LOWER : score <= alpha ? BOUND_UPPER : BOUND_EXACT;
}
// Counts a peek as tt_probe counts its hits and its misses.
inline void tt_count_hit() {
    ++tt_peeks;
    ++tt_hits;
}
inline void tt_count_miss() {
    ++tt_peeks;
    ++tt_misses;
}
// The record that `key` addresses: key modulo the record count (0 without a
// table).
uint64_t tt_slot_index(uint64_t key);
// The record of `key` (null without a table), kept for the peek and the
// store that follow on that key.
TableEntry* tt_slot(uint64_t key);
// Starts loading the slot of `key` into the cache; returns the slot (null
// without a table).
TableEntry* tt_prefetch(uint64_t key);
void tt_clear_stats();  // peeks, hits and misses back to 0
// Records in use whose ply stamp is lo + i, into counts[i]; returns their
// sum (records with other stamps are not counted).
int tt_count_stamps(int lo, std::span<int> counts);

}  // namespace search
