// Static evaluation and its pawn-structure and king-neighbourhood terms,
// checked on small positions whose sums can be followed by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/position.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "support.h"
#include "util/bits.h"
#include "util/cpu.h"

using namespace core;
using namespace notation;

namespace {

struct EvalCase {
    const char* fen;
    int score;       // evaluate_position, side to move's view
    int white_pawns; // pawn_structure_score(WHITE)
    int black_pawns; // pawn_structure_score(BLACK)
    int king_term;   // king_safety_score(side_to_move)
};

const EvalCase EVAL_CASES[] = {
    // Both sides 3900, placement -65 and pawns 70 each.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 70, 70, 35},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0, 70, 70, 35},
    // 1.e4: placement +20, pawn structure -20 for White.
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0, 50, 70, 35},
    // White without the h1 rook: a rook has no table, so only material moves.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq - 0 1", -500, 70, 70, 35},
    // K+P against K: endgame; White 100 - 5 + 430 - 5 = 520, Black -15.
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 535, 430, 0, -5},
    {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", -535, 430, 0, -15},
    // Black c7 c5 d6: doubled c-file (-50), the c marker is c7 (rank 1).
    {"4k3/2p5/3p4/2p5/8/8/4P3/4K3 b - - 0 1", 182, 30, 10, -15},
    // Tripled isolated e-file: -100 - 30, plus 60 from the pawnless pairs.
    {"4k3/p7/8/8/4P3/4P3/4P3/4K3 w - - 0 1", 115, -70, 30, -5},
    // King a1: five edges (-25), b1 and b2 attacked by the b8 rook, a2 own.
    {"1r5k/8/8/8/8/8/P7/K7 w - - 0 1", 10, 430, 0, -45},
    // Both at exactly 1200: middlegame tables (Kg1 +20, Ke8 -15), no king term.
    {"r3k2r/1p5p/8/8/8/8/1P5P/R5KR w - - 0 1", 35, -10, -10, 5},
    {"r3k2r/1p5p/8/8/8/8/1P5P/R5KR b - - 0 1", -35, -10, -10, -15},
    // Black at 1100: endgame tables and king terms for both.
    {"r3k2r/7p/8/8/8/8/1P5P/R5KR w - - 0 1", 70, -10, 40, 5},
    // No kings at all: the king terms are 0.
    {"8/8/8/8/8/8/4P3/8 w - - 0 1", 525, 430, 0, 0},
    // Lone rook: no placement, White's king -15 in the endgame.
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 500, 0, 0, -15},
};

}  // namespace

TEST(Evaluation, TableOfPositions) {
    for (const EvalCase& c : EVAL_CASES) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        EXPECT_EQ(eval::evaluate_position(), c.score);
        eval::scan_pawns();
        EXPECT_EQ(eval::pawn_structure_score(WHITE), c.white_pawns);
        EXPECT_EQ(eval::pawn_structure_score(BLACK), c.black_pawns);
        EXPECT_EQ(eval::king_safety_score(side_to_move), c.king_term);
    }
    frontends::new_game();
}

TEST(Evaluation, ChangesNoPositionField) {
    ASSERT_EQ(notation::parse_fen("1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 b - - 3 21"), 1);
    const auto cells = board;
    const uint64_t key = hash_key;
    const int stm = side_to_move, rights = castle_rights, ep = ep_square, fifty = fifty_clock, ply = game_ply;
    const int first = eval::evaluate_position();
    eval::king_safety_score(WHITE);
    eval::king_safety_score(BLACK);
    EXPECT_EQ(eval::evaluate_position(), first);
    EXPECT_EQ(std::memcmp(cells.data(), board.data(), sizeof cells), 0);
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(side_to_move, stm);
    EXPECT_EQ(castle_rights, rights);
    EXPECT_EQ(ep_square, ep);
    EXPECT_EQ(fifty_clock, fifty);
    EXPECT_EQ(game_ply, ply);
    frontends::new_game();
}

TEST(Evaluation, ScoreIsNegatedForTheOtherSide) {
    const char* placements[] = {
        "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1",
        "4k3/2p5/3p4/2p5/8/8/4P3/4K3",
        "8/5k2/8/3Q4/8/8/1K6/8",
    };
    for (const char* placement : placements) {
        SCOPED_TRACE(placement);
        ASSERT_EQ(notation::parse_fen(std::string(placement) + " w - - 0 1"), 1);
        const int white_view = eval::evaluate_position();
        ASSERT_EQ(notation::parse_fen(std::string(placement) + " b - - 0 1"), 1);
        EXPECT_EQ(eval::evaluate_position(), -white_view);
    }
    frontends::new_game();
}

