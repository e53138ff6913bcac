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
    EXPECT_EQ(en_passant_takers(WHITE, 43), square_set({34, 36}));  // d6: c5, e5
    EXPECT_EQ(en_passant_takers(BLACK, 20), square_set({27, 29}));  // e3: d4, f4
    EXPECT_EQ(en_passant_takers(WHITE, 40), square_set({33}));      // a6: b5 only
    EXPECT_EQ(en_passant_takers(BLACK, 23), square_set({30}));      // h3: g4 only
}

// The pawn's moves as sets, square by square against the board's files and
// ranks: a push one rank ahead, a capture one file beside it, none off the
// board; the sets of pawns that reach a target are the same moves read
// backwards, and en passant's takers are the pawns whose capture lands on
// the square passed.
TEST(Rules, PawnMovesAsSets) {
    auto square_at = [](int file, int rank) {
        return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? square_set({square_of(file, rank)}) : 0;
    };
    for (int color : {WHITE, BLACK}) {
        const int ahead = color == WHITE ? 1 : -1;
        uint64_t all_pushes = 0;
        for (int sq = 0; sq < 64; ++sq) {
            const uint64_t pawn = square_set({sq});
            const int f = file_of(sq), r = rank_of(sq);
            EXPECT_EQ(pawn_pushes(color, pawn), square_at(f, r + ahead)) << color << " " << sq;
            all_pushes |= pawn_pushes(color, pawn);
            EXPECT_EQ(pawn_captures(color, TOWARDS_A_FILE, pawn), square_at(f - 1, r + ahead)) << color << " " << sq;
            EXPECT_EQ(pawn_captures(color, TOWARDS_H_FILE, pawn), square_at(f + 1, r + ahead)) << color << " " << sq;
            EXPECT_EQ(pawn_capture_squares(color, pawn), square_at(f - 1, r + ahead) | square_at(f + 1, r + ahead));
            for (int side : PAWN_SIDES) {
                EXPECT_EQ(pawn_capture_on_board(side, sq) && pawn_pushes(color, pawn) != 0,
                          pawn_captures(color, side, pawn) != 0)
                    << sq;
                if (pawn_capture_on_board(side, sq) && on_board(sq + pawn_capture_step(color, side))) {
                    EXPECT_EQ(pawn_captures(color, side, pawn), square_set({sq + pawn_capture_step(color, side)}));
                }
                for (int target = 0; target < 64; ++target) {
                    const bool lands = (pawn_captures(color, side, pawn) >> target & 1) != 0;
                    EXPECT_EQ(pawns_capturing_onto(color, side, ~uint64_t(0), square_set({target})) >> sq & 1, lands);
                }
            }
            EXPECT_EQ(pawns_pushing_onto(color, ~uint64_t(0), pawn_pushes(color, pawn)) & pawn,
                      pawn_pushes(color, pawn) ? pawn : 0);
            if (en_passant_trusted(color, sq)) {
                const int passed = passed_pawn_square(color, sq);
                EXPECT_EQ(en_passant_takers(color, sq), square_at(file_of(passed) - 1, rank_of(passed)) |
                                                            square_at(file_of(passed) + 1, rank_of(passed)));
            }
        }
        EXPECT_EQ(all_pushes, ~(color == WHITE ? RANK_1 : RANK_8));
    }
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
