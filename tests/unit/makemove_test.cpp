// Making and retracting moves, castling rules, the repetition count, the
// game-end test and the history shortened in a long game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/setup.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "support.h"

using namespace core;
using namespace notation;
using test_support::same;
using test_support::sq;

namespace {

// Pieces, side, rights and fifty-move clock; no en-passant square.
void place(const std::string& pieces, int side, int rights = 0, int fifty = 0) {
    test_support::place(pieces, side, rights, NO_SQUARE, fifty);
}

// The generated entry for "e2e4" / "b7a8n" in the position on the board, 0 if none.
MoveWord generated(const std::string& text) {
    generate_root_moves();
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if (move_from(m) != sq(text.substr(0, 2)) || move_to(m) != sq(text.substr(2, 2))) continue;
        if ((move_flags(m) & MOVE_PROMOTION) && text.size() > 4 && "?pnbrqk"[move_promotion(m)] != text[4]) continue;
        return m;
    }
    return 0;
}

// The castle entry to a destination ("g1"), 0 if none.
MoveWord generated_castle(const std::string& to) {
    generate_root_moves();
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if ((move_flags(m) & MOVE_CASTLE) && move_to(m) == sq(to)) return m;
    }
    return 0;
}

// Plays the moves of a text like "e2e4 e7e5"; fails the test on a refusal.
void play(const std::string& moves) {
    std::istringstream in(moves);
    std::string w;
    while (in >> w) {
        const MoveWord m = generated(w);
        ASSERT_NE(m, 0u) << w << " is not generated";
        ASSERT_EQ(play_move(m), 1u) << w << " refused";
    }
}

std::string board_text() {
    std::string out;
    for (int r = 7; r >= 0; --r) {
        for (int f = 0; f < 8; ++f) out += piece_char(board[r * 8 + f]);
        if (r) out += '/';
    }
    return out;
}

BoardCell at(const char* s) { return board[sq(s)]; }
bool is(const char* s, int kind, int color) { return at(s).kind == kind && at(s).color == color; }
bool empty(const char* s) { return at(s).kind == EMPTY && at(s).color == NO_COLOR; }

struct CastleCase {
    const char* pieces;
    int side;
    int rights;
    const char* move;
    unsigned legal;
    const char* why;
};

const CastleCase CASTLE_CASES[] = {
    {"Ke1 Rh1 ke8", WHITE, 1, "e1g1", 1, "free and safe"},
    {"Ke1 Rh1 Ng1 ke8", WHITE, 1, "e1g1", 0, "g1 occupied"},
    {"Ke1 Rh1 nf1 ke8", WHITE, 1, "e1g1", 0, "f1 occupied"},
    {"Ke1 Rh1 ke8 re5", WHITE, 1, "e1g1", 0, "king in check"},
    {"Ke1 Rh1 ke8 pd2", WHITE, 1, "e1g1", 0, "king in check by a pawn"},
    {"Ke1 Rh1 ke8 rf8", WHITE, 1, "e1g1", 0, "f1 attacked"},
    {"Ke1 Rh1 ke8 rg8", WHITE, 1, "e1g1", 0, "g1 attacked"},
    {"Ke1 Rh1 kb8 rh8", WHITE, 1, "e1g1", 1, "only the rook is attacked"},
    {"Ke1 Ra1 ke8 rb8", WHITE, 2, "e1c1", 1, "b1 attacked but c1 and d1 safe"},
    {"Ke1 Ra1 ke8 rc8", WHITE, 2, "e1c1", 0, "c1 attacked"},
    {"Ke1 Ra1 ke8 rd8", WHITE, 2, "e1c1", 0, "d1 attacked"},
    {"Ke1 Ra1 Nb1 ke8", WHITE, 2, "e1c1", 0, "b1 occupied"},
    {"Ke1 Ra1 nb1 ke8", WHITE, 2, "e1c1", 0, "b1 occupied by the other side"},
    {"Ke1 Ra1 Bc1 ke8", WHITE, 2, "e1c1", 0, "c1 occupied"},
    {"Ke1 Ra1 Qd1 ke8", WHITE, 2, "e1c1", 0, "d1 occupied"},
    {"ke8 rh8 Ke1", BLACK, 4, "e8g8", 1, "free and safe"},
    {"ke8 rh8 Ke1 Rf1", BLACK, 4, "e8g8", 0, "f8 attacked"},
    {"ke8 rh8 Ke1 Bb5", BLACK, 4, "e8g8", 0, "king in check"},
    {"ke8 rh8 Ke1 Ng6", BLACK, 4, "e8g8", 0, "f8 attacked by a knight"},
    {"ke8 ra8 Ke1 Rb1", BLACK, 8, "e8c8", 1, "b8 attacked but c8 and d8 safe"},
    {"ke8 ra8 Ke1 Rd1", BLACK, 8, "e8c8", 0, "d8 attacked"},
    {"ke8 ra8 Ke1 Pb7", BLACK, 8, "e8c8", 0, "c8 attacked by a pawn"},
    {"ke8 ra8 nb8 Ke1", BLACK, 8, "e8c8", 0, "b8 occupied"},
    // The rights alone do not move pieces that are not there.
    {"Ke1 ke8", WHITE, 1, "e1g1", 0, "no rook on h1"},
    {"Ke1 Bh1 ke8", WHITE, 1, "e1g1", 0, "a bishop on h1"},
    {"Kf1 Rh1 ke8", WHITE, 1, "e1g1", 0, "no king on e1"},
    {"Qe1 Kd3 Ra1 ke8", WHITE, 2, "e1c1", 0, "a queen on e1"},
    {"ke1 Ke8 Rh1", WHITE, 1, "e1g1", 0, "the king on e1 is Black's"},
    {"Ke1 Rh1 ke8 rh8", BLACK, 4, "e8g8", 1, "black: free and safe"},
    {"Ke1 Rh1 ke8", BLACK, 4, "e8g8", 0, "black: no rook on h8"},
    {"Ke1 ke8 na8", BLACK, 8, "e8c8", 0, "black: a knight on a8"},
};

