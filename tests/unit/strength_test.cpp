// The weakened levels: the rating table, the spread of the choices at a low
// and a higher level, and no piece left to a one-move capture above the
// lowest levels.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "eval/evaluate.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/strength.h"
#include "support.h"

using test_support::limits;

namespace {

using namespace core;

// The limits (with their strength) back at their defaults around a test,
// and no waiting meanwhile.
struct StrengthSettings {
    test_support::DriverSettings driver;
    int64_t floor = search::thought_floor_ms;
    StrengthSettings() { search::thought_floor_ms = 0; }
    ~StrengthSettings() { search::thought_floor_ms = floor; }
};

void set_up(const char* fen) {
    frontends::new_game();
    ASSERT_EQ(notation::set_up_fen_record(fen), notation::FenRecord::SET_UP) << fen;
}

// The move the engine plays at a skill level in the position of `fen`, in
// the game of `seed` (a weakened level stops at its own depth).
std::string move_at(const char* fen, int skill, uint64_t seed, int depth = 32) {
    set_up(fen);
    search::fix_seed(seed);
    search::new_strength_game();
    limits.strength.skill_level = skill;
    limits.strength.limit_strength = false;
    limits.use_book = false;
    limits.depth_limit = depth;
    limits.time_budget_ms = 1000000;
    search::choose_computer_move(search::QUIET_OUTPUT, limits);
    return notation::move_to_text(search::pv_table[0][0]);
}

// An open game, Black to move, with several sound replies.
constexpr const char* ITALIAN = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";

TEST(Strength, LevelsFollowTheRatingTable) {
    StrengthSettings keep;
    for (size_t i = 1; i < search::RATING_TABLE.size(); ++i) {
        EXPECT_LT(search::RATING_TABLE[i - 1].level, search::RATING_TABLE[i].level);
        EXPECT_LT(search::RATING_TABLE[i - 1].rating, search::RATING_TABLE[i].rating);
    }
    EXPECT_EQ(search::RATING_TABLE.back().level, search::FULL_LEVEL);
    limits.strength.limit_strength = true;
    for (const search::RatedLevel& point : search::RATING_TABLE) {
        limits.strength.strength_rating = point.rating;
        EXPECT_EQ(search::strength_level(limits.strength), point.level) << point.rating;
    }
    limits.strength.strength_rating = search::STRENGTH_RATING_MAX;
    EXPECT_FALSE(search::strength_limited(limits.strength));
    limits.strength.strength_rating = search::STRENGTH_RATING_MAX - 1;
    EXPECT_TRUE(search::strength_limited(limits.strength));
    // UCI_Elo rules only with UCI_LimitStrength; otherwise Skill Level does.
    limits.strength.limit_strength = false;
    limits.strength.skill_level = search::SKILL_LEVEL_MAX;
    EXPECT_FALSE(search::strength_limited(limits.strength));
    limits.strength.skill_level = 7;
    EXPECT_EQ(search::strength_level(limits.strength), 700);
}

TEST(Strength, WeakerLevelsLookLessDeepAndStrayFurther) {
    for (int level = search::LEVEL_STEP; level < search::FULL_LEVEL; level += search::LEVEL_STEP) {
        const search::WeakPlay lower = search::weak_play(level - search::LEVEL_STEP), w = search::weak_play(level);
        EXPECT_LE(lower.depth_cap * 100 + lower.deeper_percent, w.depth_cap * 100 + w.deeper_percent) << level;
        EXPECT_GE(lower.push_cp, w.push_cp) << level;
        EXPECT_GE(lower.margin_cp, w.margin_cp) << level;
        EXPECT_GE(w.lines, 2) << level;
    }
    EXPECT_EQ(search::weak_play(0).depth_cap, 1);
    EXPECT_EQ(search::weak_play(0).deeper_percent, 0);
}

// Between two depths a level goes one ply deeper in about its share of the
// positions, and never more than one.
TEST(Strength, ALevelBetweenTwoDepthsGoesDeeperInItsShareOfMoves) {
    search::fix_seed(7);
    search::new_strength_game();
    for (int level : {0, 200, 1000, 1900}) {
        const search::WeakPlay w = search::weak_play(level);
        int deeper = 0;
        constexpr int KEYS = 2000;
        for (uint64_t key = 1; key <= KEYS; ++key) {
            const int d = search::weak_depth(w, key * 0x9E3779B97F4A7C15ull);
            ASSERT_TRUE(d == w.depth_cap || d == w.depth_cap + 1) << level;
            deeper += d > w.depth_cap;
        }
        EXPECT_NEAR(deeper * 100.0 / KEYS, w.deeper_percent, 4.0) << level;
    }
}

TEST(Strength, TheSameSeedGivesTheSameMoveAndSeedsVary) {
    StrengthSettings keep;
    std::map<std::string, int> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        const std::string first = move_at(ITALIAN, 3, seed);
        EXPECT_EQ(move_at(ITALIAN, 3, seed), first) << seed;
        ++seen[first];
    }
    EXPECT_GE(seen.size(), 2u);
}

