// The weighing of a polyglot book gathered from games: scores from results,
// the minimum of games, the halving of large counts, and the order of the
// entries of one key.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "book/polyglot_build.h"
#include "core/types.h"

namespace {

using book::GameResult;

struct Occurrence {
    uint64_t key;
    uint16_t move;
    int score;
    int times;
};

std::vector<book::PolyglotEntry> book_of(const std::vector<Occurrence>& occurrences) {
    book::clear_polyglot_entries();
    for (const Occurrence& o : occurrences)
        for (int i = 0; i < o.times; ++i) book::gather_polyglot_move(o.key, o.move, o.score);
    std::vector<book::PolyglotEntry> entries = book::polyglot_book_entries();
    book::clear_polyglot_entries();
    return entries;
}

TEST(PolyglotBuild, ScoreOfTheMoverFromTheResult) {
    struct Case {
        GameResult result;
        int white, black;
    };
    const Case cases[] = {
        {GameResult::WHITE_WINS, 2, 0},
        {GameResult::BLACK_WINS, 0, 2},
        {GameResult::DRAW, 1, 1},
        {GameResult::UNKNOWN, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(book::result_score(c.result, core::WHITE), c.white);
        EXPECT_EQ(book::result_score(c.result, core::BLACK), c.black);
    }
}

TEST(PolyglotBuild, WeightIsTheSumOfScoresOfMovesPlayedInThreeGames) {
    struct Case {
        std::vector<Occurrence> occurrences;
        int weight;  // of the one entry, or 0 when none is kept
    };
    const Case cases[] = {
        {{{1, 100, 2, 3}}, 6},
        {{{1, 100, 2, 2}}, 0},                   // two games are too few
        {{{1, 100, 1, 1}, {1, 100, 0, 2}}, 1},   // a draw and two losses
        {{{1, 100, 0, 5}}, 0},                   // only ever lost with
        {{{1, 100, 2, 16383}}, 32766},           // the largest before a halving
        {{{1, 100, 2, 16384}}, 16384},           // n reaches 16384: 32768 halved
        {{{1, 100, 1, 1}, {1, 100, 2, 16383}}, 16384},  // 32767 halved, rounded up
        {{{1, 100, 2, 20000}}, 16384 + 2 * (20000 - 16384)},
        {{{1, 100, 2, 1}, {1, 100, 0, 40000}}, 1},       // halved, never to 0
        {{{1, 100, 1, 40000}}, 8192 + (40000 - 32768)},  // halved at 16384, 24576, 32768
    };
    for (const Case& c : cases) {
        const std::vector<book::PolyglotEntry> entries = book_of(c.occurrences);
        if (c.weight == 0) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].key, 1u);
        EXPECT_EQ(entries[0].move, 100u);
        EXPECT_EQ(entries[0].weight, c.weight);
        EXPECT_EQ(entries[0].learn, 0u);
    }
}

TEST(PolyglotBuild, HalvingTakesEveryMoveOfThePosition) {
    // When 1. e4 reaches 16384 games, the other moves of the initial
    // position are halved too (rounding up, so 5 games stay 3, 4 become 2
    // and drop out); another position keeps its counts.
    const std::vector<book::PolyglotEntry> entries = book_of({
        {1, 200, 1, 5},
        {1, 300, 1, 4},
        {2, 100, 1, 5},
        {1, 100, 2, 16384},
        {1, 400, 1, 3},
    });
    const std::vector<std::tuple<uint64_t, uint16_t, uint16_t>> expected = {
        {1, 100, 16384}, {1, 200, 3}, {1, 400, 3}, {2, 100, 5}};
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].key, std::get<0>(expected[i])) << i;
        EXPECT_EQ(entries[i].move, std::get<1>(expected[i])) << i;
        EXPECT_EQ(entries[i].weight, std::get<2>(expected[i])) << i;
    }
}

TEST(PolyglotBuild, SortedByKeyThenHeaviestThenFirstMet) {
    const std::vector<book::PolyglotEntry> entries = book_of({
        {0x90, 7, 1, 3},
        {0x10, 5, 1, 3},
        {0x90, 3, 2, 3},
        {0x10, 9, 1, 3},
        {0x90, 8, 1, 3},
        {0x10, 1, 1, 3},
        {0x10, 2, 2, 3},
        {0x50, 4, 0, 3},  // dropped: weight 0
    });
    const std::vector<std::pair<uint64_t, uint16_t>> expected = {
        {0x10, 2}, {0x10, 5}, {0x10, 9}, {0x10, 1}, {0x90, 3}, {0x90, 7}, {0x90, 8}};
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].key, expected[i].first) << i;
        EXPECT_EQ(entries[i].move, expected[i].second) << i;
    }
}

TEST(PolyglotBuild, ManyEntriesKeepTheirCounts) {
    // Enough entries to grow the index several times.
    book::clear_polyglot_entries();
    for (int round = 0; round < 3; ++round)
        for (uint64_t i = 0; i < 200000; ++i) book::gather_polyglot_move(i * 0x9E3779B97F4A7C15ULL, uint16_t(i), 1);
    const std::vector<book::PolyglotEntry> entries = book::polyglot_book_entries();
    book::clear_polyglot_entries();
    ASSERT_EQ(entries.size(), 200000u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].weight, 3u);
        if (i > 0) {
            EXPECT_LT(entries[i - 1].key, entries[i].key);
        }
    }
}

}  // namespace