TEST(Castling, RulesAndRefusals) {
    for (const CastleCase& c : CASTLE_CASES) {
        place(c.pieces, c.side, c.rights);
        const MoveWord m = generated_castle(std::string(c.move).substr(2));
        ASSERT_NE(m, 0u) << c.why << ": castle not generated";
        ASSERT_EQ(m, make_move_word(sq(c.move), sq(c.move + 2), 0, MOVE_CASTLE)) << c.why;
        const SavedPosition before = save_position();
        EXPECT_EQ(apply_move(m), c.legal) << c.why << " [" << c.pieces << "]";
        if (c.legal == 0) {
            EXPECT_TRUE(same(save_position(), before)) << c.why;
        } else {
            EXPECT_EQ(game_ply, before.game_ply + 1);
            EXPECT_EQ(hash_key, compute_hash());
            retract_move();
            EXPECT_TRUE(same(save_position(), before)) << c.why;
        }
    }
    frontends::new_game();
}

// Each castle moves king and rook, drops both rights of the side, and a
// take-back restores everything.
struct CastleRoundTrip {
    int side;
    const char* move;
    const char* king_to;
    const char* rook_from;
    const char* rook_to;
    int rights_after;
};

// is_legal answers a castle from the castle tests alone: the king ends on a
// square they found safe, and the castle opens no line onto it. On random
// boards with both kings and all four rooks at home and a few other pieces
// of either side anywhere (lines onto every square of the back ranks), it
// must agree with making the castle.
TEST(Castling, LegalityTestAgreesWithMakingTheCastle) {
    test_support::GameDice dice{4242};
    const char* letters = "PNBRQpnbrq";
    int castles = 0, legal = 0;
    for (int board_number = 0; board_number < 4000; ++board_number) {
        std::string pieces = "Ke1 Ra1 Rh1 ke8 ra8 rh8";
        const int extra = 1 + int(dice.next() % 5);
        for (int i = 0; i < extra; ++i) {
            const int square = int(dice.next() % 64);
            if (square == 0 || square == 4 || square == 7 || square == 56 || square == 60 || square == 63) continue;
            if (pieces.find(std::string{char('a' + square % 8), char('1' + square / 8)}) != std::string::npos) continue;
            pieces += std::string(" ") + letters[dice.next() % 10] + char('a' + square % 8) + char('1' + square / 8);
        }
        for (int side : {WHITE, BLACK}) {
            place(pieces, side, 15);
            if (side_in_check(other(side))) continue;  // the side to move could take the king
            const LegalityTest test = legality_test();
            for (const char* to : {"g1", "c1", "g8", "c8"}) {
                const MoveWord m = generated_castle(to);
                if (m == 0) continue;
                ++castles;
                const bool made = try_move(m);
                legal += made;
                ASSERT_EQ(is_legal(test, m), made) << pieces << (side == WHITE ? " w " : " b ") << to;
            }
        }
    }
    EXPECT_GT(castles, 2000);
    EXPECT_GT(legal, 500);
    frontends::new_game();
}

