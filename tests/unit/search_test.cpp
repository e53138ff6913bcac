// Alpha-beta, quiescence and the move-choice driver: mate and draw scores,
// the fifty-move rule at the root, the deadline abort and the book's ply
// limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "book/book.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/setup.h"
#include "eval/evaluate.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/tt.h"
#include "util/clock.h"
#include "support.h"

using namespace core;
using namespace notation;
using test_support::same;
using test_support::DriverSettings;

using test_support::limits;

namespace {

// For a test that calls alpha_beta or capture_search itself: the search's
// state cleared (line, counts, history, ply), no stop, no node limit, no
// fine clock and no progress report, the poll count restarted and a deadline
// that cannot pass. A search through the driver leaves its own limits in the
// search's globals (the driver sets them anew for each search): without
// this, a node limit left by an earlier test would end the call.
void begin_direct_search() {
    std::memset(search::pv_table, 0, sizeof search::pv_table);
    search::pv_length.fill(0);
    std::memset(search::history_scores, 0, sizeof search::history_scores);
    search::node_count = search::qnode_count = 0;
    search::max_qdepth = 0;
    search::search_stopped = false;
    search::stop_requested = false;
    search::search_node_limit = 0;
    search::fine_clock_checks = false;
    search::poll_report = nullptr;
    search::begin_polling();
    search_ply = 0;
    search::search_deadline_ms = util::clock_ms() + 1000000000;
}

// One root call of alpha_beta over the full window, from cleared search
// state and with a deadline that cannot pass.
int search_root(int depth) {
    begin_direct_search();
    search::following_pv = true;
    return search::alpha_beta(depth, -search::SEARCH_WINDOW, search::SEARCH_WINDOW);
}

// Puts the process's book back when a test that planted a table of its own
// ends: the table and the format it is read in (a polyglot book opened by an
// earlier test leaves the format at POLYGLOT, and a planted .srg table would
// never be asked).
struct BookTableGuard {
    book::BookEntry* table = book::book_table;
    int size = book::book_size;
    int entries = book::book_table_entries;
    book::BookFormat format = book::book_format;
    ~BookTableGuard() {
        book::book_table = table;
        book::book_size = size;
        book::book_table_entries = entries;
        book::book_format = format;
    }
};

bool is_legal_root_move(MoveWord m) { return is_playable_move(m) == 1; }

}  // namespace

TEST(AlphaBeta, MateInOneScoresOnlyFromDepthTwo) {
    // Back-rank mate: Ra8#.
    ASSERT_EQ(notation::parse_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), 1);
    const SavedPosition before = save_position();
    // At depth 1 the mated position is a horizon node, scored by the
    // capture search alone: Ra8 is worth the static evaluation after it
    // (Black has no capture), -285 for White (Black's three pawns earn the
    // bonus against a side without pawns), and Rf1, at -275, is the best
    // root move. No mate score.
    ASSERT_TRUE(apply_move(find_coordinate_move("a1a8")));
    EXPECT_EQ(-eval::evaluate_position(), -285);
    retract_move();
    EXPECT_EQ(search_root(1), -275);
    EXPECT_STREQ(move_to_text(search::pv_table[0][0]), "a1f1");
    for (int depth : {2, 3}) {
        SCOPED_TRACE(depth);
        search::tt_clear();
        EXPECT_EQ(search_root(depth), search::MATE_SCORE - 1);
        EXPECT_STREQ(move_to_text(search::pv_table[0][0]), "a1a8");
        EXPECT_TRUE(same(save_position(), before));
    }
    frontends::new_game();
}

TEST(AlphaBeta, RootWithoutLegalMoves) {
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", -search::MATE_SCORE},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},                                                 // stalemate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        const SavedPosition before = save_position();
        EXPECT_EQ(search_root(3), c.score);
        EXPECT_EQ(search::pv_table[0][0], 0u);
        EXPECT_EQ(search::pv_length[0], 0);
        EXPECT_TRUE(same(save_position(), before));
    }
    frontends::new_game();
}

