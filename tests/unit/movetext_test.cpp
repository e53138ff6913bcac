// Coordinate move text: printing, recognising, looking up. The console's
// listing of the moves is in diagnostics_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/movetext.h"
#include "support.h"

using namespace core;
using namespace notation;
using test_support::place;
using test_support::sq;

namespace {

// Checks coordinate move text in both directions: packed move words are printed, strings are
// screened by shape, then strings are looked up among generated moves and, in the last test, among
// legal ones. The lookups work on the global board, move stack and ply counters, so a position is
// set up before each of them.
TEST(MoveToText, Words) {
    struct Case {
        MoveWord move;
        const char* text;
    };
    // Castles print as the king's own step, captures and double pushes leave no mark, and the
    // promotion letter is lower case for both sides.
    const Case cases[] = {
        {make_move_word(sq("e2"), sq("e4"), 0, MOVE_PAWN | MOVE_DOUBLE_PUSH), "e2e4"},
        {make_move_word(sq("e1"), sq("g1"), 0, MOVE_CASTLE), "e1g1"},
        {make_move_word(sq("e8"), sq("c8"), 0, MOVE_CASTLE), "e8c8"},
        {make_move_word(sq("e7"), sq("e8"), KNIGHT, MOVE_PAWN | MOVE_PROMOTION), "e7e8n"},
        {make_move_word(sq("a7"), sq("b8"), QUEEN, MOVE_PAWN | MOVE_PROMOTION | MOVE_CAPTURE), "a7b8q"},
        {make_move_word(sq("h2"), sq("h1"), ROOK, MOVE_PAWN | MOVE_PROMOTION), "h2h1r"},
        {make_move_word(sq("b2"), sq("a1"), BISHOP, MOVE_PAWN | MOVE_PROMOTION | MOVE_CAPTURE), "b2a1b"},
        {make_move_word(sq("a1"), sq("h8"), 0, MOVE_CAPTURE), "a1h8"},
        {make_move_word(sq("h8"), sq("a1"), 0, 0), "h8a1"},
        // The promotion byte is read only under MOVE_PROMOTION.
        {make_move_word(sq("d7"), sq("d8"), QUEEN, MOVE_PAWN), "d7d8"},
    };
    for (const Case& c : cases) EXPECT_STREQ(move_to_text(c.move), c.text);
    // Upper bytes play no part.
    EXPECT_STREQ(move_to_text(make_move_word(sq("g1"), sq("f3"), 0, 0) | (MoveWord(0xABCD) << 32)), "g1f3");
}

TEST(LooksLikeCoordinate, Cases) {
    struct Case {
        const char* text;
        int expected;
    };
    // Only the shape counts: "ab12" and "1a2b" pass though they name no squares, so a 1 does not
    // promise a move that exists.
    const Case cases[] = {
        {"e2e4", 1}, {"e7e8r", 1}, {"e7e8q", 1}, {"a1h8", 1}, {"h7h8n", 1},
        {"Nf3", 0},  {"exd5", 0},  {"O-O", 0},   {"e8=Q", 0}, {"e4", 0},
        {"e7e8N", 0}, {"e7e8=q", 0}, {"Ke1", 0},  {"e2e44", 0}, {"e2-e4", 1},
        {"e2", 0},   {"", 0},      {"x1x2", 0},  {"ab12", 1},  {"1a2b", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(looks_like_coordinate(c.text), c.expected) << '"' << c.text << '"';
}

TEST(MatchCoordinateMove, InitialPosition) {
    frontends::new_game();
    // A stale non-zero ply, so that the check after the call proves the lookup resets it.
    search_ply = 5;
    const int i = match_coordinate_move("e2e4");
    EXPECT_EQ(search_ply, 0);
    ASSERT_NE(i, NOT_FOUND);
    EXPECT_EQ(move_stack[i].move, make_move_word(sq("e2"), sq("e4"), 0, MOVE_PAWN | MOVE_DOUBLE_PUSH));
    // These indices pin the generator's order: emitting the same moves in another order fails
    // here.
    EXPECT_EQ(i, 9);  // tenth in generation order
    EXPECT_EQ(match_coordinate_move("e2e5"), NOT_FOUND);
    EXPECT_EQ(match_coordinate_move("e7e5"), NOT_FOUND);  // Black's move with White to move
    EXPECT_EQ(match_coordinate_move("g1f3"), 19);
    // f1 and g1 are still occupied, so a match alone does not mean the move can be played.
    EXPECT_EQ(match_coordinate_move("e1g1"), 20);  // a castle the generator emits on the rights
    EXPECT_EQ(match_coordinate_move("e2"), NOT_FOUND);
    EXPECT_EQ(match_coordinate_move(""), NOT_FOUND);
}

TEST(MatchCoordinateMove, PromotionChoice) {
    struct Case {
        const char* text;
        int kind;
    };
    // Only a lower-case n, b or r in fifth place picks a lesser piece; a missing, upper-case or
    // unknown letter gives the queen, and a sixth character is ignored.
    const Case cases[] = {
        {"e7e8", QUEEN},  {"e7e8q", QUEEN},  {"e7e8x", QUEEN}, {"e7e8N", QUEEN}, {"e7e8B", QUEEN},
        {"e7e8Q", QUEEN}, {"e7e8n", KNIGHT}, {"e7e8b", BISHOP}, {"e7e8r", ROOK}, {"e7e8k", QUEEN},
        {"e7e8nq", KNIGHT},
    };
    for (int side : {WHITE, BLACK}) {
        for (const Case& c : cases) {
            std::string text = c.text;
            if (side == BLACK) {
                place("pe2 Ka8 kh8", BLACK);
                // Mirrors the ranks for Black: "e7e8n" becomes "e2e1n".
                text[1] = '2';
                text[3] = '1';
            } else {
                place("Pe7 Ka1 kh1", WHITE);
            }
            const int i = match_coordinate_move(text);
            ASSERT_NE(i, NOT_FOUND) << text;
            const MoveWord m = move_stack[i].move;
            // The kings stand in corners, off the promotion square and its neighbours, so no
            // capture flag can appear.
            EXPECT_EQ(move_flags(m), MOVE_PAWN | MOVE_PROMOTION) << text;
            EXPECT_EQ(move_promotion(m), c.kind) << text;
        }
    }
    // The board outlives the test, so the initial position is put back.
    frontends::new_game();
}

TEST(FindCoordinateMove, LegalOnlyAndChangesNothing) {
    // The bishop on e2 is pinned by the rook on e8.
    place("Ke1 Be2 Nb1 re8 kh8", WHITE);
    struct Case {
        const char* text;
        bool found;
    };
    // Bishop moves off the e-file expose the king and are refused; the knight may move because the
    // bishop keeps blocking, and the king may step off the file.
    const Case cases[] = {
        {"e2d3", false}, {"e2f1", false}, {"b1c3", true}, {"e1d1", true},
        {"e1e2", false},  // own piece: not even generated
        {"e1f2", true},  {"b1d3", false}, {"zz99", false},
    };
    for (const Case& c : cases) {
        // A copy, not a reference, or the comparison below would test the board against itself.
        const auto cells = board;
        const uint64_t key = hash_key;
        const int ply = game_ply;
        const MoveWord m = find_coordinate_move(c.text);
        if (c.found) {
            ASSERT_NE(m, 0u) << c.text;
            EXPECT_STREQ(move_to_text(m), c.text);
        } else {
            // Zero is free to mean "no move": the two lowest bytes hold the from and to squares,
            // which differ in a real move.
            EXPECT_EQ(m, 0u) << c.text;
        }
        // Checked for refused texts too, since a lookup that fails must also leave the position as
        // it was.
        EXPECT_EQ(std::memcmp(cells.data(), board.data(), sizeof cells), 0) << c.text;
        EXPECT_EQ(hash_key, key) << c.text;
        EXPECT_EQ(game_ply, ply) << c.text;
        EXPECT_EQ(search_ply, 0) << c.text;
    }
    frontends::new_game();
}

}  // namespace
