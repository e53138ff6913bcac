// The transposition table: sizing, store and probe with the ply stamp rule,
// one slot per key and the counters. The console's "cross" distribution is
// in diagnostics_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/position.h"
#include "frontends/diagnostics.h"
#include "frontends/game.h"
#include "search/tt.h"

using namespace search;

namespace {

std::string captured(void (*f)()) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

// The environment runs every test with a 1 MB table; a test that resizes it
// puts that back.
void reallocate(int megabytes) {
    frontends::free_table();
    tt_megabytes = megabytes;
    frontends::allocate_table();
}

TEST(TranspositionTable, Sizing) {
    ASSERT_EQ(tt_entry_count, 31250);
    ::testing::internal::CaptureStdout();
    reallocate(4);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Transposition table memory freed.\n"
              "Transposition table memory allocated.\n"
              "Table size: 125000\tTable memory footprint: 4 MB\n");
    EXPECT_EQ(tt_entry_count, 125000);
    EXPECT_NE(tt_entries, nullptr);
    tt_clear();
    ::testing::internal::CaptureStdout();
    reallocate(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Transposition table memory freed.\n"
              "Transposition table memory allocated.\n"
              "Table size: 31250\tTable memory footprint: 1 MB\n");
    EXPECT_EQ(tt_entry_count, 31250);
    tt_clear();
    EXPECT_EQ(sizeof(TableEntry), 32u);
}

// A resize gives a cleared table of the new size; one that cannot be had
// (0 MB, a size beyond int, no memory) keeps the old table and its entries.
TEST(TranspositionTable, ResizeKeepsTheOldTableOnFailure) {
    frontends::new_game();
    tt_store(0, 0, 123, BOUND_EXACT);
    ASSERT_EQ(tt_probe(0), 123);
    TableEntry* const before = tt_entries;
    for (int megabytes : {0, -5, 1 << 30}) {
        SCOPED_TRACE(megabytes);
        EXPECT_FALSE(tt_resize(megabytes));
        EXPECT_EQ(tt_entries, before);
        EXPECT_EQ(tt_entry_count, 31250);
        EXPECT_EQ(tt_megabytes, 1);
        EXPECT_EQ(tt_probe(0), 123);
    }
    ASSERT_TRUE(tt_resize(2));
    EXPECT_EQ(tt_entry_count, 62500);
    EXPECT_EQ(tt_megabytes, 2);
    EXPECT_EQ(tt_probe(0), TT_MISS);
    ASSERT_TRUE(tt_resize(1));
    EXPECT_EQ(tt_entry_count, 31250);
}

TEST(TranspositionTable, StoreAndProbeByStamp) {
    tt_clear();
    core::hash_key = 123456789;
    const core::MoveWord move = core::make_move_word(12, 28, 0, 24);
    tt_store(move, 10, -42, BOUND_EXACT);
    const TableEntry& e = tt_entries[123456789 % 31250];
    EXPECT_EQ(e.key, 123456789u);
    EXPECT_EQ(e.ply_stamp, 10);
    EXPECT_EQ(e.bound, BOUND_EXACT);
    EXPECT_EQ(e.score, -42);
    EXPECT_EQ(e.move, move);

    EXPECT_EQ(tt_probe(10), -42);      // same ply
    EXPECT_EQ(tt_probe(0), -42);       // met at a lower ply than stored
    EXPECT_EQ(tt_probe(11), TT_MISS);  // one ply later
    core::hash_key = 123456789 + 1;
    EXPECT_EQ(tt_probe(0), TT_MISS);   // another position, another slot
    core::hash_key = 123456789;

    // Only exact bounds are used.
    tt_store(0, 10, 7, 1);
    EXPECT_EQ(tt_probe(10), TT_MISS);

    // A store always replaces, whatever the old stamp.
    tt_store(0, 10, 1, BOUND_EXACT);
    tt_store(0, 3, 2, BOUND_EXACT);
    EXPECT_EQ(tt_probe(3), 2);
    EXPECT_EQ(tt_probe(10), TT_MISS);
    frontends::new_game();
}

TEST(TranspositionTable, SlotCollisionReplaces) {
    tt_clear();
    const uint64_t a = 5000, b = 5000 + 31250, c = 5000 + 2 * 31250, other = 5001;
    core::hash_key = a;
    tt_store(0, 4, 100, BOUND_EXACT);
    core::hash_key = other;
    tt_store(0, 4, 300, BOUND_EXACT);
    core::hash_key = b;
    EXPECT_EQ(tt_probe(4), TT_MISS);  // same slot, another key
    tt_store(0, 4, 200, BOUND_EXACT);
    EXPECT_EQ(tt_probe(4), 200);
    core::hash_key = a;
    EXPECT_EQ(tt_probe(4), TT_MISS);  // replaced
    core::hash_key = c;
    EXPECT_EQ(tt_probe(0), TT_MISS);
    core::hash_key = other;
    EXPECT_EQ(tt_probe(4), 300);      // the neighbouring slot is untouched
    // Keys above 2^63 still take their unsigned remainder.
    const uint64_t high = 0xFFFFFFFFFFFFFFFFULL;
    core::hash_key = high;
    tt_store(0, 1, 55, BOUND_EXACT);
    EXPECT_EQ(tt_entries[high % 31250].score, 55);
    EXPECT_EQ(tt_probe(1), 55);
    frontends::new_game();
}

