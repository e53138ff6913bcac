// Move generation: the exact emission order, flags and ordering scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/search.h"
#include "support.h"
#include "util/cpu.h"

using namespace core;
using test_support::sq;
using test_support::place;

namespace {

std::string square_text(int s) { return {char('a' + s % 8), char('1' + s / 8)}; }

// One entry as "e2e4/24:0" (move, flags, order score), a promotion with its
// kind letter: "b7a8n/49:1000002".
std::string entry_text(const MoveEntry& e) {
    const MoveWord m = e.move;
    std::string out = square_text(move_from(m)) + square_text(move_to(m));
    if (move_flags(m) & MOVE_PROMOTION) out += "?pnbrqk"[move_promotion(m)];
    return out + "/" + std::to_string(move_flags(m)) + ":" + std::to_string(e.order_score);
}

std::string list_text(int ply) {
    std::string out;
    for (int i = ply_list_start[ply]; i < ply_list_end[ply]; ++i) {
        if (!out.empty()) out += ' ';
        out += entry_text(move_stack[i]);
    }
    return out;
}

std::string generated(bool captures_only = false) {
    search_ply = 0;
    if (captures_only)
        generate_captures();
    else
        generate_moves();
    return list_text(0);
}

TEST(GenerateMoves, InitialPositionTwentyTwoEntries) {
    frontends::new_game();
    std::memset(search::history_scores, 0, sizeof search::history_scores);
    EXPECT_EQ(generated(),
              "a2a3/16:0 a2a4/24:0 b2b3/16:0 b2b4/24:0 c2c3/16:0 c2c4/24:0 d2d3/16:0 d2d4/24:0 "
              "e2e3/16:0 e2e4/24:0 f2f3/16:0 f2f4/24:0 g2g3/16:0 g2g4/24:0 h2h3/16:0 h2h4/24:0 "
              "b1c3/0:0 b1a3/0:0 g1h3/0:0 g1f3/0:0 e1g1/2:0 e1c1/2:0");
    EXPECT_EQ(ply_list_start[0], 0);
    EXPECT_EQ(ply_list_end[0], 22);
    EXPECT_EQ(ply_list_start[1], 22);
}

struct ListCase {
    const char* name;
    const char* pieces;
    int side;
    int rights;
    const char* ep;  // "-" for none
    bool captures_only;
    const char* expected;
};

const ListCase LIST_CASES[] = {
    {"capture-promotion; the blocked push is not emitted", "Pb7 ra8 nb8 Ke1 ke8", WHITE, 0, "-", false,
     "b7a8n/49:1000002 b7a8b/49:1000003 b7a8r/49:1000004 b7a8q/49:1000005 "
     "e1f1/0:0 e1d1/0:0 e1e2/0:0 e1f2/0:0 e1d2/0:0"},
    {"push-promotion", "Pe7 Ka1 kh8", WHITE, 0, "-", false,
     "e7e8n/48:1000002 e7e8b/48:1000003 e7e8r/48:1000004 e7e8q/48:1000005 a1b1/0:0 a1a2/0:0 a1b2/0:0"},
    {"black promotions, push and both captures", "pd2 Nc1 Re1 kh8 Ka8", BLACK, 0, "-", false,
     "d2c1n/49:1000002 d2c1b/49:1000003 d2c1r/49:1000004 d2c1q/49:1000005 "
     "d2e1n/49:1000002 d2e1b/49:1000003 d2e1r/49:1000004 d2e1q/49:1000005 "
     "d2d1n/48:1000002 d2d1b/48:1000003 d2d1r/48:1000004 d2d1q/48:1000005 "
     "h8g8/0:0 h8h7/0:0 h8g7/0:0"},
    {"white en passant, both sides of e6", "Pd5 Pf5 pe5 Kh1", WHITE, 0, "e6", false,
     "d5d6/16:0 f5f6/16:0 d5e6/21:99999 f5e6/21:99999 h1g1/0:0 h1h2/0:0 h1g2/0:0"},
    {"black en passant, both sides of e3", "pd4 pf4 Pe4 ka8", BLACK, 0, "e3", false,
     "d4d3/16:0 f4f3/16:0 d4e3/21:99999 f4e3/21:99999 a8b8/0:0 a8a7/0:0 a8b7/0:0"},
    {"en passant on the a- and h-files does not wrap", "Ph4 Pb5 pa5 Pg5 ph5", WHITE, 0, "a6", false,
     "b5b6/16:0 g5g6/16:0 b5a6/21:99999"},
    {"black pawn c7: captures, push, double push", "pc7 Pb6 Pd6", BLACK, 0, "-", false,
     "c7b6/17:100009 c7d6/17:100009 c7c6/16:0 c7c5/24:0"},
    {"double push blocked on the fourth rank, push blocked", "Pe2 pe4 Pd2 nd3", WHITE, 0, "-", false,
     "e2d3/17:100019 e2e3/16:0"},
    {"pawn captures the king and a queen", "Pe4 kd5 qf5", WHITE, 0, "-", false,
     "e4d5/17:100059 e4f5/17:100049 e4e5/16:0"},
    {"queen d4 with captures of rook, pawn and knight", "Qd4 Ke1 rb4 pd5 nf6", WHITE, 0, "-", false,
     "e1f1/0:0 e1d1/0:0 e1e2/0:0 e1f2/0:0 e1d2/0:0 "
     "d4e4/0:0 d4f4/0:0 d4g4/0:0 d4h4/0:0 d4c4/0:0 d4b4/1:100035 d4d5/1:100005 d4d3/0:0 d4d2/0:0 d4d1/0:0 "
     "d4e5/0:0 d4f6/1:100015 d4c5/0:0 d4b6/0:0 d4a7/0:0 d4c3/0:0 d4b2/0:0 d4a1/0:0 d4e3/0:0 d4f2/0:0 d4g1/0:0"},
    {"black rooks and both black castles", "ra8 rh8 ke8 Ke1", BLACK, 12, "-", false,
     "a8b8/0:0 a8c8/0:0 a8d8/0:0 a8a7/0:0 a8a6/0:0 a8a5/0:0 a8a4/0:0 a8a3/0:0 a8a2/0:0 a8a1/0:0 "
     "e8f8/0:0 e8d8/0:0 e8e7/0:0 e8d7/0:0 e8f7/0:0 "
     "h8g8/0:0 h8f8/0:0 h8h7/0:0 h8h6/0:0 h8h5/0:0 h8h4/0:0 h8h3/0:0 h8h2/0:0 h8h1/0:0 "
     "e8g8/2:0 e8c8/2:0"},
    {"castles on the rights alone, with nothing on the squares", "Kd4", WHITE, 15, "-", false,
     "d4e4/0:0 d4c4/0:0 d4d5/0:0 d4d3/0:0 d4e5/0:0 d4c5/0:0 d4c3/0:0 d4e3/0:0 e1g1/2:0 e1c1/2:0"},
    {"queen-side right only", "ke8", BLACK, 8, "-", false, "e8f8/0:0 e8d8/0:0 e8e7/0:0 e8d7/0:0 e8f7/0:0 e8c8/2:0"},
    {"knight in the corner", "Na1 pb3 Pc2", WHITE, 0, "-", false,
     "c2b3/17:100009 c2c3/16:0 c2c4/24:0 a1b3/1:100008"},
    {"captures: promotion captures first, then rooks", "Ra1 Rh1 Pb7 ra8 rh8 ke8", WHITE, 0, "-", true,
     "b7a8n/49:1000002 b7a8b/49:1000003 b7a8r/49:1000004 b7a8q/49:1000005 a1a8/1:100036 h1h8/1:100036"},
    {"captures: no push-promotion", "Pe7 Ka1 kh8", WHITE, 0, "-", true, ""},
    {"captures: pawn, piece, then en passant", "Pe5 pd5 Pg2 nh3 Bf5 Ke1", WHITE, 15, "d6", true,
     "g2h3/17:100019 f5h3/1:100017 e5d6/21:99999"},
    {"captures: no castles, no quiet moves", "Ke1 Rh1 Ra1", WHITE, 15, "-", true, ""},
    // A pawn on its own last rank (an edit or FEN text) gets no moves.
    {"white pawn on rank 8", "Pe8 Pa8 Ph8 rd8 kb1", WHITE, 0, "-", false, ""},
    {"black pawn on rank 1", "pe1 pa1 ph1 Rd1 Kb8", BLACK, 0, "-", false, ""},
    {"white pawn on rank 8, captures", "Pe8 Pa8 Ph8 rd8 rf8", WHITE, 0, "-", true, ""},
    {"black pawn on rank 1, captures", "pe1 pa1 ph1 Rd1 Rf1", BLACK, 0, "-", true, ""},
    // A white pawn on its first rank still pushes one square (two only from rank 2).
    {"white pawn on rank 1", "Pe1", WHITE, 0, "-", false, "e1e2/16:0"},
    // en passant is generated only from the rank a double push leaves it on.
    {"ep square on rank 3 with White to move", "Pd2 Pf2 pe3", WHITE, 0, "e3", false,
     "d2e3/17:100009 d2d3/16:0 d2d4/24:0 f2e3/17:100009 f2f3/16:0 f2f4/24:0"},
    {"ep square on rank 5 with White to move", "Pd4 Pf4 pe4", WHITE, 0, "e5", false, "d4d5/16:0 f4f5/16:0"},
    {"ep square on rank 6 with Black to move", "pd7 pf7", BLACK, 0, "e6", false,
     "d7d6/16:0 d7d5/24:0 f7f6/16:0 f7f5/24:0"},
    {"ep square a1 with White to move", "Pb2", WHITE, 0, "a1", false, "b2b3/16:0 b2b4/24:0"},
    {"ep square h1 with White to move", "Pg2", WHITE, 0, "h1", false, "g2g3/16:0 g2g4/24:0"},
    {"ep square a8 with Black to move", "pb7", BLACK, 0, "a8", false, "b7b6/16:0 b7b5/24:0"},
    {"ep square h8 with Black to move", "pg7", BLACK, 0, "h8", false, "g7g6/16:0 g7g5/24:0"},
    {"ep square h8 with White to move, captures", "Pg7", WHITE, 0, "h8", true, ""},
    {"ep square a1 with Black to move, captures", "pb2", BLACK, 0, "a1", true, ""},
};

TEST(GenerateMoves, ListsInExactOrder) {
    for (const ListCase& c : LIST_CASES) {
        place(c.pieces, c.side, c.rights, c.ep[0] == '-' ? NO_SQUARE : sq(c.ep));
        EXPECT_EQ(generated(c.captures_only), c.expected) << c.name;
        for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
            const MoveWord m = move_stack[i].move;
            EXPECT_TRUE(on_board(move_from(m)) && on_board(move_to(m))) << c.name << ": entry " << i;
            EXPECT_EQ(m >> 32, 0u) << c.name;
            if (!(move_flags(m) & MOVE_PROMOTION)) {
                EXPECT_EQ(move_promotion(m), 0) << c.name;
            }
        }
    }
    frontends::new_game();
}

