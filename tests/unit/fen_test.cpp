// Positions from FEN text: the fields, the readings of short or odd
// records, and the records refused because they would leave the board or
// the undo stack. The console's load of a FEN file is in game_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "core/makemove.h"
#include "core/position.h"
#include "core/setup.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "search/tt.h"
#include "support.h"

using namespace core;
using namespace notation;
using test_support::placement;
using test_support::INITIAL_KEY;
using test_support::INITIAL;

namespace {

bool board_empty() {
    for (const BoardCell& c : board)
        if (c.kind != EMPTY || c.color != NO_COLOR) return false;
    return true;
}

struct Accepted {
    const char* fen;
    const char* placement;
    int side, rights, ep, fifty, ply;
};

const Accepted ACCEPTED[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", INITIAL, WHITE, 15, NO_SQUARE, 0, 0},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
     BLACK, 15, 20, 0, 0},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR",
     WHITE, 15, 43, 0, 1},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 30", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 0, 29},
    {"4k3/8/8/8/8/8/8/4K3 b - - 37 60", "4k3/8/8/8/8/8/8/4K3", BLACK, 0, NO_SQUARE, 37, 59},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 800", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 0, 799},
    // Castling: "-" or some of KQkq in that order.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 15, NO_SQUARE, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 14, NO_SQUARE, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w q - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 8, NO_SQUARE, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 0, NO_SQUARE, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 9, NO_SQUARE, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 6, NO_SQUARE, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 15, NO_SQUARE, 0, 0},  // not checked
    // Side: "w" first is White, anything else Black.
    {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "4k3/8/8/8/8/8/8/4K3", BLACK, 0, NO_SQUARE, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "4k3/8/8/8/8/8/8/4K3", BLACK, 0, NO_SQUARE, 0, 0},
    // Fields missing or zero.
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 b - - 12", "4k3/8/8/8/8/8/8/4K3", BLACK, 0, NO_SQUARE, 12, 0},
    {"4k3/8/8/8/8/8/8/4K3 b KQ e3", "4k3/8/8/8/8/8/8/4K3", BLACK, 3, 20, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 b Kk", "4k3/8/8/8/8/8/8/4K3", BLACK, 5, NO_SQUARE, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3", BLACK, 0, NO_SQUARE, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - +7 +5", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 7, 4},
    // The half-move clock is held within 0..9999.
    {"4k3/8/8/8/8/8/8/4K3 w - - -5 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 12345 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 9999, 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 9999 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, NO_SQUARE, 9999, 0},
    // The en-passant field's first two characters name the square.
    {"4k3/8/8/8/8/8/8/4K3 w - e3xyz 0 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, 20, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 w - a1 0 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, 0, 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 w - h8 0 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 0, 63, 0, 0},
    // Runs of empty squares may be split ("44" is "8").
    {"k7/44/8/8/8/8/8/K3q3 w - - 0 1", "k7/8/8/8/8/8/8/K3q3", WHITE, 0, NO_SQUARE, 0, 0},
    // Any whitespace ends a field.
    {"4k3/8/8/8/8/8/8/4K3\tb\tK\t-\t3\t4", "4k3/8/8/8/8/8/8/4K3", BLACK, 1, NO_SQUARE, 3, 3},
    {"4k3/8/8/8/8/8/8/4K3\nb K - 3 4\n", "4k3/8/8/8/8/8/8/4K3", BLACK, 1, NO_SQUARE, 3, 3},
    {"4k3/8/8/8/8/8/8/4K3   b   K   -   3   4   trailing words 7 8", "4k3/8/8/8/8/8/8/4K3", BLACK, 1, NO_SQUARE, 3, 3},
    // Buffers at their limits: 23 characters of side, 15 of en passant.
    {"4k3/8/8/8/8/8/8/4K3 wwwwwwwwwwwwwwwwwwwwwww KQkq e3xxxxxxxxxxxxx 0 1", "4k3/8/8/8/8/8/8/4K3", WHITE, 15, 20, 0,
     0},
};

TEST(ParseFen, AcceptedRecords) {
    for (const Accepted& c : ACCEPTED) {
        search_ply = 7;
        ASSERT_EQ(notation::parse_fen(c.fen), 1) << c.fen;
        EXPECT_EQ(placement(), c.placement) << c.fen;
        EXPECT_EQ(side_to_move, c.side) << c.fen;
        EXPECT_EQ(opponent, other(c.side)) << c.fen;
        EXPECT_EQ(castle_rights, c.rights) << c.fen;
        EXPECT_EQ(ep_square, c.ep) << c.fen;
        EXPECT_EQ(fifty_clock, c.fifty) << c.fen;
        EXPECT_EQ(game_ply, c.ply) << c.fen;
        EXPECT_EQ(history_floor, c.ply) << c.fen;
        EXPECT_EQ(search_ply, 0) << c.fen;
        EXPECT_EQ(hash_key, compute_hash()) << c.fen;
        EXPECT_TRUE(position_is_consistent()) << c.fen;
    }
    frontends::new_game();
}

TEST(ParseFen, KeysOfKnownPositions) {
    ASSERT_EQ(notation::parse_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 1);
    const auto loaded = board;
    EXPECT_EQ(hash_key, INITIAL_KEY);
    frontends::new_game();
    EXPECT_EQ(hash_key, INITIAL_KEY);
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(loaded[s].kind, board[s].kind) << s;
        EXPECT_EQ(loaded[s].color, board[s].color) << s;
    }
    ASSERT_EQ(notation::parse_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 1);
    EXPECT_EQ(hash_key, 3426749080710797859ULL);
    frontends::new_game();
}

TEST(ParseFen, KeepsTheTable) {
    frontends::new_game();
    search::tt_store(0, 0, 321, search::BOUND_EXACT);
    ASSERT_EQ(search::tt_probe(0), 321);
    ASSERT_EQ(notation::parse_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 1);
    EXPECT_EQ(search::tt_probe(0), 321);
    frontends::new_game();
}

const char* const REFUSED[] = {
    "8/8/8/8/8/8/8/8/8 w - - 0 1",              // nine ranks
    "8/8/8/8/8/8/8/8/k w - - 0 1",              // a piece on a ninth rank
    "8/8/8/8/8/8/8/8/ w - - 0 1",               // a ninth rank, empty
    "9/8/8/8/8/8/8/8 w - - 0 1",                // nine files by a digit
    "ppppppppp/8/8/8/8/8/8/8 w - - 0 1",        // nine files by pieces
    "7k1/8/8/8/8/8/8/K7 w - - 0 1",             // eight files and one more
    "44p/8/8/8/8/8/8/K7 w - - 0 1",             // digits then a piece beyond h
    "72/8/8/8/8/8/8/K7 w - - 0 1",              // digits adding up to nine
    "k9999999999999999999/8/8/8/8/8/8/K7 w - - 0 1",  // digits running far off
    // The board field must be eight ranks of eight squares, in piece letters
    // and the digits 1 to 8: anything else would be read as another position.
    "kxr5/8/8/8/8/8/8/K7 w - - 0 1",            // a letter that names no piece
    "k6X/8/8/8/8/8/8/K7 w - - 0 1",
    "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "k6./8/8/8/8/8/8/K7 w - - 0 1",
    "k/8/8/K w - - 0 1",                        // short ranks, four ranks
    "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // seven ranks
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP/RNBQKBNR w KQkq - 0 1",   // a rank of seven
    "rnbqkbnr0/8/8/8/8/8/8/4K3 w - - 0 1",      // the digit 0
    "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",           // a trailing slash
    "4k3//8/8/8/8/8/8/4K3 w - - 0 1",           // an empty rank
    "",                                         // no placement at all
    "this is not a fen",
    "4k3/8/8/8/8/8/8/4K3 w - z9 0 1",           // en passant naming no square
    "4k3/8/8/8/8/8/8/4K3 w - e 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - e9 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - i3 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - 33 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - E3 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 801",          // beyond the game's 800 half-moves
    "4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999",
    "4k3/8/8/8/8/8/8/4K3 wwwwwwwwwwwwwwwwwwwwwwww - - 0 1",   // side: 24 characters
    "4k3/8/8/8/8/8/8/4K3 w KQkqKQkqKQkqKQkq - 0 1",           // castling: 16
    "4k3/8/8/8/8/8/8/4K3 w - e3xxxxxxxxxxxxxx 0 1",           // en passant: 16
    // Castling: anything but "-" or some of KQkq in that order, each once.
    "r3k2r/8/8/8/8/8/8/R3K2R w XYZ - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQXkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w -k-Z - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq- - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w -- - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w 0 - 0 1",
    // Move counters that are not numbers.
    "4k3/8/8/8/8/8/8/4K3 w - - x y",
    "4k3/8/8/8/8/8/8/4K3 w - - x 5",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 y",
    "4k3/8/8/8/8/8/8/4K3 w - - 5x 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1.",
    "4k3/8/8/8/8/8/8/4K3 w - - - -",
    "4k3/8/8/8/8/8/8/4K3 w - - 12 -",
    "4k3/8/8/8/8/8/8/4K3 b - - +",
};

TEST(ParseFen, RefusedRecordsLeaveAnEmptyBoard) {
    for (const char* fen : REFUSED) {
        frontends::new_game();
        EXPECT_EQ(notation::parse_fen(fen), 0) << fen;
        EXPECT_TRUE(board_empty()) << fen;
        EXPECT_EQ(game_ply, 0) << fen;
        EXPECT_EQ(history_floor, 0) << fen;
        EXPECT_TRUE(ep_square == NO_SQUARE) << fen;
        EXPECT_TRUE(position_is_consistent()) << fen;
    }
    frontends::new_game();
}

}  // namespace