TEST(AlphaBeta, FiftyMoveClockAtTheRootScoresZeroButKeepsTheMove) {
    // A rook up: clearly winning with the clock at 98 (the replies stand at
    // 99 and are searched normally), a draw at 100.
    ASSERT_EQ(notation::parse_fen("4k3/8/8/8/8/8/8/R3K3 w - - 98 80"), 1);
    EXPECT_GT(search_root(2), 300);
    ASSERT_EQ(notation::parse_fen("4k3/8/8/8/8/8/8/R3K3 w - - 100 80"), 1);
    const SavedPosition before = save_position();
    EXPECT_EQ(search_root(2), 0);
    EXPECT_NE(search::pv_table[0][0], 0u);
    EXPECT_TRUE(is_legal_root_move(search::pv_table[0][0]));
    EXPECT_TRUE(same(save_position(), before));
    frontends::new_game();
}

TEST(CaptureSearch, CapZeroReturnsTheStaticScoreWhateverTheWindow) {
    ASSERT_EQ(notation::parse_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), 1);
    const int e = eval::evaluate_position();
    ASSERT_EQ(e, 535);
    begin_direct_search();
    EXPECT_EQ(search::capture_search(-100, 100, 0), e);
    EXPECT_EQ(search::qnode_count, 1u);
    EXPECT_EQ(search::max_qdepth, 0);
    // With depth left the same node stands pat and fails hard at beta.
    EXPECT_EQ(search::capture_search(-100, 100, search::CAPTURE_DEPTH_CAP), 100);
    // Below alpha the stand-pat value is returned as it is.
    EXPECT_EQ(search::capture_search(-1000, 1000, search::CAPTURE_DEPTH_CAP), e);
    frontends::new_game();
}

TEST(CaptureSearch, ResolvesAHangingPiece) {
    // White to move wins the undefended d5 queen: 900 more than standing pat.
    ASSERT_EQ(notation::parse_fen("4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1"), 1);
    const int stand_pat = eval::evaluate_position();
    begin_direct_search();
    const SavedPosition before = save_position();
    const int v = search::capture_search(-search::SEARCH_WINDOW, search::SEARCH_WINDOW, search::CAPTURE_DEPTH_CAP);
    EXPECT_GT(v, stand_pat + 800);
    EXPECT_EQ(search::max_qdepth, 1);
    EXPECT_TRUE(same(save_position(), before));
    frontends::new_game();
}

namespace {

// Everything a search leaves that the leading capture could change: its
// value, its counts, the deepest ply, the root's line, the history and the
// table's counters.
struct SearchTrace {
    int value;
    uint64_t nodes, qnodes, peeks, hits;
    int max_qdepth;
    std::vector<MoveWord> line;
    std::vector<int> history;
    bool operator==(const SearchTrace&) const = default;
};

// alpha_beta(depth, alpha, beta) from the root, from a cleared table and
// the given history.
SearchTrace traced_search(int depth, int alpha, int beta, const std::vector<int>& history) {
    begin_direct_search();
    std::memcpy(search::history_scores, history.data(), sizeof search::history_scores);
    search::following_pv = false;
    search::tt_clear();
    search::tt_clear_stats();
    SearchTrace t;
    t.value = search::alpha_beta(depth, alpha, beta);
    t.nodes = search::node_count;
    t.qnodes = search::qnode_count;
    t.peeks = search::tt_peeks;
    t.hits = search::tt_hits;
    t.max_qdepth = search::max_qdepth;
    t.line.assign(search::pv_table[0], search::pv_table[0] + search::pv_length[0]);
    t.history.assign(&search::history_scores[0][0], &search::history_scores[0][0] + 64 * 64);
    return t;
}

struct LeadGuard {
    ~LeadGuard() { search::lead_with_captures = true; }
};

}  // namespace

