// The root of the search as analysis GUIs use it (several lines, a
// restricted root).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/makemove.h"
#include "core/position.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "support.h"

using test_support::limits;

namespace {

using namespace core;

struct Reported {
    int depth, line, score;
    std::vector<std::string> pv;
};
std::vector<Reported> reported;

void keep_iteration(const search::IterationInfo& it) {
    Reported r{it.depth, it.line, it.score, {}};
    for (int i = 0; i < it.pv_length; ++i) r.pv.push_back(notation::move_to_text(it.pv[i]));
    reported.push_back(r);
}
constexpr search::SearchOutput KEEPING_OUTPUT{nullptr, nullptr, keep_iteration, nullptr};
// The same, also hearing what a search cut short reports at its end.
std::vector<Reported> unfinished;
void keep_unfinished(const search::IterationInfo& it) {
    Reported r{it.depth, it.line, it.score, {}};
    for (int i = 0; i < it.pv_length; ++i) r.pv.push_back(notation::move_to_text(it.pv[i]));
    unfinished.push_back(r);
}
constexpr search::SearchOutput CUT_OUTPUT{nullptr, nullptr, keep_iteration, nullptr, keep_unfinished};

// The limits back at their defaults around a test.
using RootSettings = test_support::DriverSettings;

void play(const std::string& moves) {
    size_t at = 0;
    while (at < moves.size()) {
        size_t end = moves.find(' ', at);
        if (end == std::string::npos) end = moves.size();
        const MoveWord m = notation::find_coordinate_move(std::string_view(moves).substr(at, end - at));
        ASSERT_NE(m, 0u) << moves.substr(at, end - at);
        ASSERT_TRUE(play_move(m));
        at = end + 1;
    }
}

void search_to(int depth) {
    limits.use_book = false;
    limits.depth_limit = depth;
    limits.time_budget_ms = 1000000;
    reported.clear();
    search::choose_computer_move(KEEPING_OUTPUT, limits);
}

TEST(RootLines, SeveralLinesAreDistinctAndBestFirstAndLineOneIsPlayed) {
    RootSettings settings;
    for (const char* moves : {"", "e2e4 e7e5", "d2d4 d7d5 c2c4"}) {
        SCOPED_TRACE(moves);
        limits.multi_pv = 3;
        frontends::new_game();
        play(moves);
        search_to(4);
        ASSERT_EQ(reported.size(), 12u);  // three lines per iteration
        for (int d = 1; d <= 4; ++d) {
            const Reported* lines = &reported[size_t(3 * (d - 1))];
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(lines[k].depth, d);
                EXPECT_EQ(lines[k].line, k + 1);
                ASSERT_FALSE(lines[k].pv.empty());
                if (k > 0) {
                    EXPECT_GE(lines[k - 1].score, lines[k].score) << "best first at depth " << d;
                }
                for (int j = 0; j < k; ++j) EXPECT_NE(lines[j].pv[0], lines[k].pv[0]) << "distinct first moves";
            }
        }
        // Line 1 is the move played.
        const Reported& best = reported[9];
        EXPECT_EQ(notation::move_to_text(search::pv_table[0][0]), best.pv[0]) << "the move played is line 1's";
    }
}

