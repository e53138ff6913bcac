// Move selection (search/select.h) against the plain full scan it stands
// for: the sequence of moves and the list left behind, for the lists of
// random positions (with history scores of every size and the line's
// bonus) and for built lists that reach the edges (ties, lists too long or
// scores too large for keys, scores at and below the floor), with the
// AVX2 kernel and with the plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/movegen.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "search/search.h"
#include "search/select.h"
#include "support.h"
#include "util/cpu.h"

using namespace core;

namespace {

// The full scan: from each place i, the entries from i upward with the best
// score starting at the floor and the best entry at i; an entry replaces
// the best only with a strictly greater score; the best is swapped to i.
std::vector<MoveEntry> full_scan_order(std::vector<MoveEntry> list) {
    for (size_t i = 0; i < list.size(); ++i) {
        int64_t best_score = search::SELECTION_FLOOR;
        size_t best = i;
        for (size_t j = i; j < list.size(); ++j) {
            if (list[j].order_score > best_score) {
                best_score = list[j].order_score;
                best = j;
            }
        }
        std::swap(list[i], list[best]);
    }
    return list;
}

// The list placed at `start` of move_stack and selected to its end as the
// search selects a list (select_entry, keyed from its second selection when
// it fits); each selected move and the list left must be the full scan's.
void expect_full_scan_sequence(const std::vector<MoveEntry>& list, int start, const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<MoveEntry> expected = full_scan_order(list);
    std::copy(list.begin(), list.end(), move_stack.begin() + start);
    const int end = start + int(list.size());
    search::Keys keys = search::Keys::NOT_YET;
    for (int i = start; i < end; ++i) {
        const MoveWord m = search::select_entry(i, end, start, keys);
        ASSERT_EQ(m, expected[size_t(i - start)].move) << "selection " << i - start << " of " << list.size();
        ASSERT_EQ(move_stack[i].move, m);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ASSERT_EQ(move_stack[start + int(i)].move, expected[i].move) << i;
        ASSERT_EQ(move_stack[start + int(i)].order_score, expected[i].order_score) << i;
    }
    // The plain selection of the same list, for lists the keys never see.
    std::copy(list.begin(), list.end(), move_stack.begin() + start);
    for (int i = start; i < end; ++i) ASSERT_EQ(search::select_move(i, end), expected[size_t(i - start)].move);
}

// History scores of a given size, for the generator's quiet-move order.
void random_history(test_support::GameDice& dice, int64_t limit) {
    for (auto& row : search::history_scores)
        for (int& h : row) h = dice.next() % 4 == 0 ? int(uint64_t(dice.next()) * dice.next() % uint64_t(limit)) : 0;
}

// Lists of random games from positions rich in captures and promotions:
// the whole list and the captures' list of each position, under history
// tables small, large and past the keys' range, some with the line's bonus
// on one entry.
void check_lists_of_random_positions() {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "1r2k2r/P6p/8/8/4pP2/8/p6P/R3K2R b KQk f3 0 1",
    };
    const int64_t history_limits[] = {1, 64, 1 << 20, int64_t(1) << 30};
    test_support::GameDice dice{4711};
    int lists = 0;
    for (const char* fen : fens) {
        ASSERT_EQ(notation::parse_fen(fen), 1) << fen;
        for (int ply = 0; ply < 30; ++ply) {
            random_history(dice, history_limits[dice.next() % 4]);
            for (const bool captures : {false, true}) {
                captures ? generate_captures() : generate_moves();
                std::vector<MoveEntry> list(move_stack.begin() + ply_list_start[0], move_stack.begin() + ply_list_end[0]);
                if (!list.empty() && dice.next() % 3 == 0)
                    list[dice.next() % list.size()].order_score += search::PV_ORDER_BONUS;
                expect_full_scan_sequence(list, ply_list_start[0], std::string(fen) + " ply " + std::to_string(ply));
                ++lists;
            }
            const std::vector<MoveWord> legal = test_support::legal_root_moves();
            if (legal.empty()) break;
            ASSERT_TRUE(play_move(legal[dice.next() % legal.size()]));
        }
    }
    EXPECT_GT(lists, 200);
    std::memset(search::history_scores, 0, sizeof search::history_scores);
    frontends::new_game();
}

// Built lists: many ties, every length up to past KEYED_LIST_LIMIT, scores
// at the keys' limit, at and below the floor.
void check_built_lists() {
    test_support::GameDice dice{1234};
    const int64_t score_ranges[] = {3, 100, search::KEYED_SCORE_LIMIT, search::KEYED_SCORE_LIMIT + 2};
    for (int round = 0; round < 600; ++round) {
        const int length = round < 300 ? round % 40 : int(dice.next() % (search::KEYED_LIST_LIMIT + 40));
        const int64_t range = score_ranges[dice.next() % 4];
        std::vector<MoveEntry> list;
        for (int i = 0; i < length; ++i) {
            int64_t score = int64_t(uint64_t(dice.next()) * dice.next() % uint64_t(range));
            // The keys' edge, the floor and below it.
            if (dice.next() % 17 == 0) score = search::KEYED_SCORE_LIMIT - 1;
            if (dice.next() % 19 == 0) score = search::SELECTION_FLOOR - int64_t(dice.next() % 2);
            list.push_back({MoveWord(i + 1), score});
        }
        expect_full_scan_sequence(list, 1000 + int(dice.next() % 64), "built list " + std::to_string(round));
    }
}

}  // namespace

TEST(Selection, FollowsTheFullScanWithThePlainLoops) {
    util::cpu::FeatureGuard keep;
    util::cpu::features.avx2 = false;
    check_lists_of_random_positions();
    check_built_lists();
}

TEST(Selection, FollowsTheFullScanWithTheAvx2Kernel) {
    if (!util::cpu::available.avx2) GTEST_SKIP() << "this processor (or build) has no AVX2";
    util::cpu::FeatureGuard keep;
    util::cpu::features.avx2 = true;
    check_lists_of_random_positions();
    check_built_lists();
}
