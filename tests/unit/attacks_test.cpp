// Ray tables and the three attack queries that walk them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/position.h"
#include "frontends/game.h"
#include "support.h"

using namespace core;
using test_support::sq;
using test_support::place;

namespace {

// A ray as text: its squares nearest first, "-" for each OFF_BOARD entry.
std::string ray_text(int kind, const char* from, int dir) {
    std::string out;
    for (int step = 0; step < 7; ++step) {
        const int t = ray_table[kind - KNIGHT][sq(from)][dir][step];
        if (!out.empty()) out += ' ';
        if (t == OFF_BOARD) {
            out += '-';
        } else {
            out += char('a' + t % 8);
            out += char('1' + t / 8);
        }
    }
    return out;
}

struct RayCase {
    int kind;
    const char* from;
    int dir;
    const char* squares;
};

const RayCase RAY_CASES[] = {
    {ROOK, "a1", 0, "b1 c1 d1 e1 f1 g1 h1"},
    {ROOK, "a1", 1, "- - - - - - -"},
    {ROOK, "a1", 2, "a2 a3 a4 a5 a6 a7 a8"},
    {ROOK, "a1", 3, "- - - - - - -"},
    {ROOK, "d4", 0, "e4 f4 g4 h4 - - -"},
    {ROOK, "d4", 1, "c4 b4 a4 - - - -"},
    {ROOK, "d4", 2, "d5 d6 d7 d8 - - -"},
    {ROOK, "d4", 3, "d3 d2 d1 - - - -"},
    {BISHOP, "d4", 0, "e5 f6 g7 h8 - - -"},
    {BISHOP, "d4", 1, "c5 b6 a7 - - - -"},
    {BISHOP, "d4", 2, "c3 b2 a1 - - - -"},
    {BISHOP, "d4", 3, "e3 f2 g1 - - - -"},
    {QUEEN, "d4", 0, "e4 f4 g4 h4 - - -"},
    {QUEEN, "d4", 1, "c4 b4 a4 - - - -"},
    {QUEEN, "d4", 2, "d5 d6 d7 d8 - - -"},
    {QUEEN, "d4", 3, "d3 d2 d1 - - - -"},
    {QUEEN, "d4", 4, "e5 f6 g7 h8 - - -"},
    {QUEEN, "d4", 5, "c5 b6 a7 - - - -"},
    {QUEEN, "d4", 6, "c3 b2 a1 - - - -"},
    {QUEEN, "d4", 7, "e3 f2 g1 - - - -"},
    {QUEEN, "h8", 6, "g7 f6 e5 d4 c3 b2 a1"},
    {KNIGHT, "d4", 0, "f5 - - - - - -"},
    {KNIGHT, "d4", 1, "f3 - - - - - -"},
    {KNIGHT, "d4", 2, "b5 - - - - - -"},
    {KNIGHT, "d4", 3, "b3 - - - - - -"},
    {KNIGHT, "d4", 4, "e6 - - - - - -"},
    {KNIGHT, "d4", 5, "c6 - - - - - -"},
    {KNIGHT, "d4", 6, "c2 - - - - - -"},
    {KNIGHT, "d4", 7, "e2 - - - - - -"},
    {KING, "d4", 0, "e4 - - - - - -"},
    {KING, "d4", 7, "e3 - - - - - -"},
};

TEST(RayTable, RaysFromNamedSquares) {
    for (const RayCase& c : RAY_CASES)
        EXPECT_EQ(ray_text(c.kind, c.from, c.dir), c.squares) << "kind " << c.kind << " from " << c.from << " dir " << c.dir;
}

// For the leapers on corner and edge squares: which directions hold a square.
struct LeaperCase {
    int kind;
    const char* from;
    const char* by_direction;  // eight entries, "-" where the move leaves the board
};

const LeaperCase LEAPER_CASES[] = {
    {KNIGHT, "a1", "c2 - - - b3 - - -"},
    {KNIGHT, "g1", "- - e2 - h3 f3 - -"},
    {KNIGHT, "h8", "- - - f7 - - g6 -"},
    {KING, "h8", "- g8 - h7 - - g7 -"},
    {KING, "a1", "b1 - a2 - b2 - - -"},
};

TEST(RayTable, LeapersAtTheEdges) {
    for (const LeaperCase& c : LEAPER_CASES) {
        std::string got;
        for (int d = 0; d < 8; ++d) {
            const std::string ray = ray_text(c.kind, c.from, d);
            EXPECT_EQ(ray.substr(ray.find(' ') + 1), "- - - - - -") << "steps beyond the first of a leaper, from " << c.from;
            if (!got.empty()) got += ' ';
            got += ray.substr(0, ray.find(' '));
        }
        EXPECT_EQ(got, c.by_direction) << "kind " << c.kind << " from " << c.from;
    }
}

// The number of (square, target) pairs each kind reaches on an empty board,
// and every ray padded with OFF_BOARD once it has left the board.
TEST(RayTable, WholeTableCountsAndPadding) {
    const int expected_targets[5] = {336, 560, 896, 1456, 420};  // N B R Q K
    for (int kind = KNIGHT; kind <= KING; ++kind) {
        int targets = 0;
        for (int s = 0; s < 64; ++s) {
            for (int d = 0; d < RAY_DIRECTIONS[kind]; ++d) {
                bool left = false;
                for (int step = 0; step < 7; ++step) {
                    const int t = ray_table[kind - KNIGHT][s][d][step];
                    if (t == OFF_BOARD) {
                        left = true;
                        continue;
                    }
                    ASSERT_FALSE(left) << "square after OFF_BOARD, kind " << kind << " sq " << s << " dir " << d;
                    ASSERT_TRUE(t >= 0 && t < 64);
                    ++targets;
                }
            }
        }
        EXPECT_EQ(targets, expected_targets[kind - KNIGHT]) << "kind " << kind;
    }
}

struct AttackCase {
    const char* pieces;  // empty: the initial position
    const char* square;
    int by;
    int expected;
};

const AttackCase ATTACK_CASES[] = {
    {"", "e3", WHITE, 1},  // pawns d2 and f2
    {"", "e4", WHITE, 0},
    {"", "f3", WHITE, 1},  // knight g1, pawns e2 g2
    {"", "d2", WHITE, 1},  // an own piece that another covers counts
    {"", "e6", BLACK, 1},
    {"", "e5", BLACK, 0},
    {"", "a3", BLACK, 0},
    // Pawns at the board edges: no wrap to the far file.
    {"Pa4", "b5", WHITE, 1},
    {"Pa4", "h4", WHITE, 0},
    {"Pa4", "a5", WHITE, 0},
    {"Ph4", "g5", WHITE, 1},
    {"Ph4", "a6", WHITE, 0},
    {"pa5", "b4", BLACK, 1},
    {"pa5", "h3", BLACK, 0},
    {"ph5", "g4", BLACK, 1},
    {"ph5", "a5", BLACK, 0},
    {"pe5", "e4", BLACK, 0},  // a push is no attack
    // Sliders stop at the first occupied square, of either colour.
    {"Ra1 pa4", "a4", WHITE, 1},
    {"Ra1 pa4", "a5", WHITE, 0},
    {"Ra1 Pa4", "a5", WHITE, 0},  // an own piece blocks as well
    {"Ra1 Na4", "a5", WHITE, 0},
    {"Bc1 Nd2", "e3", WHITE, 0},
    {"Bc1", "h6", WHITE, 1},
    // A pinned piece still attacks.
    {"Ke1 Ne2 re8", "d4", WHITE, 1},
    // Kings attack too; the attacker's colour decides, not the occupant's.
    {"Ke1 ke3", "e2", WHITE, 1},
    {"Ke1 ke3", "e2", BLACK, 1},
    {"Ke1", "e3", WHITE, 0},
};

TEST(SquareAttacked, Cases) {
    for (const AttackCase& c : ATTACK_CASES) {
        if (*c.pieces == '\0')
            frontends::new_game();
        else
            place(c.pieces);
        EXPECT_EQ(square_attacked(sq(c.square), c.by), c.expected) << "[" << c.pieces << "] " << c.square << " by " << c.by;
    }
    frontends::new_game();
}

struct CheckCase {
    const char* pieces;
    int color;
    int expected;
};

const CheckCase CHECK_CASES[] = {
    {"Re1 ke8", BLACK, 1},
    {"Re1 ke8 Pe5", BLACK, 0},
    {"Re1 ke8 pe5", BLACK, 0},
    {"Re1 ke8 Ne5", BLACK, 0},
    {"Ke1 re8", WHITE, 1},
    {"Ke1 re8", BLACK, 0},
    {"", WHITE, 0},               // empty board
    {"re8 Qe2", WHITE, 0},        // no White king
    {"ra1 ra2 Qe2", WHITE, 0},    // no White king, White pieces attacked
    {"Kd4 pe5", WHITE, 1},        // black pawn on e5 attacks d4
    {"Kd4 pd5", WHITE, 0},
    {"Kd4 pc5", WHITE, 1},
    {"Kd4 Pc5 pe5", WHITE, 1},
    {"Kh1 ng3", WHITE, 1},
    {"Kh1 kg2", WHITE, 1},
    {"Ka1 ba8", WHITE, 0},
    {"Ka1 bh8", WHITE, 1},
    {"Ka1 bh8 pd4", WHITE, 0},
};

TEST(SideInCheck, Cases) {
    for (const CheckCase& c : CHECK_CASES) {
        place(c.pieces);
        EXPECT_EQ(side_in_check(c.color), c.expected) << "[" << c.pieces << "] colour " << c.color;
    }
    frontends::new_game();
    EXPECT_EQ(side_in_check(WHITE), 0);
    EXPECT_EQ(side_in_check(BLACK), 0);
}

struct ReachCase {
    const char* pieces;
    const char* from;
    const char* to;
    int require_occupied;
    int expected;
};

const ReachCase REACH_CASES[] = {
    {"Pe4", "e4", "d5", 0, 1},
    {"Pe4 nd5", "e4", "d5", 0, 1},
    {"Pe4 Nd5", "e4", "d5", 0, 0},  // own piece
    {"Pe4", "e4", "f5", 0, 1},
    {"Pe4", "e4", "e5", 0, 0},      // straight pushes never count
    {"Pe2", "e2", "e4", 0, 0},
    {"Pe4", "e4", "d3", 0, 0},      // backwards
    {"Pa4", "a4", "h4", 0, 0},      // no wrap round the edge
    {"Pa4", "a4", "b5", 0, 1},
    {"pe5", "e5", "d4", 0, 1},
    {"pe5", "e5", "f6", 0, 0},
    {"Pe4", "e4", "d5", 1, 0},      // empty destination under require_occupied
    {"Pe4 rd5", "e4", "d5", 1, 1},
    {"Ra1", "a2", "a3", 0, 0},      // empty origin
    {"Ra1 pa4", "a1", "a4", 0, 1},
    {"Ra1 pa4", "a1", "a5", 0, 0},
    {"Ra1 Pa4", "a1", "a4", 0, 0},
    {"Ra1", "a1", "h8", 0, 0},
    {"Ng1", "g1", "f3", 0, 1},
    {"Ng1 Pe2", "g1", "e2", 0, 0},
    {"Ng1 Pf2", "g1", "f3", 0, 1},  // knights jump
    {"Bf1 Pe2", "f1", "c4", 0, 0},
    {"Bf1", "f1", "a6", 0, 1},
    {"Qd1", "d1", "h5", 0, 1},
    {"Qd1", "d1", "e3", 0, 0},
    {"Ke1", "e1", "e3", 0, 0},
    {"Ke1", "e1", "f2", 0, 1},
    {"Ke1 qd1", "e1", "d1", 0, 1},
};

TEST(PieceReaches, Cases) {
    for (const ReachCase& c : REACH_CASES) {
        place(c.pieces);
        EXPECT_EQ(piece_reaches(sq(c.from), sq(c.to), c.require_occupied), c.expected)
            << "[" << c.pieces << "] " << c.from << " to " << c.to << " require " << c.require_occupied;
    }
    frontends::new_game();
}

TEST(AttackQueries, ChangeNothing) {
    frontends::new_game();
    const auto before = board;
    const uint64_t key = hash_key;
    for (int s = 0; s < 64; ++s) {
        square_attacked(s, WHITE);
        square_attacked(s, BLACK);
        piece_reaches(s, 63 - s, 0);
    }
    side_in_check(WHITE);
    EXPECT_EQ(std::memcmp(&before, &board, sizeof board), 0);
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(compute_hash(), key);
}

}  // namespace

