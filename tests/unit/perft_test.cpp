// Perft: leaf counts of the legal move tree of the six well-known test
// positions, at depths that keep this test quick even under sanitizers.
//
// SORRELGRANGE_SLOW_PERFT=1 also runs the deeper published counts (minutes):
//   initial   d5 4865609     d6 119060324
//   kiwipete  d4 4085603     d5 193690690
//   pos 3     d5 674624      d6 11030083
//   pos 4     d4 422333      d5 15833292
//   pos 5     d4 2103487     d5 89941194
//   pos 6     d4 3894594     d5 164075551
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "support.h"
#include "util/cpu.h"

using namespace core;
using namespace notation;

namespace {


struct PerftCase {
    const char* name;
    const char* fen;
    std::vector<uint64_t> counts;       // depth 1, 2, ...
    std::vector<uint64_t> slow_counts;  // the depths after those
};

const PerftCase CASES[] = {
    {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281},
     {4865609, 119060324}},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862},
     {4085603, 193690690}},
    {"position 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}, {674624, 11030083}},
    {"position 4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467},
     {422333, 15833292}},
    {"position 4 mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467},
     {422333, 15833292}},
    {"position 5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379},
     {2103487, 89941194}},
    {"position 6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890},
     {3894594, 164075551}},
};

TEST(Perft, PublicPositions) {
    const bool slow = std::getenv("SORRELGRANGE_SLOW_PERFT") != nullptr;
    for (const PerftCase& c : CASES) {
        ASSERT_EQ(notation::parse_fen(c.fen), 1) << c.name;
        const uint64_t key = hash_key;
        const auto cells = board;
        std::vector<uint64_t> counts = c.counts;
        if (slow) counts.insert(counts.end(), c.slow_counts.begin(), c.slow_counts.end());
        for (size_t d = 0; d < counts.size(); ++d) {
            search_ply = 0;
            EXPECT_EQ(perft(int(d) + 1), counts[d]) << c.name << " depth " << d + 1;
            EXPECT_EQ(search_ply, 0);
            EXPECT_EQ(hash_key, key) << c.name;
            EXPECT_EQ(std::memcmp(cells.data(), board.data(), sizeof cells), 0) << c.name;
        }
    }
    frontends::new_game();
}

// The last ply of perft is counted with is_legal instead of apply_move.
// Along random games from positions rich in pins, checks, castling and en
// passant, every generated move must get the same answer from both.
TEST(Perft, LegalityTestAgreesWithMakingTheMove) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/8/8/K2pP2q/8/8/8/7k w - d6 0 2",         // en passant would uncover the king
        "8/8/8/8/k2Pp2Q/8/8/7K b - d3 0 2",         // the same for Black
        "4k3/8/8/8/8/8/3q4/R3K2R w KQ - 0 1",       // in check: no castling
        "r3k2r/8/8/8/8/8/8/1R2K1R1 b kq - 0 1",     // castling past attacked squares
        "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",        // a pinned bishop
        "4k3/8/8/1b6/8/8/4N3/r3K3 w - - 0 1",       // double attack lines
        "3k4/8/8/8/8/8/4p3/3K4 w - - 0 1",          // the king next to a promotion square
    };
    test_support::GameDice dice{12345};
    int compared = 0;
    for (const char* fen : fens) {
        for (int game = 0; game < 20; ++game) {
            ASSERT_EQ(notation::parse_fen(fen), 1) << fen;
            for (int ply = 0; ply < 60; ++ply) {
                generate_root_moves();
                ASSERT_EQ(piece_counts[side_to_move][KING], 1);
                const LegalityTest test = legality_test();
                std::vector<MoveWord> legal;
                for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
                    const MoveWord m = move_stack[i].move;
                    const bool made = try_move(m);
                    ASSERT_EQ(is_legal(test, m), made) << fen << " game " << game << " ply " << ply << " "
                                                       << notation::move_to_text(m);
                    if (made) legal.push_back(m);
                    ++compared;
                }
                // The bitboards, counts and weight sums follow every move
                // and take-back.
                ASSERT_TRUE(position_is_consistent()) << fen << " game " << game << " ply " << ply;
                if (legal.empty()) break;
                ASSERT_TRUE(apply_move(legal[dice.next() % legal.size()]));
            }
        }
    }
    EXPECT_GT(compared, 100000);
    frontends::new_game();
}