// A depth-1 node that searches its leading capture before listing its
// moves answers what it answers searching its whole list in order: same
// value, counts, line, history and table use, over the positions of random
// games, windows wide and narrow and history tables that the best capture
// passes or not.
TEST(AlphaBeta, LeadingCaptureGivesTheWholeListsResult) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
        "1r2k2r/P6p/8/8/4pP2/8/p6P/R3K2R b KQk f3 0 1",
    };
    LeadGuard restore;
    test_support::GameDice dice{77};
    int searches = 0;
    for (const char* fen : fens) {
        ASSERT_EQ(notation::parse_fen(fen), 1) << fen;
        for (int ply = 0; ply < 8; ++ply) {
            const SavedPosition before = save_position();
            std::vector<int> history(64 * 64, 0);
            // Half the tables stay below every capture's order score, half
            // pass them (up to twice the line's bonus).
            const uint64_t peak = dice.next() % 2 == 0 ? 8 : uint64_t(search::PV_ORDER_BONUS) * 2;
            for (int& h : history) h = dice.next() % 8 == 0 ? int(uint64_t(dice.next()) * dice.next() % peak) : 0;
            const int e = eval::evaluate_position();
            const int windows[][2] = {{-search::SEARCH_WINDOW, search::SEARCH_WINDOW}, {e - 30, e + 30}, {e + 50, e + 51}};
            for (const int depth : {2, 3}) {
                for (const auto& w : windows) {
                    SCOPED_TRACE(std::string(fen) + " ply " + std::to_string(ply) + " depth " + std::to_string(depth) +
                                 " window " + std::to_string(w[0]) + " " + std::to_string(w[1]));
                    search::lead_with_captures = true;
                    const SearchTrace lead = traced_search(depth, w[0], w[1], history);
                    search::lead_with_captures = false;
                    const SearchTrace whole = traced_search(depth, w[0], w[1], history);
                    EXPECT_EQ(lead.value, whole.value);
                    EXPECT_EQ(lead.nodes, whole.nodes);
                    EXPECT_EQ(lead.qnodes, whole.qnodes);
                    EXPECT_TRUE(lead == whole);
                    EXPECT_TRUE(same(save_position(), before));
                    ++searches;
                }
            }
            search::lead_with_captures = true;
            const std::vector<MoveWord> legal = test_support::legal_root_moves();
            if (legal.empty()) break;
            ASSERT_TRUE(play_move(legal[dice.next() % legal.size()]));
        }
    }
    EXPECT_GT(searches, 150);
    frontends::new_game();
}

TEST(Driver, DeadlineStopsTheSearchAndRestoresThePosition) {
    DriverSettings keep;
    load_bench_position();
    search::tt_clear();
    limits.time_budget_ms = 50;
    limits.depth_limit = 64;
    limits.use_book = false;
    const SavedPosition before = save_position();
    const int64_t start = util::clock_ms();
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    const int64_t elapsed = util::clock_ms() - start;
    EXPECT_EQ(search::search_stopped, 1);
    // Generous bound: the point is that the search ended near its deadline
    // instead of running a 64-ply iteration.
    EXPECT_LT(elapsed, 5000);
    EXPECT_TRUE(same(save_position(), before));
    const MoveWord m = search::pv_table[0][0];
    ASSERT_NE(m, 0u);
    EXPECT_TRUE(is_legal_root_move(m)) << move_to_text(m);
    EXPECT_TRUE(same(save_position(), before));
    frontends::new_game();
}