namespace {

// square_attacked by its definition: some piece of by_color whose own pawn
// diagonal or ray walk reaches the square.
int attacked_by_scan(int square, int by_color) {
    for (int i = 0; i < 64; ++i) {
        const BoardCell cell = board[i];
        if (cell.color != by_color) continue;
        if (cell.kind == PAWN) {
            const int f = file_of(i);
            if (by_color == WHITE && ((f > 0 && square == i + 7) || (f < 7 && square == i + 9))) return 1;
            if (by_color == BLACK && ((f > 0 && square == i - 9) || (f < 7 && square == i - 7))) return 1;
            continue;
        }
        for (int d = 0; d < RAY_DIRECTIONS[cell.kind]; ++d) {
            for (int step = 0; step < 7; ++step) {
                const int t = ray_square(cell.kind, i, d, step);
                if (t == square) return 1;
                if (t == OFF_BOARD || board[t].color != NO_COLOR) break;
            }
        }
    }
    return 0;
}

}  // namespace

TEST(SquareAttacked, AgreesWithTheAttackersOwnWalksOnRandomBoards) {
    // Crowded and sparse boards, pawns on every rank included.
    std::mt19937 rng(20261222);
    for (int round = 0; round < 400; ++round) {
        clear_board();
        const int pieces = 2 + int(rng() % 30);
        for (int n = 0; n < pieces; ++n) {
            const int sq = int(rng() % 64);
            put_cell(sq, {int8_t(PAWN + rng() % 6), int8_t(rng() % 2)});
        }
        for (int color : {WHITE, BLACK}) {
            const uint64_t all = attacked_squares(color);
            for (int sq = 0; sq < 64; ++sq) {
                ASSERT_EQ(square_attacked(sq, color), attacked_by_scan(sq, color))
                    << "round " << round << " square " << sq << " colour " << color;
                // The whole set at once says the same of every square.
                ASSERT_EQ((all >> sq & 1) != 0, attacked_by_scan(sq, color) != 0)
                    << "set, round " << round << " square " << sq << " colour " << color;
            }
        }
    }
    frontends::new_game();
}