// Records from a protocol: set up only when whole and playable, castle
// rights cut to what the kings and rooks on their home squares allow, and
// the position before kept whole on every refusal.
TEST(FenRecord, SetUpOrRefusedWhole) {
    struct Case {
        const char* record;
        FenRecord result;
        int rights;  // after a set-up
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FenRecord::SET_UP, 15},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", FenRecord::SET_UP, 15},
        {"4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", FenRecord::SET_UP, CASTLE_WQ},
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", FenRecord::SET_UP, CASTLE_WK | CASTLE_BQ},
        {"4k3/8/8/8/8/8/8/3RK2R w KQ - 0 1", FenRecord::SET_UP, CASTLE_WK},
        {"4k3/8/8/8/8/8/8/4K3 w", FenRecord::FIELD_COUNT, 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 7", FenRecord::FIELD_COUNT, 0},
        {"", FenRecord::FIELD_COUNT, 0},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", FenRecord::SIDE, 0},
        {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", FenRecord::SIDE, 0},
        {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", FenRecord::REFUSED, 0},
        {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FenRecord::REFUSED, 0},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FenRecord::REFUSED, 0},
        {"4k3/8/8/8/8/8/8/4K3 w - z9 0 1", FenRecord::REFUSED, 0},
        {"8/8/8/8/8/8/8/8 w - - 0 1", FenRecord::NOT_PLAYABLE, 0},
        {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", FenRecord::NOT_PLAYABLE, 0},
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", FenRecord::NOT_PLAYABLE, 0},
        {"4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", FenRecord::NOT_PLAYABLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        frontends::new_game();
        ASSERT_TRUE(parse_fen("r3k2r/8/8/3p4/8/8/8/R3K2R b KQkq - 3 20"));
        const std::string before = placement();
        const int ply = game_ply, fifty = fifty_clock, side = side_to_move;
        const uint64_t key = hash_key;
        EXPECT_EQ(set_up_fen_record(c.record), c.result);
        if (c.result == FenRecord::SET_UP) {
            EXPECT_EQ(castle_rights, c.rights);
            EXPECT_EQ(hash_key, compute_hash());
            continue;
        }
        EXPECT_EQ(placement(), before);
        EXPECT_EQ(hash_key, key);
        EXPECT_EQ(castle_rights, 15);
        EXPECT_EQ(game_ply, ply);
        EXPECT_EQ(fifty_clock, fifty);
        EXPECT_EQ(side_to_move, side);
    }
    frontends::new_game();
}

// Every refusal has a reason in each form (a protocol and a tool print it
// with %s), a set-up none.
TEST(FenRecord, EveryRefusalHasAMessageInEachForm) {
    for (const FenMessageForm form : {FenMessageForm::PROTOCOL, FenMessageForm::TOOL}) {
        EXPECT_EQ(fen_record_message(FenRecord::SET_UP, form), nullptr);
        for (const FenRecord r : {FenRecord::FIELD_COUNT, FenRecord::SIDE, FenRecord::REFUSED, FenRecord::NOT_PLAYABLE}) {
            const char* text = fen_record_message(r, form);
            ASSERT_NE(text, nullptr);
            EXPECT_GT(std::string(text).size(), 0u);
        }
    }
}