TEST(Strength, ALowLevelPlaysSeveralMovesAndAHigherOneTheBestMoreOften) {
    StrengthSettings keep;
    const std::string best = move_at(ITALIAN, search::SKILL_LEVEL_MAX, 1, 6);
    constexpr int GAMES = 40;
    std::map<std::string, int> low, high;
    for (uint64_t seed = 1; seed <= GAMES; ++seed) {
        ++low[move_at(ITALIAN, 0, seed)];
        ++high[move_at(ITALIAN, 14, seed)];
    }
    EXPECT_GE(low.size(), 3u);
    EXPECT_GT(low[best], 0) << best;
    EXPECT_GT(high[best], low[best]) << best;
}

// Whether the side that just moved has left a knight, bishop, rook or queen
// where the side to move captures it for less, or for nothing.
bool piece_left_en_prise() {
    const int mover = opponent;
    for (int s = 0; s < 64; ++s) {
        const BoardCell c = board[s];
        if (c.color != mover || c.kind < KNIGHT || c.kind > QUEEN) continue;
        generate_root_moves();
        for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
            const MoveWord m = move_stack[i].move;
            if (move_to(m) != s || !try_move(m)) continue;
            const int attacker = board[move_from(m)].kind;
            if (eval::PIECE_VALUE[attacker] < eval::PIECE_VALUE[c.kind] || !square_attacked(s, mover)) return true;
        }
    }
    return false;
}

// Quiet middlegame positions, with pieces to leave hanging on both sides.
constexpr const char* QUIET[] = {
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "r2qkb1r/pp1n1ppp/2p1pn2/3p1b2/2PP4/1QN1PN2/PP3PPP/R1B1KB1R w KQkq - 0 7",
    "r1bqk2r/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 6",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 11",
    "r1b2rk1/pp1nqppp/2pbpn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B2RK1 b - - 0 9",
    "rn1qkb1r/pp3ppp/2p1pn2/3p1b2/2PP4/4PN2/PP1N1PPP/R1BQKB1R b KQkq - 0 6",
};

TEST(Strength, NoPieceLeftToAOneMoveCaptureAboveTheLowestLevels) {
    StrengthSettings keep;
    for (const char* fen : QUIET) {
        set_up(fen);
        limits.strength.skill_level = search::SKILL_LEVEL_MAX;
        limits.use_book = false;
        limits.depth_limit = 5;
        search::choose_computer_move(search::QUIET_OUTPUT, limits);
        ASSERT_TRUE(play_move(search::pv_table[0][0]));
        if (piece_left_en_prise()) continue;  // full strength leaves one too: no case
        for (int skill : {4, 6, 8, 10, 12}) {
            for (uint64_t seed = 1; seed <= 8; ++seed) {
                const std::string m = move_at(fen, skill, seed);
                ASSERT_TRUE(play_move(search::pv_table[0][0]));
                EXPECT_FALSE(piece_left_en_prise()) << fen << " skill " << skill << " seed " << seed << ": " << m;
            }
        }
    }
}

}  // namespace