TEST(GenerateMoves, HistoryScoresOrderQuietMovesOnly) {
    place("Qd4 Ke1 rb4 pd5 nf6", WHITE);
    search::history_scores[sq("d4")][sq("e4")] = 7;
    search::history_scores[sq("d4")][sq("d5")] = 50;  // a capture: ignored
    search::history_scores[sq("e1")][sq("d2")] = -3;
    generated();
    const std::string list = list_text(0);
    EXPECT_NE(list.find("d4e4/0:7 "), std::string::npos) << list;
    EXPECT_NE(list.find("d4d5/1:100005 "), std::string::npos) << list;
    EXPECT_NE(list.find("e1d2/0:-3 "), std::string::npos) << list;
    EXPECT_NE(list.find("d4f4/0:0 "), std::string::npos) << list;
    // Promotions keep their fixed scores whatever the history says.
    place("Pe7", WHITE);
    search::history_scores[sq("e7")][sq("e8")] = 99;
    EXPECT_EQ(generated(), "e7e8n/48:1000002 e7e8b/48:1000003 e7e8r/48:1000004 e7e8q/48:1000005");
    std::memset(search::history_scores, 0, sizeof search::history_scores);
    frontends::new_game();
}

TEST(GenerateMoves, DeeperPlyListsLieBehindTheirStart) {
    frontends::new_game();
    std::memset(search::history_scores, 0, sizeof search::history_scores);
    const std::string at_root = generated();
    ply_list_start[3] = 100;
    search_ply = 3;
    generate_moves();
    EXPECT_EQ(ply_list_start[3], 100);
    EXPECT_EQ(ply_list_end[3], 122);
    EXPECT_EQ(ply_list_start[4], 122);
    EXPECT_EQ(list_text(3), at_root);
    // Same move, same 64-bit word, at whatever index it is generated.
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(move_stack[100 + i].move, move_stack[i].move) << i;
        EXPECT_EQ(move_stack[100 + i].order_score, move_stack[i].order_score) << i;
    }
    search_ply = 0;
    frontends::new_game();
}

