// The console's diagnostics: the move list of "movegen" and the table's
// "cross" distribution around the game's ply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/movegen.h"
#include "core/position.h"
#include "frontends/diagnostics.h"
#include "frontends/game.h"
#include "search/search.h"
#include "search/tt.h"
#include "support.h"

using namespace core;
using namespace search;
using test_support::place;

namespace {

// "movegen"'s list of the moves generated last.
std::string listing(MoveListing which) {
    // The printed list is whatever the last generator call left behind, so a test must call
    // generate_root_moves or generate_moves first.
    return test_support::printed([which] { frontends::print_move_list(which); });
}

TEST(ListMoves, InitialPositionOutput) {
    frontends::new_game();
    // The history scores are global and the strings below fix the exact move order, so they are
    // zeroed before generating to keep earlier searches from mattering.
    std::memset(search::history_scores, 0, sizeof search::history_scores);
    generate_root_moves();
    // The unfiltered list holds both castles although pieces still stand between king and rooks:
    // 16 pawn moves, 4 knight moves and 2 castles make 22.
    EXPECT_EQ(listing(MoveListing::ALL),
              "\nPossible Moves:\n"
              "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
              "b1c3 b1a3 g1h3 g1f3 e1g1 e1c1 "
              "\nTotal Moves: 22\n\n");
    // The legal list drops only e1g1 and e1c1, 22 - 2 = 20, and keeps the order of the rest.
    EXPECT_EQ(listing(MoveListing::LEGAL),
              "\nPossible Moves:\n"
              "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
              "b1c3 b1a3 g1h3 g1f3 "
              "\nTotal Moves: 20\n\n");
    // The listing leaves the position as it was.
    EXPECT_EQ(hash_key, 87943689328544900ULL);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(search_ply, 0);
}

TEST(ListMoves, NoMovesAndPromotions) {
    place("ka8 Qb6 Ke1", BLACK);  // stalemate
    generate_root_moves();
    EXPECT_EQ(listing(MoveListing::LEGAL), "\nPossible Moves:\n\nTotal Moves: 0\n\n");
    generate_moves();
    // All three king steps land on squares the b6 queen attacks, so they are listed here and
    // missing from the legal list above, which still prints its heading and a zero total.
    EXPECT_EQ(listing(MoveListing::ALL), "\nPossible Moves:\na8b8 a8a7 a8b7 \nTotal Moves: 3\n\n");

    place("Pe7 Ka1 kh1", WHITE);
    generate_moves();
    // One pawn step gives four entries, told apart by the piece letter, and the king adds three: 4
    // + 3 = 7.
    EXPECT_EQ(listing(MoveListing::LEGAL),
              "\nPossible Moves:\ne7e8n e7e8b e7e8r e7e8q a1b1 a1a2 a1b2 \nTotal Moves: 7\n\n");
    frontends::new_game();
}

TEST(ListMoves, APinnedPieceIsListedPseudoLegallyAndHiddenFromTheLegalList) {
    // The bishop on e2 is pinned by the rook on e8.
    place("Ke1 Be2 Nb1 re8 kh8", WHITE);
    generate_root_moves();
    const std::string all = listing(MoveListing::ALL);
    generate_moves();
    const std::string legal = listing(MoveListing::LEGAL);
    EXPECT_NE(all.find("e2d3 "), std::string::npos) << all;
    EXPECT_EQ(legal.find("e2d3 "), std::string::npos) << legal;
    // The bare square also matches moves that end on e2, but the king cannot step onto its own
    // bishop and the b1 knight does not reach it, so any hit would be a bishop move.
    EXPECT_EQ(legal.find("e2"), std::string::npos) << legal;
    frontends::new_game();
}

TEST(TableDistribution, ClearedTableAtPlyZero) {
    frontends::new_game();
    // A nonzero key is needed, since key 0 marks an empty slot and would leave nothing for
    // tt_clear to remove.
    core::hash_key = 99;
    tt_store(0, 3, 1, BOUND_EXACT);
    tt_clear();
    ASSERT_EQ(core::game_ply, 0);
    // The window would start at ply -20 and is cut to 0, leaving 0..19. A row ends after each ply
    // divisible by 3, so ply 0 stands alone.
    EXPECT_EQ(test_support::printed(frontends::print_table_distribution),
              "hply   0:          0     \n"
              "hply   1:          0     hply   2:          0     hply   3:          0     \n"
              "hply   4:          0     hply   5:          0     hply   6:          0     \n"
              "hply   7:          0     hply   8:          0     hply   9:          0     \n"
              "hply  10:          0     hply  11:          0     hply  12:          0     \n"
              "hply  13:          0     hply  14:          0     hply  15:          0     \n"
              "hply  16:          0     hply  17:          0     hply  18:          0     \n"
              "hply  19:          0     "
              "\nTotal entries: 0\tTable size: 31250\tTable memory footprint: 1 MB\n");
    frontends::new_game();
}

TEST(TableDistribution, WindowAroundTheGamePly) {
    tt_clear();
    const struct {
        uint64_t key;
        int stamp;
    } stores[] = {
        {1, 4},    // below the window 5..44
        {2, 5},    {3, 30}, {4, 30}, {5, 44},
        {6, 45},   // at its end, not counted
        {0, 10},   // key 0: an empty slot whatever its stamp
    };
    for (const auto& s : stores) {
        // The entry is stored under the global key, so it must be set before each tt_store.
        core::hash_key = s.key;
        tt_store(0, s.stamp, 0, BOUND_EXACT);
    }
    // The window runs from 25 - 20 = 5 to 25 + 19 = 44.
    core::game_ply = 25;
    const std::string out = test_support::printed(frontends::print_table_distribution);
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "hply   5:          1     hply   6:          0     \n");
    EXPECT_NE(out.find("hply  30:          2     "), std::string::npos) << out;
    EXPECT_NE(out.find("hply  10:          0     "), std::string::npos) << out;
    // The total covers the window only: one entry at 5, two at 30 and one at 44 make 4 of the
    // seven stores.
    EXPECT_NE(out.find("hply  42:          0     \nhply  43:          0     hply  44:          1     "
                       "\nTotal entries: 4\tTable size: 31250\tTable memory footprint: 1 MB\n"),
              std::string::npos)
        << out;
    // Plies are padded to three columns, so three spaces before the 4 match ply 4 alone and not 40
    // to 44.
    EXPECT_EQ(out.find("hply   4"), std::string::npos) << out;
    EXPECT_EQ(out.find("hply  45"), std::string::npos) << out;
    frontends::new_game();
}

}  // namespace
