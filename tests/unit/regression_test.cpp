// Cases found by the fuzz targets (fuzz/), kept so the faults stay fixed.
// Each test sets up the position it needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/setup.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/tt.h"
#include "support.h"

using namespace core;
using namespace notation;
using test_support::same;

using test_support::limits;

namespace {

// Every generated move made (when legal) and taken back leaves the position
// exactly as it was.
void expect_round_trips(const char* fen) {
    ASSERT_EQ(notation::parse_fen(fen), 1) << fen;
    const SavedPosition before = save_position();
    generate_root_moves();
    std::vector<MoveWord> list;
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) list.push_back(move_stack[i].move);
    for (MoveWord m : list) {
        if (apply_move(m)) {
            EXPECT_EQ(hash_key, compute_hash()) << fen << " " << move_to_text(m);
            retract_move();
        }
        EXPECT_TRUE(same(save_position(), before)) << fen << " after " << move_to_text(m);
        EXPECT_TRUE(position_is_consistent()) << fen << " after " << move_to_text(m);
    }
    search_ply = 0;
}

bool generated_en_passant(const std::string& text) {
    generate_root_moves();
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if ((move_flags(m) & MOVE_EN_PASSANT) && text == move_to_text(m)) return true;
    }
    return false;
}

}  // namespace

// A FEN en-passant field with no pawn behind the square (or a piece on it)
// gave an en-passant capture whose take-back put a pawn of the other side
// on the board, or lost the piece on the square.
TEST(Regression, EnPassantOnlyWithThePawnThatPassed) {
    struct Case {
        const char* fen;
        const char* capture;
        bool expected;
    };
    const Case cases[] = {
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", true},
        {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "d5e6", false},      // nothing on e5
        {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", false},   // e6 occupied: a plain capture
        {"4k3/8/8/3PP3/8/8/8/4K3 w - e6 0 1", "d5e6", false},     // own pawn on e5
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", true},
        {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", "d4e3", false},
        {"4k3/8/8/8/3pN3/8/8/4K3 b - e3 0 1", "d4e3", false},     // a knight, not a pawn
        {"r3k2r/pPpp1ppp/8/3P4/8/PPP2PpP/R3K2R/8 w KQkq e6 0 1", "d5e6", false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(notation::parse_fen(c.fen), 1) << c.fen;
        EXPECT_EQ(generated_en_passant(c.capture), c.expected) << c.fen;
        expect_round_trips(c.fen);
    }
}

// The same through a board edit after a real double push: the pawn that
// passed is replaced by a knight; taking the capture back must not bring a
// pawn back instead of it.
TEST(Regression, EnPassantAfterAnEditOfThePassedPawn) {
    ASSERT_EQ(notation::parse_fen("4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1"), 1);
    ASSERT_EQ(play_move(find_coordinate_move("e7e5")), 1u);
    ASSERT_EQ(ep_square, 44);
    ASSERT_EQ(edit_square("N@e5"), 1);
    EXPECT_FALSE(generated_en_passant("d5e6"));
    frontends::new_game();
}

// fen_fuzz timed out on a crafted position (two kings a side, four White
// queens): one capture search under a depth-1 iteration ran to almost two
// million nodes, and the deadline is only tested at alpha_beta's nodes. The
// fuzz targets now cap the capture nodes of an iteration; the cap must leave
// the search as the deadline does: position restored, a legal move chosen.
TEST(Regression, CaptureNodeCeilingEndsTheSearchLikeTheDeadline) {
    const char* fen = "rnbqkbnr/PPbnr3/1QPQP3/Rnbqkbnr/P1b1r3/nkP2P2/RN1Q1BNR/3KQ3 b kq - 0 1";
    ASSERT_EQ(notation::parse_fen(fen), 1);
    test_support::DriverSettings keep;
    limits.time_budget_ms = 1000000;
    limits.depth_limit = 1;
    limits.use_book = false;
    search::capture_node_ceiling = 2000;
    search::tt_clear();
    const SavedPosition before = save_position();
    search::choose_computer_move(search::QUIET_OUTPUT, limits);

    EXPECT_EQ(search::search_stopped, 1);
    EXPECT_LE(search::qnode_count, 2001u);
    EXPECT_TRUE(same(save_position(), before));
    EXPECT_EQ(search_ply, 0);
    const MoveWord m = search::pv_table[0][0];
    ASSERT_NE(m, 0u);
    EXPECT_EQ(try_move(m), 1u) << move_to_text(m);
    frontends::new_game();
}