// A node limit cuts the search at a node known in advance, inside its
// iterations at every count of this table: what the cut search shows last
// is one set of three lines, the cut iteration's first (best first), then
// the earlier depth's lines of the other moves, and line 1 is played.
TEST(RootLines, ACutSearchShowsItsLinesAgainAsOneSet) {
    RootSettings settings;
    limits.multi_pv = 3;
    int fresh_sets = 0;
    for (const uint64_t limit : {2000u, 5000u, 9000u, 20000u, 40000u, 70000u, 120000u}) {
        SCOPED_TRACE(limit);
        frontends::new_game();
        play("e2e4 e7e5");
        limits.use_book = false;
        limits.depth_limit = 32;
        limits.time_budget_ms = 1000000;
        limits.node_limit = limit;
        reported.clear();
        unfinished.clear();
        search::choose_computer_move(CUT_OUTPUT, limits);
        limits.node_limit = 0;
        ASSERT_GE(reported.size(), 3u);
        if (unfinished.empty()) continue;  // the cut iteration found nothing new
        ++fresh_sets;
        ASSERT_EQ(unfinished.size(), 3u);
        const int cut = unfinished[0].depth;
        EXPECT_EQ(reported.back().depth, cut - 1);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(unfinished[k].line, int(k) + 1);
            EXPECT_TRUE(unfinished[k].depth == cut || unfinished[k].depth == cut - 1) << unfinished[k].depth;
            for (size_t j = 0; j < k; ++j) {
                EXPECT_NE(unfinished[j].pv[0], unfinished[k].pv[0]) << "distinct first moves";
                EXPECT_GE(unfinished[j].depth, unfinished[k].depth) << "the cut depth's lines first";
                if (unfinished[j].depth == unfinished[k].depth) {
                    EXPECT_GE(unfinished[j].score, unfinished[k].score) << "best first";
                }
            }
        }
        EXPECT_EQ(notation::move_to_text(search::pv_table[0][0]), unfinished[0].pv[0]);
    }
    EXPECT_GT(fresh_sets, 0);
}

// The searches of one iteration share the table: each line's score is
// still its own, the score a search of that root move alone finds in a
// fresh game (the table's bounds from one line's window answer another
// line's search only where they hold), and line 1's is the plain search's.
TEST(RootLines, EachLineHasTheScoreOfItsMoveSearchedAlone) {
    RootSettings settings;
    struct Case {
        const char* fen;
        int depth;
    };
    for (const Case c : {Case{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
                         Case{"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 5},
                         Case{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
                         Case{"8/8/8/8/8/2K5/4R3/1k6 w - - 28 15", 6}}) {
        SCOPED_TRACE(c.fen);
        frontends::new_game();
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        limits.multi_pv = 4;
        search_to(c.depth);
        std::vector<Reported> lines;
        for (const Reported& r : reported)
            if (r.depth == c.depth) lines.push_back(r);
        ASSERT_EQ(lines.size(), 4u);
        limits.multi_pv = 1;
        for (const Reported& line : lines) {
            frontends::new_game();
            ASSERT_EQ(notation::parse_fen(c.fen), 1);
            limits.root_allowed[0] = notation::find_coordinate_move(line.pv[0]);
            limits.root_allowed_count = 1;
            search_to(c.depth);
            EXPECT_EQ(reported.back().score, line.score) << "line " << line.line << ", " << line.pv[0];
        }
        limits.root_allowed_count = 0;
        frontends::new_game();
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        search_to(c.depth);
        EXPECT_EQ(reported.back().score, lines[0].score) << "a search of one line";
    }
}

TEST(RootLines, MoreLinesThanMovesGiveOneLinePerMove) {
    RootSettings settings;
    // Black's king has a7 only; White has many moves.
    test_support::place("Kh1 Rb1 Rb2 ka8", BLACK);
    limits.multi_pv = 5;
    search_to(2);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1].pv[0], "a8a7");
}

TEST(RootLines, SearchmovesRestrictTheRoot) {
    RootSettings settings;
    struct Case {
        const char* allowed;
        int lines;
    };
    for (const Case c : {Case{"a2a3", 1}, Case{"h2h3 b1a3", 1}, Case{"h2h3 b1a3 g1h3", 2}}) {
        SCOPED_TRACE(c.allowed);
        frontends::new_game();
        limits.root_allowed_count = 0;
        std::string list = c.allowed;
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find(' ', at);
            if (end == std::string::npos) end = list.size();
            limits.root_allowed[limits.root_allowed_count++] =
                notation::find_coordinate_move(std::string_view(list).substr(at, end - at));
            at = end + 1;
        }
        limits.multi_pv = c.lines;
        search_to(3);
        for (const Reported& r : reported) EXPECT_NE(list.find(r.pv[0]), std::string::npos) << r.pv[0];
        EXPECT_NE(list.find(notation::move_to_text(search::pv_table[0][0])), std::string::npos);
    }
}

}  // namespace