TEST(GenerateMoves, RegenerationGivesIdenticalLists) {
    // Kiwipete: castles both ways, captures, pins and checks to come.
    place("ra8 ke8 rh8 pa7 pc7 pd7 qe7 pf7 bg7 ba6 nb6 pe6 nf6 pg6 Pd5 Ne5 pb4 Pe4 Nc3 Qf3 ph3 "
          "Pa2 Pb2 Pc2 Bd2 Be2 Pf2 Pg2 Ph2 Ra1 Ke1 Rh1",
          WHITE, 15);
    const std::string first = generated();
    const int end = ply_list_end[0];
    std::vector<MoveEntry> copy(move_stack.begin(), move_stack.begin() + end);
    // A deeper list in between must not disturb the root list.
    search_ply = 1;
    generate_moves();
    EXPECT_EQ(ply_list_start[1], end);
    const std::string second = generated();
    EXPECT_EQ(second, first);
    ASSERT_EQ(ply_list_end[0], end);
    for (int i = 0; i < end; ++i) {
        EXPECT_EQ(move_stack[i].move, copy[i].move) << i;
        EXPECT_EQ(move_stack[i].order_score, copy[i].order_score) << i;
    }
    EXPECT_EQ(end, 48);
    frontends::new_game();
}

// generated_move_of finds, without listing the moves, the entry that
// match_coordinate_move finds in the root list, for every pair of squares
// (and each promotion letter where a pawn could promote), along random
// games from positions with castles, en passant and promotions and from
// edited boards: castle rights without the king or rook, an en-passant
// square beside the wrong pawn, pawns on their first or last rank, a rook
// on e1 with the rights still set.
TEST(GeneratedMove, SameEntryAsTheRootListLookup) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/8/8/K2pP2q/8/8/8/7k w - d6 0 2",
        "1r2k3/P7/8/8/8/8/7p/K5R1 w - - 0 1",
        "P3k3/8/8/8/8/8/8/p3K2p w - - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 1",
        "4k3/8/8/8/8/8/8/4R2K w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1",
    };
    const char letters[] = {'\0', 'n', 'b', 'r', 'q', 'x'};
    test_support::GameDice dice{777};
    int compared = 0;
    for (const char* fen : fens) {
        for (int game = 0; game < 2; ++game) {
            ASSERT_EQ(notation::parse_fen(fen), 1) << fen;
            for (int ply = 0; ply < 8; ++ply) {
                for (int from = 0; from < 64; ++from) {
                    for (int to = 0; to < 64; ++to) {
                        const bool may_promote = rank_of(to) == 0 || rank_of(to) == 7;
                        for (const char letter : letters) {
                            if (letter != '\0' && !may_promote) break;
                            const char text[6] = {file_letter(from), rank_digit(from), file_letter(to),
                                                  rank_digit(to), letter, '\0'};
                            const int i = notation::match_coordinate_move(text);
                            const MoveWord expected = i == notation::NOT_FOUND ? 0 : move_stack[i].move;
                            ASSERT_EQ(notation::generated_move_of(text), expected) << fen << " ply " << ply << " " << text;
                            ++compared;
                        }
                    }
                }
                const std::vector<MoveWord> legal = test_support::legal_root_moves();
                if (legal.empty()) break;
                ASSERT_TRUE(play_move(legal[dice.next() % legal.size()]));
            }
        }
    }
    EXPECT_EQ(notation::generated_move_of("e2"), 0u);  // squares off the board
    EXPECT_EQ(notation::generated_move_of("h8h9"), 0u);
    EXPECT_GT(compared, 500000);
    frontends::new_game();
}

}  // namespace