// A budget that has run out before the search starts (an xboard clock below
// a fifth of a second, "st 0", a negative increment) still gives a move, the
// one with the best static evaluation (here the rook takes the queen), not
// "no move"; a side without moves still gets none.
TEST(Driver, SpentBudgetStillPlaysAMove) {
    DriverSettings keep;
    limits.use_book = false;
    limits.depth_limit = 32;
    for (int64_t budget : {int64_t(0), int64_t(-1000)}) {
        SCOPED_TRACE(budget);
        ASSERT_EQ(notation::parse_fen("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1"), 1);
        limits.time_budget_ms = budget;
        search::tt_clear();
        const SavedPosition before = save_position();
        search::choose_computer_move(search::QUIET_OUTPUT, limits);
        EXPECT_EQ(search::search_stopped, 1);
        const MoveWord m = search::pv_table[0][0];
        EXPECT_STREQ(m != 0 ? move_to_text(m) : "none", "d1d5");
        EXPECT_TRUE(same(save_position(), before));
    }

    ASSERT_EQ(notation::parse_fen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"), 1);  // stalemate
    limits.time_budget_ms = 0;
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    EXPECT_EQ(search::pv_table[0][0], 0u);
    frontends::new_game();
}

// Each search runs on the limits it is given and leaves nothing of them
// behind: after a search cut by a node limit, with several lines, one root
// move, a low skill level and no table, a plain search counts as before.
TEST(Driver, ASearchsLimitsDoNotCarryOver) {
    DriverSettings keep;
    auto plain = [] {
        load_bench_position();
        search::tt_clear();
        search::SearchLimits l;
        l.use_book = false;
        l.depth_limit = 4;
        search::choose_computer_move(search::QUIET_OUTPUT, l);
        return std::pair{search::pv_table[0][0], search::last_search_nodes};
    };
    const auto before = plain();
    load_bench_position();
    search::SearchLimits odd;
    odd.use_book = false;
    odd.node_limit = 5000;
    odd.multi_pv = 3;
    odd.root_allowed[odd.root_allowed_count++] = test_support::legal_root_moves().back();
    odd.strength.skill_level = 3;
    odd.use_table = false;
    const int64_t floor = search::thought_floor_ms;
    search::thought_floor_ms = 0;
    search::choose_computer_move(search::QUIET_OUTPUT, odd);
    search::thought_floor_ms = floor;
    EXPECT_EQ(search::pv_table[0][0], odd.root_allowed[0]);
    EXPECT_NE(search::tt_entries, nullptr);
    EXPECT_EQ(plain(), before);
    frontends::new_game();
}

// A search without the table neither reads nor fills it, and the table is
// back, entries and all, when the search ends.
TEST(Driver, ASearchWithoutTheTableLeavesItAlone) {
    DriverSettings keep;
    load_bench_position();
    search::tt_clear();
    search::TableEntry* const table = search::tt_entries;
    limits.use_book = false;
    limits.depth_limit = 3;
    limits.use_table = false;
    search::tt_clear_stats();
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    EXPECT_EQ(search::tt_entries, table);
    EXPECT_EQ(search::tt_hits, 0u);
    int in_use = 0;
    for (int i = 0; i < search::tt_entry_count; ++i) in_use += search::tt_entries[i].key != 0;
    EXPECT_EQ(in_use, 0);
    frontends::new_game();
}

TEST(Driver, FixedDepthSearchIsRepeatable) {
    DriverSettings keep;
    limits.depth_limit = 3;
    limits.time_budget_ms = 1000000;
    limits.use_book = false;
    load_bench_position();
    search::tt_clear();
    const SavedPosition before = save_position();
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    const MoveWord first = search::pv_table[0][0];
    const uint64_t nodes = search::last_search_nodes;
    EXPECT_TRUE(same(save_position(), before));
    EXPECT_EQ(search::search_stopped, 0);
    EXPECT_TRUE(is_legal_root_move(first));
    search::tt_clear();
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    EXPECT_EQ(search::pv_table[0][0], first);
    EXPECT_EQ(search::last_search_nodes, nodes);
    frontends::new_game();
}

TEST(Driver, BookIsAskedUpToGamePlyTwenty) {
    DriverSettings keep;
    limits.depth_limit = 1;
    limits.time_budget_ms = 1000000;
    limits.use_book = true;

    // Black's position after the benchmark set-up and g1h1 (game ply 21),
    // and White's benchmark position itself (game ply 20).
    load_bench_position();
    const uint64_t key_at_20 = hash_key;
    const MoveWord knight_e4 = find_coordinate_move("g5e4");  // not the search's choice
    ASSERT_NE(knight_e4, 0u);
    ASSERT_TRUE(play_move(find_coordinate_move("g1h1")));
    const uint64_t key_at_21 = hash_key;
    const MoveWord rook_a8 = find_coordinate_move("b8a8");
    ASSERT_NE(rook_a8, 0u);

    BookTableGuard keep_book;
    book::BookEntry entries[3] = {{key_at_20, knight_e4}, {key_at_21, rook_a8}, {0, 0}};
    book::book_format = book::BookFormat::SRG;
    book::book_table = entries;
    book::book_size = book::book_table_entries = 3;

    EXPECT_EQ(game_ply, 21);
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    EXPECT_NE(search::last_search_nodes, 0u);  // searched, book not asked
    EXPECT_NE(search::pv_table[0][0], rook_a8);

    take_back_move();
    ASSERT_EQ(game_ply, 20);
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    EXPECT_EQ(search::pv_table[0][0], knight_e4);
    EXPECT_EQ(search::last_search_nodes, 0u);
    EXPECT_EQ(hash_key, key_at_20);

    frontends::new_game();
}
