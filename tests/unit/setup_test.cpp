// Positions from outside a game: which ones can be played, the castle
// rights a placement implies, and the copy that a refused one falls back on.
#include <gtest/gtest.h>

#include "core/makemove.h"
#include "notation/movetext.h"
#include "core/position.h"
#include "core/setup.h"
#include "support.h"

using namespace core;
using notation::find_coordinate_move;
using test_support::place;
using test_support::placement;

namespace {

TEST(Setup, PlayablePositions) {
    struct Case {
        const char* pieces;
        int side;
        bool playable;
    };
    const Case cases[] = {
        {"Ke1 ke8", WHITE, true},
        {"Ke1 ke8 Pa2 pa7", BLACK, true},
        {"Ke1 ke8 re2", WHITE, true},    // the side to move in check
        {"Ke1 ke8 Re2", WHITE, false},   // the side that has moved in check
        {"Ke1 ke8 re2", BLACK, false},
        {"Ke1 ke8 Nf6", WHITE, false},
        {"Ke1", WHITE, false},           // no black king
        {"ke8", BLACK, false},           // no white king
        {"", WHITE, false},              // the empty board
        {"Ke1 Kd3 ke8", WHITE, false},   // two white kings
        {"Ke1 ke8 kh8", BLACK, false},
        {"Ke1 ke8 Pa8", WHITE, false},   // pawns on the first or last rank
        {"Ke1 ke8 Ph1", WHITE, false},
        {"Ke1 ke8 pa1", BLACK, false},
        {"Ke1 ke8 ph8", BLACK, false},
        {"Ke1 ke8 Pa7 ph2", WHITE, true},
        {"Kd4 kd5", WHITE, false},       // kings side by side
    };
    for (const Case& c : cases) {
        place(c.pieces, c.side);
        EXPECT_EQ(position_is_playable(), c.playable) << c.pieces << (c.side == WHITE ? " w" : " b");
    }
}

TEST(Setup, CastleRightsFollowThePlacement) {
    struct Case {
        const char* pieces;
        int rights;
    };
    const Case cases[] = {
        {"Ke1 Ra1 Rh1 ke8 ra8 rh8", 15},
        {"Ke1 Rh1 ke8 ra8", CASTLE_WK | CASTLE_BQ},
        {"Ke1 Ra1 ke8 rh8", CASTLE_WQ | CASTLE_BK},
        {"Kf1 Ra1 Rh1 kd8 ra8 rh8", 0},  // kings off their squares
        {"Ke1 Rg1 Rb1 ke8 rg8 rb8", 0},  // rooks off theirs
        {"Ke1 ra1 rh1 ke8 Ra8 Rh8", 0},  // rooks of the other colour
        {"Ke1 Qa1 Bh1 ke8 qa8 nh8", 0},
        {"ke1 Ke8 Ra1 rh8", 0},          // kings of the other colour
    };
    for (const Case& c : cases) {
        place(c.pieces);
        EXPECT_EQ(castle_rights_from_placement(), c.rights) << c.pieces;
    }
}

TEST(Setup, RestoreBringsBackEveryField) {
    // A game with an en-passant square, moved rights and a fifty count.
    reset_position();
    for (const char* m : {"e2e4", "c7c5", "e4e5", "d7d5", "e1e2", "b8c6"}) {
        ASSERT_EQ(apply_move(find_coordinate_move(m)), 1u) << m;
        search_ply = 0;
    }
    history_floor = 2;
    const SavedPosition saved = save_position();
    const std::string board_before = placement();

    place("Ke1 ke8", BLACK, 15, NO_SQUARE, 40);
    game_ply = 0;
    history_floor = 0;
    restore_position(saved);

    EXPECT_EQ(placement(), board_before);
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(opponent, BLACK);
    EXPECT_EQ(castle_rights, CASTLE_BK | CASTLE_BQ);
    EXPECT_EQ(ep_square, NO_SQUARE);
    EXPECT_EQ(fifty_clock, 2);
    EXPECT_EQ(hash_key, compute_hash());
    EXPECT_EQ(game_ply, 6);
    EXPECT_EQ(history_floor, 2);
    // The moves behind it are still there to take back, down to the floor.
    for (int i = 0; i < 6; ++i) retract_move();
    EXPECT_EQ(game_ply, 2);
}

}  // namespace
