#include <gtest/gtest.h>

#include <cstdlib>

#include "core/hash.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/movetext.h"

using namespace core;
using namespace notation;

TEST(GnuRandom, FollowsTheGnuSequenceForSeed12345) {
    GnuRandom rng(12345);
    const int expected[] = {383100999, 858300821, 357768173, 455528251, 133005921};
    for (int v : expected) EXPECT_EQ(rng.next(), v);
}

TEST(GnuRandom, MatchesTheCLibraryForOtherSeeds) {
    // This machine's C library is the GNU one; the reproduction must agree.
    for (unsigned seed : {0u, 1u, 42u, 4000000000u}) {
        GnuRandom rng(seed);
        std::srand(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(rng.next(), std::rand()) << "seed " << seed << " draw " << i;
    }
}

TEST(Zobrist, KeysAsPublished) {
    EXPECT_EQ(zobrist.piece[0][WHITE][0], 14750343688133486663ULL);
    EXPECT_EQ(zobrist.side, 1711357158566751167ULL);
    frontends::new_game();
    EXPECT_EQ(hash_key, 87943689328544900ULL);
    ASSERT_NE(find_coordinate_move("e2e4"), 0u);
    ASSERT_TRUE(apply_move(find_coordinate_move("e2e4")));
    EXPECT_EQ(hash_key, 3426749080710797859ULL);
    EXPECT_EQ(hash_key, compute_hash());
    frontends::new_game();
}

TEST(Zobrist, SideAndCastleTermsCompose) {
    frontends::new_game();
    const uint64_t white = compute_hash();
    side_to_move = BLACK;
    opponent = WHITE;
    EXPECT_EQ(compute_hash() ^ white, zobrist.side);
    side_to_move = WHITE;
    opponent = BLACK;
    castle_rights = 5;
    EXPECT_EQ(compute_hash() ^ white, zobrist.castle[15] ^ zobrist.castle[5]);
    frontends::new_game();
}

// A move's key is not computed from the whole board but from running
// shares kept as the board changes; whatever else wrote the position (an
// edit, a change of side, rights or en-passant square, a key written by
// hand) must not leave a wrong key after the next move. Each edit below is
// made with the key left as it was, between moves and between a move and
// its take-back; after every move the key must equal the full computation,
// and a take-back must give back the key the position had before the move.
TEST(Zobrist, KeyStaysExactAcrossEditsThatLeaveItStale) {
    struct Edit {
        const char* name;
        void (*apply)();
    };
    const Edit edits[] = {
        {"board edit", [] { ASSERT_EQ(edit_square("N@d4"), 1); }},
        {"cell emptied", [] { put_cell(9, EMPTY_CELL); }},
        {"side changed", [] {
             side_to_move ^= 1;
             opponent ^= 1;
         }},
        {"castle rights dropped", [] { castle_rights = 0; }},
        {"en-passant square set", [] { ep_square = 44; }},
        {"key overwritten", [] { hash_key = 12345; }},
        {"key recomputed", [] { hash_key = compute_hash(); }},
        {"cell emptied, key recomputed", [] {
             put_cell(9, EMPTY_CELL);
             hash_key = compute_hash();
         }},
    };
    const char* moves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"};
    for (const Edit& edit : edits) {
        for (int at = 0; at <= 4; ++at) {
            for (bool inside : {false, true}) {
                frontends::new_game();
                for (int i = 0; i < at; ++i) ASSERT_TRUE(apply_move(find_coordinate_move(moves[i])));
                const uint64_t before = hash_key;
                const MoveWord m = find_coordinate_move(moves[at]);
                ASSERT_NE(m, 0u);
                if (inside) {
                    // Edited between the move and its take-back.
                    ASSERT_TRUE(apply_move(m));
                    edit.apply();
                    retract_move();
                    EXPECT_EQ(hash_key, before) << edit.name;
                    EXPECT_TRUE(position_is_consistent()) << edit.name;
                } else {
                    edit.apply();
                }
                // Every legal move now, and one more ply below each.
                generate_root_moves();
                for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
                    const uint64_t key = hash_key;
                    if (!apply_move(move_stack[i].move)) {
                        EXPECT_EQ(hash_key, key);
                        continue;
                    }
                    EXPECT_EQ(hash_key, compute_hash()) << edit.name << " " << move_to_text(move_stack[i].move);
                    generate_moves();
                    const int p = search_ply;
                    for (int j = ply_list_start[p]; j < ply_list_end[p]; ++j) {
                        if (!apply_move(move_stack[j].move)) continue;
                        EXPECT_EQ(hash_key, compute_hash()) << edit.name;
                        retract_move();
                    }
                    retract_move();
                    EXPECT_EQ(hash_key, key) << edit.name;
                }
                search_ply = 0;
            }
        }
    }
    frontends::new_game();
}