namespace {

// The generators against a plain reference: every list the way a reader of
// the rules would write it, square by square with the board's cells, each
// entry through a room check of its own as add_move does. Boards are random
// (extra or missing kings, pawns on their first and last ranks, castle rights
// and en-passant squares that fit nothing), then random games from them and
// from ordinary positions; lists are made at random plies, some so near the
// end of the move stack that entries are dropped.
namespace reference {

struct Step {
    int file, rank;
};
// east, west, north, south, north-east, north-west, south-west, south-east
constexpr Step QUEEN_STEPS[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr Step KNIGHT_STEPS[8] = {{2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {1, 2}, {-1, 2}, {-1, -2}, {1, -2}};

// The square `k` steps from sq, or -1 off the board.
int stepped(int sq, Step step, int k) {
    const int f = file_of(sq) + k * step.file, r = rank_of(sq) + k * step.rank;
    return f >= 0 && f < 8 && r >= 0 && r < 8 ? square_of(f, r) : -1;
}

struct List {
    size_t room;  // entries that fit behind the list's start
    const QuietOrderTable& quiet;
    std::vector<MoveEntry> entries;

    void add(int from, int to, int flags) {
        const bool pawn = flags & MOVE_PAWN;
        if (pawn && (side_to_move == WHITE ? to >= 56 : to < 8)) {
            if (entries.size() + 4 > room) return;
            for (int kind = KNIGHT; kind <= QUEEN; ++kind)
                entries.push_back({make_move_word(from, to, kind, flags | MOVE_PROMOTION), PROMOTION_ORDER_BASE + kind});
            return;
        }
        if (entries.size() + 1 > room) return;
        const int64_t score = (flags & MOVE_CAPTURE) ? CAPTURE_ORDER_BASE + 10 * board[to].kind - board[from].kind
                                                     : int64_t(quiet[from][to]);
        entries.push_back({make_move_word(from, to, 0, flags), score});
    }
};

bool ours(int sq) { return board[sq].color == side_to_move; }
bool theirs(int sq) { return board[sq].color == other(side_to_move); }

// One pawn: its captures towards the a-file and the h-file, then (unless
// only captures are wanted) its push and double push.
void pawn(List& list, int sq, bool captures_only) {
    const int up = side_to_move == WHITE ? 1 : -1;
    if (stepped(sq, {0, up}, 1) < 0) return;  // on its own last rank
    for (int file_step : {-1, 1}) {
        const int to = stepped(sq, {file_step, up}, 1);
        if (to >= 0 && theirs(to)) list.add(sq, to, MOVE_CAPTURE | MOVE_PAWN);
    }
    if (captures_only) return;
    const int ahead = stepped(sq, {0, up}, 1);
    if (!cell_empty(ahead)) return;
    list.add(sq, ahead, MOVE_PAWN);
    const int home_rank = side_to_move == WHITE ? 1 : 6;
    const int two = stepped(sq, {0, up}, 2);
    if (rank_of(sq) == home_rank && cell_empty(two)) list.add(sq, two, MOVE_DOUBLE_PUSH | MOVE_PAWN);
}

void en_passant(List& list) {
    const int e = ep_square;
    const bool white = side_to_move == WHITE;
    if (e < 0 || e > 63 || rank_of(e) != (white ? 5 : 2) || !cell_empty(e)) return;
    const int passed = e + (white ? -8 : 8);
    if (board[passed].kind != PAWN || !theirs(passed)) return;
    for (int file_step : {-1, 1}) {
        const int from = stepped(e, {file_step, white ? -1 : 1}, 1);
        if (from >= 0 && board[from].kind == PAWN && ours(from))
            list.add(from, e, MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
    }
}

// A knight, bishop, rook, queen or king: ray by ray outwards, the empty
// squares and then the first piece if it is the opponent's.
void piece(List& list, int sq, bool captures_only) {
    const int kind = board[sq].kind;
    const Step* steps = kind == KNIGHT ? KNIGHT_STEPS : QUEEN_STEPS;
    const int first = kind == BISHOP ? 4 : 0, last = kind == ROOK ? 4 : 8;
    const int reach = kind == KNIGHT || kind == KING ? 1 : 7;
    for (int d = first; d < last; ++d) {
        for (int k = 1; k <= reach; ++k) {
            const int to = stepped(sq, steps[d], k);
            if (to < 0 || ours(to)) break;
            if (theirs(to)) {
                list.add(sq, to, MOVE_CAPTURE);
                break;
            }
            if (!captures_only) list.add(sq, to, 0);
        }
    }
}

std::vector<MoveEntry> moves(size_t room, const QuietOrderTable& quiet) {
    List list{room, quiet, {}};
    for (int s = 0; s < 64; ++s)
        if (ours(s) && board[s].kind == PAWN) pawn(list, s, false);
    en_passant(list);
    for (int s = 0; s < 64; ++s)
        if (ours(s) && board[s].kind != PAWN) piece(list, s, false);
    const int rights = castle_rights >> (2 * side_to_move), king = side_to_move == WHITE ? 4 : 60;
    if (rights & 1) list.add(king, king + 2, MOVE_CASTLE);
    if (rights & 2) list.add(king, king - 2, MOVE_CASTLE);
    return list.entries;
}

std::vector<MoveEntry> captures(size_t room, const QuietOrderTable& quiet) {
    List list{room, quiet, {}};
    for (int s = 0; s < 64; ++s)
        if (ours(s) && board[s].kind == PAWN) pawn(list, s, true);
    for (int s = 0; s < 64; ++s)
        if (ours(s) && board[s].kind != PAWN) piece(list, s, true);
    en_passant(list);
    return list.entries;
}

}  // namespace reference

std::string entries_text(const std::vector<MoveEntry>& entries) {
    std::string out;
    for (const MoveEntry& e : entries) {
        if (!out.empty()) out += ' ';
        out += entry_text(e);
    }
    return out;
}

// Both generators at a random ply and list start against the reference;
// false after the first difference.
bool same_lists_as_reference(test_support::GameDice& dice, const QuietOrderTable& quiet, const std::string& where) {
    for (bool captures_only : {false, true}) {
        const int ply = int(dice.next() % (MAX_PLY + 4)) - 2;  // out-of-range plies use the last list
        const int p = ply < 0 ? 0 : (ply > MAX_PLY - 1 ? MAX_PLY - 1 : ply);
        const uint32_t pick = dice.next() % 8;
        const int start = pick == 0 ? MOVE_STACK_SIZE - int(dice.next() % 40)
                          : pick == 1 ? MOVE_STACK_SIZE - int(dice.next() % 400)
                                      : int(dice.next() % 4000);
        ply_list_start[p] = start;
        const std::vector<MoveEntry> expected =
            captures_only ? reference::captures(MOVE_STACK_SIZE - start, quiet) : reference::moves(MOVE_STACK_SIZE - start, quiet);
        search_ply = ply;
        captures_only ? generate_captures() : generate_moves();
        search_ply = 0;
        EXPECT_EQ(ply_list_start[p], start);
        const int end = ply_list_end[p];
        EXPECT_EQ(ply_list_start[p + 1], ply_list_end[p]);
        const std::vector<MoveEntry> actual(move_stack.begin() + start, move_stack.begin() + end);
        ply_list_start[0] = 0;  // the root list where the games' moves are listed
        const bool equal = actual.size() == expected.size() &&
                           std::equal(actual.begin(), actual.end(), expected.begin(), [](const MoveEntry& a, const MoveEntry& b) {
                               return a.move == b.move && a.order_score == b.order_score;
                           });
        EXPECT_TRUE(equal) << where << (captures_only ? " captures" : " moves") << " at ply " << ply << " from " << start
                           << "\n  expected " << entries_text(expected) << "\n  actual   " << entries_text(actual);
        if (!equal) return false;
    }
    return true;
}

// A random board: up to 40 pieces, pawns most often, anywhere (their own
// last ranks included); any side, rights and en-passant square, the square
// of a double push most often.
void place_random_board(test_support::GameDice& dice) {
    std::string pieces;
    const int count = int(dice.next() % 41);
    std::vector<bool> taken(64, false);
    for (int i = 0; i < count; ++i) {
        const int s = int(dice.next() % 64);
        if (taken[s]) continue;
        taken[s] = true;
        const char letters[] = "PPPPPNBRQKppppnbrqk";
        if (!pieces.empty()) pieces += ' ';
        pieces += letters[dice.next() % 19];
        pieces += square_text(s);
    }
    const int side = int(dice.next() % 2);
    const uint32_t pick = dice.next() % 4;
    const int ep = pick == 0   ? int(NO_SQUARE)
                   : pick == 1 ? int(dice.next() % 64)
                               : square_of(int(dice.next() % 8), side == WHITE ? 5 : 2);
    test_support::place(pieces, side, int(dice.next() % 16), ep);
}

// Once with the captures of pieces found by the AVX2 kernel
// (core/movegen_avx2.cpp), skipped where the processor has no AVX2, and once
// by the plain code: both must list what the reference lists.
enum class CapturePath { AVX2, PLAIN };
class SameListsAsTheReference : public ::testing::TestWithParam<CapturePath> {};

TEST_P(SameListsAsTheReference, AlongRandomBoardsAndGames) {
    const util::cpu::FeatureGuard restore_features;  // however the test ends
    if (GetParam() == CapturePath::AVX2) {
        if (!util::cpu::available.avx2) GTEST_SKIP() << "no AVX2 on this processor (or in this build): plain path only";
        util::cpu::features.avx2 = true;
    } else {
        util::cpu::features.avx2 = false;
    }
    static int quiet[64][64];
    test_support::GameDice dice{2026};
    for (auto& row : quiet)
        for (int& v : row) v = int(dice.next() % 2001) - 1000;
    const QuietOrderTable* saved = quiet_order_scores;
    quiet_order_scores = &quiet;
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "8/8/8/K2pP2q/8/8/8/7k w - d6 0 2",
        "4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 1",
    };
    int positions = 0;
    for (int round = 0; round < 2000; ++round) {
        const bool from_fen = round % 3 == 0;
        if (from_fen)
            ASSERT_TRUE(notation::parse_fen(fens[dice.next() % std::size(fens)]));
        else
            place_random_board(dice);
        for (int ply = 0; ply < (from_fen ? 60 : 12); ++ply) {
            const std::string where = "round " + std::to_string(round) + " ply " + std::to_string(ply) + " (" +
                                      test_support::placement() + " " + "wb"[side_to_move] + " rights " +
                                      std::to_string(castle_rights) + " ep " + std::to_string(ep_square) + ")";
            ASSERT_TRUE(same_lists_as_reference(dice, quiet, where));
            ++positions;
            const std::vector<MoveWord> legal = test_support::legal_root_moves();
            if (legal.empty()) break;
            ASSERT_TRUE(play_move(legal[dice.next() % legal.size()]));
        }
    }
    EXPECT_GT(positions, 40000) << positions;
    quiet_order_scores = saved;
    frontends::new_game();
}

INSTANTIATE_TEST_SUITE_P(GenerateMoves, SameListsAsTheReference,
                         ::testing::Values(CapturePath::AVX2, CapturePath::PLAIN),
                         [](const ::testing::TestParamInfo<CapturePath>& run) {
                             return std::string(run.param == CapturePath::AVX2 ? "Avx2Kernel" : "PlainPath");
                         });

}  // namespace
