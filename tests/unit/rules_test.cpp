// core/rules.h: the rules the generator, perft, make and take-back and the
// set-up checks all read, checked against the ray tables and the board.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/attacks.h"
#include "core/rules.h"
#include "core/types.h"
#include "util/bits.h"

using namespace core;

namespace {

// The nearest square of every queen ray out of every square is the lowest
// square of the ray's set exactly when the ray runs towards higher squares.
TEST(Rules, RayDirectionMatchesTheRayTable) {
    int rays = 0;
    for (int d = 0; d < 8; ++d) {
        for (int sq = 0; sq < 64; ++sq) {
            const uint64_t ray = ray_squares[d][sq];
            if (ray == 0) continue;
            const int nearest = ray_table[QUEEN - KNIGHT][sq][d][0];
            ++rays;
            EXPECT_EQ(runs_towards_higher(d) ? util::lsb(ray) : util::msb(ray), nearest) << "direction " << d
                                                                                          << " square " << sq;
        }
    }
    EXPECT_EQ(rays, 4 * 56 + 4 * 49);  // a straight ray from 56 squares each, a diagonal from 49
}

// Each castle: its king and rook on their home squares of its colour, the
// king two files over towards the rook, the rook beside it on the other
// side, the squares between them to be empty and the two the king crosses
// and reaches to be safe; the keep mask drops exactly the rights whose
// pieces leave or are taken on a home square.
TEST(Rules, CastleRecordsAndTheRightsTheyKeep) {
    int all_rights = 0;
    for (const CastleRule& c : CASTLES) {
        const int home_rank = c.color == WHITE ? 0 : 7;
        EXPECT_EQ(c.king_from, square_of(4, home_rank));
        EXPECT_EQ(rank_of(c.rook_from), home_rank);
        const int side = file_of(c.rook_from) > file_of(c.king_from) ? 1 : -1;
        EXPECT_EQ(c.king_to, c.king_from + 2 * side);
        EXPECT_EQ(c.rook_to, c.king_to - side);
        uint64_t between = 0;
        for (int sq = c.king_from + side; sq != c.rook_from; sq += side) between |= uint64_t(1) << sq;
        EXPECT_EQ(c.must_be_empty, between);
        // Asked from the lower square up: f1 before g1, c1 before d1.
        const int crossed = c.king_from + side;
        EXPECT_EQ(c.must_be_safe[0], std::min(crossed, c.king_to));
        EXPECT_EQ(c.must_be_safe[1], std::max(crossed, c.king_to));
        EXPECT_EQ(castle_to(c.king_to), &c);
        EXPECT_EQ(CASTLE_KEEP_MASK[size_t(c.rook_from)] & c.right, 0);
        EXPECT_EQ(CASTLE_KEEP_MASK[size_t(c.king_from)] & c.right, 0);
        all_rights |= c.right;
    }
    EXPECT_EQ(all_rights, 15);
    EXPECT_EQ(castle_to(4), nullptr);
    EXPECT_EQ(castles_of(WHITE)[0].right, CASTLE_WK);
    EXPECT_EQ(castles_of(BLACK)[1].right, CASTLE_BQ);
    int untouched = 0;
    for (int sq = 0; sq < 64; ++sq) untouched += CASTLE_KEEP_MASK[size_t(sq)] == 15;
    EXPECT_EQ(untouched, 58);
}

TEST(Rules, PawnRanksByColour) {
    for (int sq = 0; sq < 64; ++sq) {
        EXPECT_EQ(promotes_on(WHITE, sq), rank_of(sq) == 7) << sq;
        EXPECT_EQ(promotes_on(BLACK, sq), rank_of(sq) == 0) << sq;
        EXPECT_EQ(bool(pawn_home_rank(WHITE) >> sq & 1), rank_of(sq) == 1) << sq;
        EXPECT_EQ(bool(pawn_home_rank(BLACK) >> sq & 1), rank_of(sq) == 6) << sq;
        EXPECT_EQ(bool(last_step_rank(WHITE) >> sq & 1), rank_of(sq) == 6) << sq;
        EXPECT_EQ(bool(last_step_rank(BLACK) >> sq & 1), rank_of(sq) == 1) << sq;
        // White takes en passant on the sixth rank, Black on the third.
        EXPECT_EQ(en_passant_trusted(WHITE, sq), rank_of(sq) == 5) << sq;
        EXPECT_EQ(en_passant_trusted(BLACK, sq), rank_of(sq) == 2) << sq;
    }
    EXPECT_FALSE(en_passant_trusted(WHITE, NO_SQUARE));
    EXPECT_FALSE(en_passant_trusted(BLACK, NO_SQUARE));
    EXPECT_FALSE(en_passant_trusted(BLACK, -8));
    // e2e4 passes e3; d7d5 passes d6; exd6 takes the pawn on d5.
    EXPECT_EQ(square_passed(WHITE, 28), 20);
    EXPECT_EQ(square_passed(BLACK, 35), 43);
    EXPECT_EQ(passed_pawn_square(WHITE, 43), 35);
    EXPECT_EQ(en_passant_left(WHITE, 43), 34);   // c5
    EXPECT_EQ(en_passant_right(WHITE, 43), 36);  // e5
    EXPECT_EQ(en_passant_left(BLACK, 20), 27);   // d4
    EXPECT_EQ(en_passant_right(BLACK, 20), 29);  // f4
}

// Out of check, only a king move, a move from a line to an attacker, a
// castle or en passant can uncover the king.
TEST(Rules, MovesThatCannotUncoverTheKing) {
    const uint64_t line = uint64_t(1) << 12;  // e2 on a line from the king
    EXPECT_TRUE(cannot_uncover_king(false, line, 11, KNIGHT, 0));
    EXPECT_TRUE(cannot_uncover_king(false, line, 11, QUEEN, MOVE_CAPTURE | MOVE_PROMOTION | MOVE_PAWN));
    EXPECT_FALSE(cannot_uncover_king(true, line, 11, KNIGHT, 0));
    EXPECT_FALSE(cannot_uncover_king(false, line, 12, KNIGHT, 0));
    EXPECT_FALSE(cannot_uncover_king(false, line, 11, KING, 0));
    EXPECT_FALSE(cannot_uncover_king(false, line, 11, PAWN, MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN));
    EXPECT_FALSE(cannot_uncover_king(false, line, 4, KING, MOVE_CASTLE));
}

}  // namespace