TEST(Castling, MakeAndRetractRestoreEverything) {
    const CastleRoundTrip cases[] = {
        {WHITE, "e1g1", "g1", "h1", "f1", 12},
        {WHITE, "e1c1", "c1", "a1", "d1", 12},
        {BLACK, "e8g8", "g8", "h8", "f8", 3},
        {BLACK, "e8c8", "c8", "a8", "d8", 3},
    };
    for (const CastleRoundTrip& c : cases) {
        place("Ra1 Ke1 Rh1 Pa2 Ph2 ra8 ke8 rh8 pa7 ph7", c.side, 15, 7);
        const SavedPosition before = save_position();
        ASSERT_EQ(apply_move(generated(c.move)), 1u) << c.move;
        const int color = c.side;
        EXPECT_TRUE(is(c.king_to, KING, color)) << c.move;
        EXPECT_TRUE(is(c.rook_to, ROOK, color)) << c.move;
        EXPECT_TRUE(empty(c.rook_from)) << c.move;
        EXPECT_TRUE(empty(c.side == WHITE ? "e1" : "e8")) << c.move;
        EXPECT_EQ(castle_rights, c.rights_after) << c.move;
        EXPECT_EQ(fifty_clock, 8) << c.move;
        EXPECT_EQ(ep_square, NO_SQUARE);
        EXPECT_EQ(side_to_move, other(c.side));
        EXPECT_EQ(hash_key, compute_hash());
        EXPECT_EQ(undo_stack[game_ply - 1].captured, EMPTY);
        retract_move();
        EXPECT_TRUE(same(save_position(), before)) << c.move;
        EXPECT_EQ(board_text(), "r...k..r/p......p/......../......../......../......../P......P/R...K..R") << c.move;
    }
    frontends::new_game();
}

TEST(MakeMove, EnPassantSquareAfterEachMove) {
    frontends::new_game();
    const std::pair<const char*, int> steps[] = {
        {"e2e4", 20}, {"d7d5", 43}, {"e4e5", NO_SQUARE}, {"f7f5", 45}, {"g1f3", NO_SQUARE},
        {"a7a6", NO_SQUARE}, {"a2a4", 16}, {"h7h5", 47}, {"f3g1", NO_SQUARE},
    };
    for (const auto& [move, ep] : steps) {
        play(move);
        EXPECT_EQ(ep_square, ep) << move;
    }
    frontends::new_game();
}