// perft(1) counts the legal moves of a side out of check without listing
// them. Along random games from positions rich in pins, en passant, castle
// rights and promotions, and from edited boards (pawns on their first or
// last rank, an en-passant square without the pawn that passed, rights
// without the rook), the count must be the number of generated moves that
// apply_move accepts.
//
// Once with the count built for the processor's population count
// (core/perft_popcnt.cpp), skipped where the processor has none, and once
// with the plain build.
enum class CountPath { POPCNT, PLAIN };
class CountOfTheLastPly : public ::testing::TestWithParam<CountPath> {};

TEST_P(CountOfTheLastPly, AgreesWithMakingEveryMove) {
    const util::cpu::FeatureGuard restore_features;  // however the test ends
    if (GetParam() == CountPath::POPCNT) {
        if (!util::cpu::available.popcnt)
            GTEST_SKIP() << "no popcnt on this processor (or in this build): plain count only";
        util::cpu::features.popcnt = true;
    } else {
        util::cpu::features.popcnt = false;
    }
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/8/8/K2pP2q/8/8/8/7k w - d6 0 2",        // en passant would uncover the king
        "8/8/8/8/k2Pp2Q/8/8/7K b - d3 0 2",        // the same for Black
        "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",       // a pinned bishop
        "4k3/4r3/8/8/8/8/4P3/4K3 w - - 0 1",       // a pawn pinned along its file
        "4k3/8/8/8/8/8/1p1P4/b1K5 w - - 0 1",      // a pawn pinned on a diagonal
        "1r2k3/P7/8/8/8/8/8/K7 w - - 0 1",         // promotions by push and capture
        "k7/8/8/8/8/8/p6P/1R5K b - - 0 1",         // Black's
        "r1n1k2r/1P6/8/8/8/8/6p1/R3K1NR w KQkq - 0 1",
        "P3k3/8/8/8/8/8/8/p3K2p w - - 0 1",        // pawns on their own last rank
        "4k3/8/8/8/8/8/8/P3K1p1 b - - 0 1",        // a white pawn on the first rank
        "4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 1",       // an en-passant square beside the wrong pawn
        "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1",        // castle rights without rooks
        "3qk3/8/8/8/8/8/3PPP2/1N1QKB2 w - - 0 1",  // a king hemmed in
    };
    test_support::GameDice dice{4242};
    int positions = 0;
    for (const char* fen : fens) {
        for (int game = 0; game < 12; ++game) {
            ASSERT_EQ(notation::parse_fen(fen), 1) << fen;
            for (int ply = 0; ply < 50; ++ply) {
                const std::vector<MoveWord> legal = test_support::legal_root_moves();
                search_ply = 0;
                const uint64_t key = hash_key;
                ASSERT_EQ(perft(1), legal.size()) << fen << " game " << game << " ply " << ply;
                ASSERT_EQ(hash_key, key);
                ++positions;
                if (legal.empty()) break;
                ASSERT_TRUE(play_move(legal[dice.next() % legal.size()]));
            }
        }
    }
    EXPECT_GT(positions, 5000);
    frontends::new_game();
}

INSTANTIATE_TEST_SUITE_P(Perft, CountOfTheLastPly, ::testing::Values(CountPath::POPCNT, CountPath::PLAIN),
                         [](const ::testing::TestParamInfo<CountPath>& run) {
                             return std::string(run.param == CountPath::POPCNT ? "PopcntKernel" : "PlainCount");
                         });

}  // namespace
