// The set-ups that write the position from scratch, and the board edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/tt.h"
#include "support.h"

using namespace core;
using namespace notation;
using test_support::placement;
using test_support::INITIAL_KEY;
using test_support::INITIAL;

namespace {

// Plays space-separated coordinate moves from the current position. Each move is looked up on the
// board the previous ones left, so their order matters. A failed ASSERT returns from this helper
// only; the calling test goes on with the moves played so far.
void play(const char* moves) {
    std::string text = moves;
    size_t pos = 0;
    while (pos < text.size()) {
        // At the last word find gives npos, which min cuts to the text length. For "e2e4 e7e5" (9
        // characters) end is 4, then 9, and pos becomes 5, then 10, which ends the loop.
        const size_t end = std::min(text.find(' ', pos), text.size());
        const MoveWord m = find_coordinate_move(text.substr(pos, end - pos));
        ASSERT_NE(m, 0u) << text.substr(pos, end - pos);
        ASSERT_EQ(play_move(m), 1u);
        pos = end + 1;
    }
}

// The key is compared twice: with a fresh computation, which shows a stale key, and with a fixed
// constant, which shows a change in the hashing itself.
void expect_new_game_state() {
    EXPECT_EQ(placement(), INITIAL);
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(opponent, BLACK);
    EXPECT_EQ(castle_rights, 15);
    // Squares run from 0 to 63, so 64 means none; later tests call it NO_SQUARE.
    EXPECT_EQ(ep_square, 64);
    EXPECT_EQ(fifty_clock, 0);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(search_ply, 0);
    EXPECT_EQ(history_floor, 0);
    EXPECT_EQ(hash_key, compute_hash());
    EXPECT_EQ(hash_key, INITIAL_KEY);
}

TEST(ResetGame, StartsANewGameFromAnyState) {
    frontends::new_game();
    expect_new_game_state();
    // A game in progress: Black to move, rights spent, an en-passant square,
    // a running clock.
    play("e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f6g4 c4f7 e8f7 d2d4");
    ASSERT_EQ(side_to_move, BLACK);
    // d3 is 2 * 8 + 3 = 19. The double push sets it although no black pawn stands on c4 or e4 to
    // capture there.
    ASSERT_EQ(ep_square, 19);
    fifty_clock = 37;
    search_ply = 4;
    frontends::new_game();
    expect_new_game_state();
    // This set-up leaves game_ply and history_floor at 20, so the second reset has to bring the
    // floor back to 0 as well.
    load_bench_position();
    frontends::new_game();
    expect_new_game_state();
}

// The table is looked up by hash_key, so the entry stored here is found again only once the key is
// back to that of the initial position. Both resets restore the key; the probe after each one
// tells whether the entry survived.
TEST(ResetPosition, KeepsTheTableANewGameClearsIt) {
    frontends::new_game();
    search::tt_store(0, 0, 4321, search::BOUND_EXACT);  // for the initial position
    play("d2d4");
    reset_position();
    expect_new_game_state();
    EXPECT_EQ(search::tt_probe(0), 4321);
    play("d2d4");
    frontends::new_game();
    expect_new_game_state();
    EXPECT_EQ(search::tt_probe(0), search::TT_MISS);
}

// Both set-ups write the cells and nothing else. Side to move, rights, en-passant square (e3 =
// 20), ply and key stay as e2e4 left them, so a caller must set those itself.
TEST(BoardSetUps, TouchOnlyTheBoard) {
    frontends::new_game();
    play("e2e4");
    // Neither value is what a new game gives (15 and 0), so a set-up that reset them would be
    // noticed.
    castle_rights = 3;
    fifty_clock = 9;
    const uint64_t key = hash_key;
    setup_initial_position();
    EXPECT_EQ(placement(), INITIAL);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(castle_rights, 3);
    EXPECT_EQ(ep_square, 20);
    EXPECT_EQ(fifty_clock, 9);
    EXPECT_EQ(game_ply, 1);
    EXPECT_EQ(hash_key, key);
    clear_board();
    EXPECT_EQ(placement(), "8/8/8/8/8/8/8/8");
    for (const BoardCell& c : board) {
        EXPECT_EQ(c.kind, EMPTY);
        EXPECT_EQ(c.color, NO_COLOR);
    }
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(castle_rights, 3);
    EXPECT_EQ(hash_key, key);
    frontends::new_game();
}

// The console's "clear": a new game, then an empty board with a stale key.
TEST(ClearCommandState, EmptyBoardStaleKey) {
    frontends::new_game();
    play("e2e4 e7e5");
    frontends::new_game();
    clear_board();
    for (const BoardCell& c : board) {
        EXPECT_EQ(c.kind, EMPTY);
        EXPECT_EQ(c.color, NO_COLOR);
    }
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(opponent, BLACK);
    EXPECT_EQ(castle_rights, 15);
    EXPECT_EQ(ep_square, NO_SQUARE);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(fifty_clock, 0);
    EXPECT_EQ(hash_key, INITIAL_KEY);
    frontends::new_game();
}

struct EditCase {
    const char* text;
    int result;
    const char* placement;  // after the edit on the initial position
};

// Upper case places a white piece, lower case a black one. Chess rules are not applied: K@a1 gives
// White a second king. A refused text must leave the board as it was.
const EditCase EDIT_CASES[] = {
    {"p@e5", 1, "rnbqkbnr/pppppppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR"},
    {"Q@h8", 1, "rnbqkbnQ/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"},  // replaces the black rook
    {"n@b1", 1, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RnBQKBNR"},
    {"K@a1", 1, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/KNBQKBNR"},
    {"b@d4", 1, "rnbqkbnr/pppppppp/8/8/3b4/8/PPPPPPPP/RNBQKBNR"},
    {"R@a8", 1, "Rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"},
    {"k@h1", 1, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNk"},
    {"P@e2", 1, INITIAL},  // the same piece again
    {"X@e5", 0, INITIAL},
    {"x@e5", 0, INITIAL},
    {"@@e5", 0, INITIAL},
    {"P@i5", 0, INITIAL},
    {"P@e9", 0, INITIAL},
    {"P@e0", 0, INITIAL},
    {"P@E5", 0, INITIAL},
    {"P@e", 0, INITIAL},
    {"P@", 0, INITIAL},
    {"", 0, INITIAL},
};

// The key of a FEN record as parse_fen sets it up.
uint64_t key_from_fen(const std::string& fen) {
    const SavedPosition before = save_position();
    EXPECT_TRUE(parse_fen(fen)) << fen;
    const uint64_t key = hash_key;
    restore_position(before);
    return key;
}

TEST(EditSquare, Cases) {
    for (const EditCase& c : EDIT_CASES) {
        frontends::new_game();
        // The edit prints nothing; the console says "Invalid syntax" on a refusal.
        ::testing::internal::CaptureStdout();
        const int result = edit_square(c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.text;
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(placement(), c.placement) << c.text;
        EXPECT_EQ(castle_rights, 15) << c.text;
        EXPECT_EQ(ep_square, NO_SQUARE) << c.text;
        EXPECT_EQ(side_to_move, WHITE) << c.text;
        EXPECT_EQ(opponent, BLACK) << c.text;
        EXPECT_TRUE(position_is_consistent()) << c.text;
        if (!c.result) {
            EXPECT_EQ(hash_key, INITIAL_KEY) << c.text;
        }
        // The key follows the edit: the key of the same position from FEN.
        EXPECT_EQ(hash_key, key_from_fen(std::string(c.placement) + " w KQkq - 0 1")) << c.text;
    }
    // Edits on an empty board, Black to move.
    frontends::new_game();
    clear_board();
    side_to_move = BLACK;
    opponent = WHITE;
    EXPECT_EQ(edit_square("k@g8"), 1);
    EXPECT_EQ(edit_square("K@g1"), 1);
    EXPECT_EQ(edit_square("P@a7"), 1);
    EXPECT_EQ(placement(), "6k1/P7/8/8/8/8/8/6K1");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(opponent, WHITE);
    EXPECT_EQ(hash_key, key_from_fen("6k1/P7/8/8/8/8/8/6K1 b KQkq - 0 1"));
    frontends::new_game();
}

// The console's other edits keep the key too: each one, from the initial
// position and after moves (an en-passant square standing, Black to move),
// against the same position from FEN.
TEST(BoardEdits, KeepTheKey) {
    struct Case {
        const char* moves;
        void (*edit)();
        const char* fen;
    };
    const Case cases[] = {
        {"", edit_clear_board, "8/8/8/8/8/8/8/8 w KQkq - 0 1"},
        {"", edit_drop_castle_rights, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
        {"e2e4", edit_clear_board, "8/8/8/8/8/8/8/8 b KQkq e3 0 1"},
        {"e2e4", edit_drop_castle_rights, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - e3 0 1"},
        {"g1f3 g8f6 h1g1", edit_drop_castle_rights, "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKBR1 b - - 0 1"},
    };
    for (const Case& c : cases) {
        frontends::new_game();
        play(c.moves);
        c.edit();
        EXPECT_EQ(hash_key, compute_hash()) << c.fen;
        EXPECT_EQ(hash_key, key_from_fen(c.fen)) << c.fen;
        EXPECT_TRUE(position_is_consistent()) << c.fen;
    }
    // An edit that empties every square, then pieces placed one by one.
    frontends::new_game();
    edit_clear_board();
    edit_drop_castle_rights();
    for (const char* piece : {"K@e1", "k@e8", "R@h1", "p@d5"}) ASSERT_TRUE(edit_square(piece)) << piece;
    EXPECT_EQ(hash_key, key_from_fen("4k3/8/8/3p4/8/8/8/4K2R w - - 0 1"));
    frontends::new_game();
}

TEST(LoadBenchPosition, Fields) {
    frontends::new_game();
    play("e2e4 e7e5");
    edit_square("q@d4");
    search::tt_clear();
    // Kept because loading replaces hash_key, and the entry stored next can be found only under
    // this key.
    const uint64_t stored_key = hash_key;
    search::tt_store(0, 2, 77, search::BOUND_EXACT);
    fifty_clock = 12;
    search_ply = 3;
    load_bench_position();
    EXPECT_EQ(placement(), "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1");
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(opponent, BLACK);
    EXPECT_EQ(castle_rights, 0);
    EXPECT_EQ(ep_square, NO_SQUARE);
    EXPECT_EQ(fifty_clock, 0);
    EXPECT_EQ(search_ply, 0);
    EXPECT_EQ(game_ply, 20);
    // Equal to game_ply, as after a new game, where both are 0.
    EXPECT_EQ(history_floor, 20);
    EXPECT_EQ(hash_key, compute_hash());
    EXPECT_TRUE(position_is_consistent());
    // The table keeps its entries.
    const uint64_t bench_key = hash_key;
    // Borrows the old key for the probe alone; the bench key is put back afterwards so that key
    // and board agree again.
    hash_key = stored_key;
    EXPECT_EQ(search::tt_probe(2), 77);
    hash_key = bench_key;
    frontends::new_game();
}

}  // namespace