// piece_reaches asks the square sets whether the piece's own ray walk would
// reach the square: on random boards, for every piece other than a pawn and
// every square, the same answer as the walk.
TEST(PieceReaches, AgreesWithThePiecesOwnWalkOnRandomBoards) {
    std::mt19937 rng(20261225);
    for (int round = 0; round < 300; ++round) {
        clear_board();
        const int pieces = 2 + int(rng() % 30);
        for (int n = 0; n < pieces; ++n)
            put_cell(int(rng() % 64), {int8_t(PAWN + rng() % 6), int8_t(rng() % 2)});
        for (int from = 0; from < 64; ++from) {
            const BoardCell cell = board[from];
            if (cell.kind == EMPTY || cell.kind == PAWN) continue;
            for (int to = 0; to < 64; ++to) {
                bool walk = false;
                for (int d = 0; d < RAY_DIRECTIONS[cell.kind] && !walk; ++d) {
                    for (int step = 0; step < 7; ++step) {
                        const int t = ray_square(cell.kind, from, d, step);
                        if (t == to) walk = true;
                        if (walk || t == OFF_BOARD || board[t].color != NO_COLOR) break;
                    }
                }
                const bool expected = walk && board[to].color != cell.color;
                ASSERT_EQ(piece_reaches(from, to, false), expected) << "round " << round << " " << from << "-" << to;
            }
        }
    }
    frontends::new_game();
}