TEST(Evaluation, RookAndQueenSquaresOnlyCountInTheEndgame) {
    // Middlegame: moving the queen changes nothing.
    ASSERT_EQ(notation::parse_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1"), 1);
    edit_square("Q@d4");
    const int with_queen_d4 = eval::evaluate_position();
    put_cell(27, EMPTY_CELL);
    edit_square("Q@h5");
    EXPECT_EQ(eval::evaluate_position(), with_queen_d4);
    // Endgame: a rook next to the enemy king attacks its neighbours.
    ASSERT_EQ(notation::parse_fen("4k3/8/8/8/8/8/8/R3K3 b - - 0 1"), 1);
    const int far_rook = eval::evaluate_position();
    EXPECT_EQ(eval::king_safety_score(BLACK), -15);
    ASSERT_EQ(notation::parse_fen("4k3/R7/8/8/8/8/8/4K3 b - - 0 1"), 1);
    // The a7 rook attacks d7, e7 and f7: 45 more off Black's king term.
    EXPECT_EQ(eval::king_safety_score(BLACK), -60);
    EXPECT_EQ(eval::evaluate_position(), far_rook - 45);
    frontends::new_game();
}

TEST(PawnTables, MarkersAndCounts) {
    ASSERT_EQ(notation::parse_fen("4k3/2p5/3p4/2p5/8/4P3/4P3/4K3 w - - 0 1"), 1);
    eval::scan_pawns();
    EXPECT_EQ(eval::pawn_count[WHITE], 2);
    EXPECT_EQ(eval::pawn_count[BLACK], 3);
    // Files are stored at index file + 1.
    EXPECT_EQ(eval::pawn_file_count[BLACK][3], 2);
    EXPECT_EQ(eval::pawn_file_rank[BLACK][3], 1);  // the rearmost black pawn, c7
    EXPECT_EQ(eval::pawn_file_rank[BLACK][4], 2);  // d6
    EXPECT_EQ(eval::pawn_file_count[WHITE][5], 2);
    EXPECT_EQ(eval::pawn_file_rank[WHITE][5], 2);  // the most advanced white pawn, e3
    for (int color : {WHITE, BLACK}) {
        EXPECT_EQ(eval::pawn_file_rank[color][0], eval::NO_PAWN_RANK);
        EXPECT_EQ(eval::pawn_file_rank[color][9], eval::NO_PAWN_RANK);
        EXPECT_EQ(eval::pawn_file_count[color][0], 0);
        EXPECT_EQ(eval::pawn_file_count[color][9], 0);
    }
    EXPECT_EQ(eval::pawn_file_rank[WHITE][1], eval::NO_PAWN_RANK);
    // White: doubled isolated e-file -80, pairs (0,a) (a,b) (b,c) (c,d) (f,g) (g,h).
    EXPECT_EQ(eval::pawn_structure_score(WHITE), -20);
    frontends::new_game();
}

TEST(PawnTables, NoPawnsScoresZeroEvenAgainstNoPawns) {
    ASSERT_EQ(notation::parse_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 1);
    eval::scan_pawns();
    EXPECT_EQ(eval::pawn_structure_score(WHITE), 0);
    EXPECT_EQ(eval::pawn_structure_score(BLACK), 0);
    EXPECT_EQ(eval::evaluate_position(), 0);
    frontends::new_game();
}

// The evaluation after a move, worked out without making it, is the one the
// made move's position gets, and so are its terms: for every generated
// move along random games from positions with captures of every kind,
// promotions, en passant, castles and material near the endgame's edge.
TEST(Evaluation, AfterAMoveEqualsTheMadeMovesEvaluation) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "r3k2r/1p5p/8/8/8/8/1P5P/R5KR w - - 0 1",
        "1r2k2r/P6p/8/8/4pP2/8/p6P/R3K2R b KQk f3 0 1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    };
    test_support::GameDice dice{2026};
    int evaluated = 0, declined = 0;
    for (const char* fen : fens) {
        for (int game = 0; game < 3; ++game) {
            ASSERT_EQ(notation::parse_fen(fen), 1) << fen;
            for (int ply = 0; ply < 24; ++ply) {
                const eval::Terms terms = eval::position_terms();
                ASSERT_EQ(eval::evaluate_terms(terms), eval::evaluate_position());
                generate_root_moves();
                std::vector<MoveWord> moves;
                for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) moves.push_back(move_stack[i].move);
                for (const MoveWord m : moves) {
                    eval::Terms after{};
                    const int predicted = eval::evaluate_after(terms, m, after);
                    if (!apply_move(m)) continue;
                    SCOPED_TRACE(std::string(fen) + " ply " + std::to_string(ply) + " move " + std::to_string(m));
                    const eval::Terms made = eval::position_terms();
                    const bool endgame = !(made.material[WHITE] > eval::ENDGAME_MATERIAL_LIMIT &&
                                           made.material[BLACK] > eval::ENDGAME_MATERIAL_LIMIT);
                    if (predicted == eval::NO_EVALUATION) {
                        EXPECT_TRUE(endgame || (move_flags(m) & MOVE_CASTLE));
                        ++declined;
                    } else {
                        EXPECT_FALSE(endgame);
                        EXPECT_EQ(predicted, eval::evaluate_position());
                        EXPECT_EQ(after.material, made.material);
                        EXPECT_EQ(after.weights, made.weights);
                        EXPECT_EQ(after.pawns, made.pawns);
                        EXPECT_EQ(after.pawn_shapes, made.pawn_shapes);
                        ++evaluated;
                    }
                    retract_move();
                }
                const std::vector<MoveWord> legal = test_support::legal_root_moves();
                if (legal.empty()) break;
                ASSERT_TRUE(play_move(legal[dice.next() % legal.size()]));
            }
        }
    }
    // Both answers were given many times.
    EXPECT_GT(evaluated, 1000);
    EXPECT_GT(declined, 100);
    frontends::new_game();
}