TEST(MakeMove, EnPassantCaptureAndRetract) {
    // White e5xd6 after Black's d7d5.
    frontends::new_game();
    play("e2e4 a7a6 e4e5 d7d5");
    ASSERT_EQ(ep_square, sq("d6"));
    SavedPosition before = save_position();
    MoveWord m = generated("e5d6");
    ASSERT_EQ(move_flags(m), MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
    ASSERT_EQ(apply_move(m), 1u);
    EXPECT_TRUE(is("d6", PAWN, WHITE));
    EXPECT_TRUE(empty("d5"));
    EXPECT_TRUE(empty("e5"));
    EXPECT_EQ(undo_stack[game_ply - 1].captured, EMPTY);
    EXPECT_EQ(fifty_clock, 0);
    EXPECT_EQ(hash_key, compute_hash());
    retract_move();
    EXPECT_TRUE(is("d5", PAWN, BLACK));
    EXPECT_TRUE(empty("d6"));
    EXPECT_TRUE(is("e5", PAWN, WHITE));
    EXPECT_TRUE(same(save_position(), before));

    // Black d4xe3 after White's e2e4.
    place("pd4 Pe2 Ke1 ke8", WHITE);
    play("e2e4");
    ASSERT_EQ(ep_square, sq("e3"));
    before = save_position();
    m = generated("d4e3");
    ASSERT_EQ(move_flags(m), MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
    ASSERT_EQ(apply_move(m), 1u);
    EXPECT_TRUE(is("e3", PAWN, BLACK));
    EXPECT_TRUE(empty("e4"));
    EXPECT_TRUE(empty("d4"));
    EXPECT_EQ(hash_key, compute_hash());
    retract_move();
    EXPECT_TRUE(is("e4", PAWN, WHITE));
    EXPECT_TRUE(empty("e3"));
    EXPECT_TRUE(is("d4", PAWN, BLACK));
    EXPECT_TRUE(same(save_position(), before));

    // An en-passant capture that exposes the own king on the rank is refused.
    place("Ka5 Pb5 pc7 rh5 ke8", BLACK);
    play("c7c5");
    before = save_position();
    EXPECT_EQ(apply_move(generated("b5c6")), 0u);
    EXPECT_TRUE(same(save_position(), before));
    frontends::new_game();
}

TEST(MakeMove, PromotionAndRetract) {
    struct Case {
        const char* pieces;
        int side;
        int rights;
        const char* move;
        const char* to;
        int kind;
        int captured;
        int rights_after;
    };
    const Case cases[] = {
        {"Pb7 ra8 nb8 Ke1 ke8", WHITE, 8, "b7a8n", "a8", KNIGHT, ROOK, 0},
        {"Pb7 ra8 nb8 Ke1 ke8", WHITE, 8, "b7a8q", "a8", QUEEN, ROOK, 0},
        {"Pe7 Ka1 kh8", WHITE, 0, "e7e8n", "e8", KNIGHT, EMPTY, 0},
        {"Pe7 Ka1 kh8", WHITE, 0, "e7e8r", "e8", ROOK, EMPTY, 0},
        {"pb2 Ra1 Ke1 ke8", BLACK, 2, "b2a1b", "a1", BISHOP, ROOK, 0},
        {"pg2 Nh1 Ke1 ke8", BLACK, 1, "g2h1q", "h1", QUEEN, KNIGHT, 0},
        {"pg2 Ke1 ke8", BLACK, 0, "g2g1n", "g1", KNIGHT, EMPTY, 0},
    };
    for (const Case& c : cases) {
        place(c.pieces, c.side, c.rights, 12);
        const SavedPosition before = save_position();
        const std::string from = std::string(c.move).substr(0, 2);
        const BoardCell victim = at(c.to);
        ASSERT_EQ(apply_move(generated(c.move)), 1u) << c.move;
        EXPECT_TRUE(is(c.to, c.kind, c.side)) << c.move;
        EXPECT_TRUE(empty(from.c_str())) << c.move;
        EXPECT_EQ(undo_stack[game_ply - 1].captured, c.captured) << c.move;
        EXPECT_EQ(castle_rights, c.rights_after) << c.move;
        EXPECT_EQ(fifty_clock, 0);
        EXPECT_EQ(hash_key, compute_hash());
        retract_move();
        EXPECT_TRUE(is(from.c_str(), PAWN, c.side)) << c.move;
        EXPECT_EQ(at(c.to).kind, victim.kind) << c.move;
        EXPECT_EQ(at(c.to).color, victim.color) << c.move;
        EXPECT_TRUE(same(save_position(), before)) << c.move;
    }
    frontends::new_game();
}

TEST(MakeMove, CastleRightsFollowHomeSquares) {
    struct Case {
        const char* pieces;
        int side;
        const char* move;
        int rights_after;
    };
    const char* home = "Ra1 Ke1 Rh1 ra8 ke8 rh8";
    const Case cases[] = {
        {home, WHITE, "h1h2", 14},   // the h1 rook leaves: CASTLE_WK
        {home, WHITE, "a1a2", 13},   // CASTLE_WQ
        {home, WHITE, "e1e2", 12},   // king: both white rights
        {home, WHITE, "e1g1", 12},
        {home, BLACK, "h8h7", 11},   // CASTLE_BK
        {home, BLACK, "a8a7", 7},    // CASTLE_BQ
        {home, BLACK, "e8d8", 3},    // king from e8: both black rights
        {home, WHITE, "a1a8", 5},    // leaves a1 and captures on a8
        {"Ke1 Bg2 ra8 ke8", WHITE, "g2a8", 7},   // a capture on a8: CASTLE_BQ
        {"Ke1 Rh1 ke8 bb7", BLACK, "b7h1", 14},  // a capture on h1: CASTLE_WK
        {"Ke1 Ng1 ke8", WHITE, "g1f3", 15},      // other squares keep every right
        {"Ke1 Pe2 ke8", WHITE, "e2e4", 15},
    };
    for (const Case& c : cases) {
        place(c.pieces, c.side, 15);
        const SavedPosition before = save_position();
        ASSERT_EQ(apply_move(generated(c.move)), 1u) << c.move;
        EXPECT_EQ(castle_rights, c.rights_after) << c.pieces << " " << c.move;
        retract_move();
        EXPECT_TRUE(same(save_position(), before)) << c.move;
    }
    frontends::new_game();
}

TEST(MakeMove, FiftyClock) {
    struct Case {
        const char* move;
        int after;
    };
    const Case cases[] = {
        {"b1c3", 11}, {"e1d1", 11}, {"a1a2", 11}, {"e1g1", 11},  // quiet piece moves and a castle
        {"e2e3", 0},  {"e2e4", 0},  {"e2d3", 0},                 // pawn moves, pawn capture
        {"b1d2", 11}, {"h1h8", 0},                               // a piece capture
    };
    for (const Case& c : cases) {
        place("Ra1 Nb1 Ke1 Rh1 Pe2 pd3 rh8 ke8", WHITE, 3, 10);
        const SavedPosition before = save_position();
        ASSERT_EQ(apply_move(generated(c.move)), 1u) << c.move;
        EXPECT_EQ(fifty_clock, c.after) << c.move;
        retract_move();
        EXPECT_EQ(fifty_clock, 10) << c.move;
        EXPECT_TRUE(same(save_position(), before)) << c.move;
    }
    frontends::new_game();
}

TEST(MakeMove, IllegalMoveLeavesNoTrace) {
    struct Case {
        const char* pieces;
        int side;
        const char* move;
    };
    const Case cases[] = {
        {"Ke1 Be2 re7 ke8", WHITE, "e2d3"},      // pinned bishop
        {"Ke1 Be2 re7 ke8", WHITE, "e2f1"},
        {"Ke1 rd7 ke8", WHITE, "e1d1"},          // king into a rook's file
        {"Ke1 pe3 ke8", WHITE, "e1d2"},          // into a pawn's attack
        {"Ke1 ke3", WHITE, "e1e2"},              // next to the other king
        {"Ke1 Nf2 ra1 ke8", WHITE, "f2d3"},      // check ignored
        {"Ke1 qh4 Pf2 ke8", WHITE, "f2f3"},      // pinned pawn's push
        {"Ke1 qh4 Pf2 ke8", WHITE, "f2f4"},
        {"Ke1 qb4 Qc3 ke8", WHITE, "c3d3"},      // pinned queen
        {"ke8 Re1 ne7 Ka1", BLACK, "e7c6"},
        {"Ke1 Rh1 ke8 rf8", WHITE, "e1g1"},      // castle through an attacked square
    };
    for (const Case& c : cases) {
        place(c.pieces, c.side, c.side == WHITE && std::string(c.move) == "e1g1" ? 1 : 0, 5);
        search_ply = 0;
        const MoveWord m = generated(c.move);
        ASSERT_NE(m, 0u) << c.move;
        const SavedPosition before = save_position();
        EXPECT_EQ(apply_move(m), 0u) << c.pieces << " " << c.move;
        EXPECT_TRUE(same(save_position(), before)) << c.move;
        EXPECT_EQ(try_move(m), 0u);
        EXPECT_TRUE(same(save_position(), before)) << c.move;
    }
    frontends::new_game();
}

TEST(MakeMove, TryMoveIsAPureTest) {
    frontends::new_game();
    play("e2e4 e7e5 g1f3");
    const SavedPosition before = save_position();
    EXPECT_EQ(try_move(generated("b8c6")), 1u);
    EXPECT_TRUE(same(save_position(), before));
    frontends::new_game();
}

// Whether the side to move could take en passant on a square it is not
// given: a pawn beside the pawn that passed it, the capture legal; asked
// without changing the position (its own en-passant square included).
TEST(MakeMove, CouldTakeEnPassantAsksWithoutChangingThePosition) {
    struct Case {
        const char* fen;
        const char* square;
        bool possible;
        const char* why;
    };
    const Case cases[] = {
        {"8/8/8/8/k2pP3/8/8/4K3 b - - 0 1", "e3", true, "d4xe3"},
        {"8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1", "e3", false, "d4xe3 leaves the king to the rook"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - - 0 1", "e3", false, "no pawn beside e4"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "d6", true, "e5xd6 for White"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "d6", true, "its own square as well"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "f6", false, "no pawn passed f6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frontends::new_game();
        ASSERT_EQ(set_up_fen_record(c.fen), FenRecord::SET_UP);
        const SavedPosition before = save_position();
        EXPECT_EQ(could_take_en_passant(square_from_text(c.square[0], c.square[1])), c.possible);
        EXPECT_TRUE(same(save_position(), before));
    }
    frontends::new_game();
}

TEST(Repetition, CountIsZeroBelowFourHalfMoves) {
    frontends::new_game();
    play("g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(fifty_clock, 4);
    EXPECT_EQ(repetition_count(), 1);
    fifty_clock = 3;
    EXPECT_EQ(repetition_count(), 0);
    fifty_clock = 0;
    EXPECT_EQ(repetition_count(), 0);
    frontends::new_game();
}

TEST(Repetition, KnightsOutAndBackThreeTimes) {
    frontends::new_game();
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    const int expected_count[13] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (int n = 1; n <= 12; ++n) {
        play(cycle[(n - 1) % 4]);
        EXPECT_EQ(repetition_count(), expected_count[n]) << "after move " << n;
        const SavedPosition before = save_position();
        EXPECT_EQ(check_game_over(), n < 12 ? GameEnd::NONE : GameEnd::REPETITION) << "after move " << n;
        EXPECT_TRUE(same(save_position(), before)) << "after move " << n;
    }
    frontends::new_game();
}

// Take-backs and the repetition scan stop at the set-up point.
TEST(HistoryFloor, RetractStopsAtTheSetUpPoint) {
    frontends::new_game();
    load_bench_position();
    SavedPosition setup = save_position();
    retract_move();
    EXPECT_TRUE(same(save_position(), setup)) << "after the benchmark set-up";
    play("g1h1");
    EXPECT_EQ(game_ply, 21);
    take_back_move();
    EXPECT_TRUE(same(save_position(), setup));
    retract_move();
    EXPECT_TRUE(same(save_position(), setup));

    ASSERT_EQ(notation::parse_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 30"), 1);
    setup = save_position();
    ASSERT_EQ(game_ply, 29);
    retract_move();
    EXPECT_TRUE(same(save_position(), setup)) << "after a FEN at move 30";
    play("e1e2 e8e7");
    retract_move();
    retract_move();
    take_back_move();
    EXPECT_TRUE(same(save_position(), setup));
    frontends::new_game();
}

TEST(HistoryFloor, RepetitionScanStopsAtTheSetUpPoint) {
    // Records below the set-up point hold whatever earlier play left; zero
    // move words (a1a1) would each count as a balance point.
    for (UndoEntry& r : undo_stack) r = UndoEntry{};

    frontends::new_game();
    load_bench_position();
    play("g1h1 g8h8 h1g1 h8g8");  // fifty_clock 4: the scan would reach index 19
    EXPECT_EQ(fifty_clock, 4);
    EXPECT_EQ(repetition_count(), 1);

    ASSERT_EQ(notation::parse_fen("4k1n1/8/8/8/8/8/8/4K1N1 w - - 37 30"), 1);
    ASSERT_EQ(fifty_clock, 37);
    EXPECT_EQ(repetition_count(), 0);
    EXPECT_EQ(check_game_over(), GameEnd::NONE);
    play("g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(repetition_count(), 1);
    play("g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(repetition_count(), 2);
    frontends::new_game();
}

// Random legal games from several positions, each taken back to the start:
// every step keeps the key and the cell rule, and the take-backs retrace the
// same positions exactly.
TEST(MakeRetract, RandomGamesRetraceExactly) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "4k3/1P4p1/8/8/8/8/1p4P1/4K3 b - - 3 40",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    };
    constexpr int GAMES = 12;
    constexpr int MAX_MOVES = 60;
    for (int f = 0; f < int(std::size(fens)); ++f) {
        for (int g = 0; g < GAMES; ++g) {
            ASSERT_EQ(notation::parse_fen(fens[f]), 1) << fens[f];
            std::mt19937 rng(unsigned(1000 * f + g));
            std::vector<SavedPosition> trail{save_position()};
            for (int n = 0; n < MAX_MOVES; ++n) {
                generate_moves();
                const int p = search_ply;
                std::vector<MoveWord> moves;
                for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) moves.push_back(move_stack[i].move);
                std::shuffle(moves.begin(), moves.end(), rng);
                bool made = false;
                for (MoveWord m : moves) {
                    if (apply_move(m)) {
                        made = true;
                        break;
                    }
                    ASSERT_TRUE(same(save_position(), trail.back())) << "refused move left a trace, " << fens[f];
                }
                if (!made) break;  // mate or stalemate
                ASSERT_EQ(hash_key, compute_hash()) << fens[f] << " game " << g << " move " << n;
                ASSERT_TRUE(position_is_consistent()) << fens[f] << " game " << g << " move " << n;
                ASSERT_EQ(side_in_check(opponent), 0) << "the mover's king is attacked, " << fens[f];
                trail.push_back(save_position());
            }
            for (size_t k = trail.size() - 1; k > 0; --k) {
                retract_move();
                ASSERT_TRUE(same(save_position(), trail[k - 1])) << fens[f] << " game " << g << " back to " << k - 1;
                ASSERT_TRUE(position_is_consistent());
            }
        }
    }
    frontends::new_game();
}

// apply_generated_move makes the moves of the search: for every generated
// move along random games (pins, checks, castling, en passant, promotions,
// boards with two kings of a side or none), the same answer and the same
// position as apply_move, and the same position back after the take-back;
// and key_after gives the key that the move makes.
TEST(MakeRetract, GeneratedMovesMakeWhatApplyMoveMakes) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/8/8/K2pP2q/8/8/8/7k w - d6 0 2",     // en passant would uncover the king
        "4k3/8/8/1b6/8/8/4N3/r3K3 w - - 0 1",   // double attack lines
        "3k4/8/8/8/8/8/4p3/3K4 w - - 0 1",      // the king next to a promotion square
        "4k3/8/8/8/8/8/8/R3K1KR w - - 0 1",     // two white kings
        "4k3/8/8/8/8/2q5/8/R6R w - - 0 1",      // no white king
    };
    test_support::GameDice dice{2718};
    for (const char* fen : fens) {
        for (int game = 0; game < 10; ++game) {
            ASSERT_EQ(notation::parse_fen(fen), 1) << fen;
            for (int ply = 0; ply < 50; ++ply) {
                generate_root_moves();
                const LegalityTest test = making_test();
                const SavedPosition before = save_position();
                std::vector<MoveWord> legal;
                for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
                    const MoveWord m = move_stack[i].move;
                    const std::string where = std::string(fen) + " game " + std::to_string(game) + " ply " +
                                              std::to_string(ply) + " " + notation::move_to_text(m);
                    const uint64_t hinted = key_after(m);
                    const bool made = apply_move(m);
                    const SavedPosition after = save_position();
                    // key_after is exact for every move but a castle or en passant.
                    if (made && !(move_flags(m) & (MOVE_CASTLE | MOVE_EN_PASSANT))) {
                        ASSERT_EQ(hinted, hash_key) << where;
                    }
                    if (made) retract_move();
                    ASSERT_TRUE(same(save_position(), before)) << where;
                    ASSERT_EQ(apply_generated_move(test, m), made) << where;
                    if (!made) {
                        ASSERT_TRUE(same(save_position(), before)) << where;
                        continue;
                    }
                    ASSERT_TRUE(same(save_position(), after)) << where;
                    ASSERT_EQ(hash_key, compute_hash()) << where;
                    ASSERT_TRUE(position_is_consistent()) << where;
                    retract_move();
                    ASSERT_TRUE(same(save_position(), before)) << where;
                    ASSERT_TRUE(position_is_consistent()) << where;
                    legal.push_back(m);
                }
                if (legal.empty()) break;
                ASSERT_TRUE(apply_move(legal[dice.next() % legal.size()]));
            }
        }
    }
    frontends::new_game();
}

// The console may edit the board between a move and its take-back. The
// take-back then works from the board as it stands: whatever kind stands on
// the destination goes back to the origin in the mover's colour (a piece of
// the other side there too), the origin is overwritten, what was taken
// comes back, and a square the move did not touch keeps its edit.
TEST(MakeRetract, TakeBackAfterAnEdit) {
    struct Case {
        const char* moves;
        const char* edits;
        const char* board;  // after the take-back
    };
    const Case cases[] = {
        {"e2e4", "", "rnbqkbnr/pppppppp/......../......../......../......../PPPPPPPP/RNBQKBNR"},
        {"e2e4", "Q@a6", "rnbqkbnr/pppppppp/Q......./......../......../......../PPPPPPPP/RNBQKBNR"},
        {"e2e4", "N@e4", "rnbqkbnr/pppppppp/......../......../......../......../PPPPNPPP/RNBQKBNR"},
        {"e2e4", "n@e4", "rnbqkbnr/pppppppp/......../......../......../......../PPPPNPPP/RNBQKBNR"},
        {"e2e4", "B@e2", "rnbqkbnr/pppppppp/......../......../......../......../PPPPPPPP/RNBQKBNR"},
        {"e2e4 d7d5 e4d5", "", "rnbqkbnr/ppp.pppp/......../...p..../....P.../......../PPPP.PPP/RNBQKBNR"},
        {"e2e4 d7d5 e4d5", "R@d5", "rnbqkbnr/ppp.pppp/......../...p..../....R.../......../PPPP.PPP/RNBQKBNR"},
        {"e2e4 d7d5 e4d5", "q@h3", "rnbqkbnr/ppp.pppp/......../...p..../....P.../.......q/PPPP.PPP/RNBQKBNR"},
        {"e2e4 d7d5 e4d5", "N@e4", "rnbqkbnr/ppp.pppp/......../...p..../....P.../......../PPPP.PPP/RNBQKBNR"},
        {"g1f3", "p@f3", "rnbqkbnr/pppppppp/......../......../......../......../PPPPPPPP/RNBQKBPR"},
    };
    for (const Case& c : cases) {
        frontends::new_game();
        play(c.moves);
        std::istringstream edits(c.edits);
        std::string w;
        while (edits >> w) ASSERT_TRUE(edit_square(w)) << w;
        take_back_move();
        EXPECT_EQ(board_text(), c.board) << c.moves << " / " << c.edits;
        EXPECT_TRUE(position_is_consistent()) << c.moves << " / " << c.edits;
    }
    frontends::new_game();
}

// The knights out and back, one half-move a call: every fourth half-move
// repeats the position.
void shuffle_knights(int& step) {
    static const char* const CYCLE[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    play(CYCLE[step++ % 4]);
}

TEST(LongGame, TheHistoryKeepsWhatTheRulesReadAndTheGameGoesOn) {
    frontends::new_game();
    play("e2e4 e7e5");
    int step = 0;
    while (game_has_room()) shuffle_knights(step);
    ASSERT_EQ(game_ply, GAME_PLY_LIMIT);
    const uint64_t key = hash_key;
    const int fifty = fifty_clock;
    ASSERT_GT(fifty, 100);
    ASSERT_GT(repetition_count(), 0);

    shorten_history(search::BOOK_PLY_LIMIT + 1);
    EXPECT_EQ(history_floor, search::BOOK_PLY_LIMIT + 1);
    EXPECT_EQ(game_ply, search::BOOK_PLY_LIMIT + 1 + 100) << "the 100 plies of the fifty-move rule";
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(fifty_clock, fifty);
    EXPECT_GT(repetition_count(), 0) << "repetitions within the kept plies still count";
    EXPECT_TRUE(position_is_consistent());
    // The game goes on, past the old limit, and its repetitions count.
    for (int i = 0; i < 4; ++i) shuffle_knights(step);
    EXPECT_GT(repetition_count(), 0);

    // Taking back walks the kept moves and stops at the new start, in the
    // position that stood there (the knights at home, an even number of
    // cycles back).
    for (int i = 0; i < 200; ++i) take_back_move();
    EXPECT_EQ(game_ply, history_floor);
    EXPECT_TRUE(position_is_consistent());

    // After a pawn move only the moves since it are kept.
    frontends::new_game();
    step = 0;
    while (game_has_room()) shuffle_knights(step);
    shorten_history(search::BOOK_PLY_LIMIT + 1);
    play("e2e4 e7e5 g1f3");
    EXPECT_EQ(fifty_clock, 1);
    shorten_history(search::BOOK_PLY_LIMIT + 1);
    EXPECT_EQ(game_ply, search::BOOK_PLY_LIMIT + 1 + 1);
    EXPECT_EQ(repetition_count(), 0);
    EXPECT_TRUE(position_is_consistent());
}

}  // namespace