// A score found with a window that fails hard is exact only strictly inside
// it; at an edge it is a bound, which answers a later search only where it
// settles that search's window (a hit), and is a miss everywhere else.
TEST(TranspositionTable, BoundsAnswerOnlyTheWindowsTheySettle) {
    EXPECT_EQ(bound_kind(10, 0, 20), BOUND_EXACT);
    EXPECT_EQ(bound_kind(20, 0, 20), BOUND_LOWER);
    EXPECT_EQ(bound_kind(25, 0, 20), BOUND_LOWER);
    EXPECT_EQ(bound_kind(0, 0, 20), BOUND_UPPER);
    EXPECT_EQ(bound_kind(-5, 0, 20), BOUND_UPPER);
    tt_clear();
    tt_clear_stats();
    core::hash_key = 4242;
    struct Probe {
        int alpha, beta, answer;
    };
    struct Case {
        int bound;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {BOUND_EXACT, {{-100, 100, 50}, {60, 100, 50}, {0, 40, 50}}},
        // The value is at least 50: it settles windows whose beta is 50 or less.
        {BOUND_LOWER, {{0, 50, 50}, {-20, 10, 50}, {0, 51, TT_MISS}, {-100, 100, TT_MISS}}},
        // The value is at most 50: it settles windows whose alpha is 50 or more.
        {BOUND_UPPER, {{50, 90, 50}, {70, 90, 50}, {49, 90, TT_MISS}, {-100, 100, TT_MISS}}},
    };
    uint64_t hits = 0, probes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        tt_store(0, 3, 50, c.bound);
        for (const Probe& p : c.probes) {
            EXPECT_EQ(tt_probe(3, p.alpha, p.beta), p.answer) << p.alpha << ".." << p.beta;
            EXPECT_EQ(tt_probe(4, p.alpha, p.beta), TT_MISS) << "stamp";
            probes += 2;
            hits += p.answer != TT_MISS;
        }
        // A probe without a window takes exact scores only.
        EXPECT_EQ(tt_probe(3), c.bound == BOUND_EXACT ? 50 : TT_MISS);
        ++probes;
        hits += c.bound == BOUND_EXACT;
    }
    EXPECT_EQ(tt_peeks, probes);
    EXPECT_EQ(tt_hits, hits);
    EXPECT_EQ(tt_misses, probes - hits);
    tt_clear_stats();
    frontends::new_game();
}

TEST(TranspositionTable, CountersAndTheirReset) {
    tt_clear();
    tt_clear_stats();
    EXPECT_EQ(captured(frontends::print_table_stats), "TTablePeeks: 0, TTableHits: 0, TTableMisses: 0\n");
    core::hash_key = 777;
    tt_probe(0);                       // miss
    tt_store(0, 5, 9, BOUND_EXACT);
    tt_probe(5);                       // hit
    tt_probe(6);                       // miss
    EXPECT_EQ(tt_peeks, 3u);
    EXPECT_EQ(tt_hits, 1u);
    EXPECT_EQ(tt_misses, 2u);
    EXPECT_EQ(tt_peeks, tt_hits + tt_misses);
    tt_clear();  // the table, not the counters
    tt_probe(5);
    EXPECT_EQ(captured(frontends::print_table_stats), "TTablePeeks: 4, TTableHits: 1, TTableMisses: 3\n");
    tt_clear_stats();
    EXPECT_EQ(tt_peeks, 0u);
    EXPECT_EQ(tt_hits, 0u);
    EXPECT_EQ(tt_misses, 0u);
    frontends::new_game();
}

}  // namespace

// A key addresses the record key % count, computed without a division;
// that must hold for every key and every table size, and the records must
// start on cache lines.
TEST(TranspositionTable, KeyAddressesItsRemainder) {
    uint64_t x = 88172645463325252ULL;  // xorshift64
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    ::testing::internal::CaptureStdout();
    for (int megabytes : {1, 2, 3, 4, 7, 32, 100}) {
        reallocate(megabytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(tt_entries) % 64, 0u) << megabytes;
        const uint64_t n = uint64_t(tt_entry_count);
        for (uint64_t key : {uint64_t(0), uint64_t(1), n - 1, n, n + 1, ~uint64_t(0), ~uint64_t(0) - n,
                             (~uint64_t(0) / n) * n, (~uint64_t(0) / n) * n - 1})
            ASSERT_EQ(tt_slot_index(key), key % n) << megabytes << " " << key;
        for (int i = 0; i < 200000; ++i) {
            const uint64_t key = next();
            ASSERT_EQ(tt_slot_index(key), key % n) << megabytes << " " << key;
        }
    }
    reallocate(1);
    ::testing::internal::GetCapturedStdout();
}