namespace {

// The pawn-structure term from the pawn squares is the per-file tables'
// term, for random formations of every density (pawns on any rank, no
// pawns on one side or both) and for the table of positions above.
void expect_term_from_squares_equals_tables_term() {
    test_support::GameDice dice{99};
    for (int round = 0; round < 4000; ++round) {
        std::array<uint64_t, 2> pawns{};
        const unsigned density = dice.next() % 8;  // out of 8: none ... most squares
        for (int sq = 0; sq < 64; ++sq)
            for (int c = WHITE; c <= BLACK; ++c)
                if (dice.next() % 16 < density && !((pawns[0] | pawns[1]) >> sq & 1)) pawns[size_t(c)] |= uint64_t(1) << sq;
        if (round % 5 == 0) pawns[size_t(round / 5 % 2)] = 0;
        eval::clear_pawn_tables();
        for (int c = WHITE; c <= BLACK; ++c)
            for (uint64_t b = pawns[size_t(c)]; b;) eval::note_pawn(util::pop_lsb(b), c);
        for (int c = WHITE; c <= BLACK; ++c) {
            const uint64_t own = pawns[size_t(c)], other = pawns[size_t(1 - c)];
            ASSERT_EQ(eval::pawn_structure_term(own, other, eval::pawn_shape_score(own)), eval::pawn_structure_score(c))
                << "round " << round << " colour " << c << " own " << own << " other " << other;
        }
    }
    for (const EvalCase& c : EVAL_CASES) {
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        const uint64_t white = kind_squares[PAWN] & color_squares[WHITE], black = kind_squares[PAWN] & color_squares[BLACK];
        EXPECT_EQ(eval::pawn_structure_term(white, black, eval::pawn_shape_score(white)), c.white_pawns) << c.fen;
        EXPECT_EQ(eval::pawn_structure_term(black, white, eval::pawn_shape_score(black)), c.black_pawns) << c.fen;
    }
    frontends::new_game();
}

}  // namespace

// Both ways to the pawn shapes: the plain path, and the popcnt kernel where
// the processor has the instruction.
TEST(PawnTables, TermFromTheSquaresEqualsTheTablesTermWithThePlainCount) {
    util::cpu::FeatureGuard keep;
    util::cpu::features.popcnt = false;
    expect_term_from_squares_equals_tables_term();
}

TEST(PawnTables, TermFromTheSquaresEqualsTheTablesTermWithThePopcntKernel) {
    if (!util::cpu::available.popcnt) GTEST_SKIP() << "this processor (or build) has no popcnt";
    util::cpu::FeatureGuard keep;
    util::cpu::features.popcnt = true;
    expect_term_from_squares_equals_tables_term();
}
