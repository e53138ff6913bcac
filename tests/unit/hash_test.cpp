#include <gtest/gtest.h>

#include <cstdlib>

#include "frontends/game.h"
#include "core/hash.h"
#include "core/makemove.h"
#include "notation/movetext.h"
#include "core/position.h"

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
