// Every mate the search announces is there: each mate score of every
// iteration is checked against a brute-force mate search that knows only the
// rules (the move generator, making moves, check), not the search or its
// table. The positions are searched as an analysis GUI drives the engine:
// one game, deeper and deeper searches of the same position in turn, so
// that each search meets the table entries of the ones before it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "support.h"

using namespace core;

using test_support::limits;

namespace {

// ---- The brute force: whether a side forces mate within n of its moves.

class MateProver {
public:
    // The side to move mates within n of its own moves, whatever the other
    // side does.
    bool mates_within(int n) { return n > 0 && answer(n, true); }
    // The side to move is mated now, or within n moves of the other side
    // whatever it plays.
    bool mated_within(int n) { return n >= 0 && answer(n, false); }

private:
    // Known answers by position, moves left and side.
    std::map<std::tuple<uint64_t, int, bool>, bool> known;

    std::vector<MoveWord> legal_moves() {
        generate_moves();
        std::vector<MoveWord> moves;
        for (int i = ply_list_start[search_ply]; i < ply_list_end[search_ply]; ++i)
            if (try_move(move_stack[i].move)) moves.push_back(move_stack[i].move);
        return moves;
    }

    bool answer(int n, bool attacker) {
        const auto at = std::make_tuple(hash_key, n, attacker);
        if (const auto it = known.find(at); it != known.end()) return it->second;
        const bool result = attacker ? attack(n) : defend(n);
        known[at] = result;
        return result;
    }

    bool attack(int n) {
        // Checks first: a forced mate is found sooner that way.
        std::vector<MoveWord> checks, others;
        for (MoveWord m : legal_moves()) {
            apply_move(m);
            (side_in_check(side_to_move) ? checks : others).push_back(m);
            retract_move();
        }
        for (const auto* list : {&checks, &others}) {
            for (MoveWord m : *list) {
                if (n == 1 && list == &others) return false;  // a mate in one gives check
                apply_move(m);
                const bool mated = answer(n - 1, false);
                retract_move();
                if (mated) return true;
            }
        }
        return false;
    }

    bool defend(int n) {
        const std::vector<MoveWord> moves = legal_moves();
        if (moves.empty()) return side_in_check(side_to_move);
        if (n == 0) return false;
        for (MoveWord m : moves) {
            apply_move(m);
            const bool mates = answer(n, true);
            retract_move();
            if (!mates) return false;
        }
        return true;
    }
};

// ---- The search, as a GUI runs it.

struct Announced {
    int depth;
    int score;
    std::string pv;
};
std::vector<Announced> announced;

void keep_iteration(const search::IterationInfo& it) {
    std::string pv;
    for (int i = 0; i < it.pv_length; ++i) pv += std::string(i ? " " : "") + notation::move_to_text(it.pv[i]);
    announced.push_back({it.depth, it.score, pv});
}
constexpr search::SearchOutput KEEPING_OUTPUT{nullptr, nullptr, keep_iteration, nullptr};

constexpr int MATE_BOUND = search::MATE_SCORE - MAX_PLY;

struct Case {
    const char* what;
    const char* fen;
    std::vector<int> depths;  // the searches, in turn
    int mate_in;              // the shortest mate (moves of the side to move; negative: it is mated), 0 for none
};

const Case CASES[] = {
    // Endings: the first three once announced mates one move too short, or
    // none at all, from bounds kept as scores.
    {"king and rook", "8/8/8/8/8/3K4/3R4/1k6 w - - 24 13", {5, 7, 9}, 0},
    {"king and rook", "8/8/8/8/8/2K5/4R3/1k6 w - - 28 15", {5, 7, 9}, 3},
    {"bishop and knight", "2k5/8/3BK3/N7/8/8/8/8 w - - 34 18", {5, 7, 9}, 0},
    {"king and queen", "8/8/7Q/8/K7/8/8/3k4 w - - 0 1", {5, 7, 9}, 0},
    {"king and queen", "8/8/8/4k3/8/8/8/4K2Q w - - 0 1", {5, 7, 9}, 0},
    {"king and rook", "8/8/8/8/4k3/8/8/R3K3 w - - 0 1", {5, 7, 9}, 0},
    {"king and rook, the lone king to move", "1k6/8/1K6/8/8/8/8/7R b - - 0 1", {3, 5, 7}, -2},
    {"two bishops", "k7/8/1K6/8/8/8/3BB3/8 w - - 0 1", {4, 6, 8}, 3},
    {"bishop and knight", "7k/8/4NK2/8/8/8/8/6B1 w - - 0 1", {5, 7, 9}, 0},
    // Middle games: mates in two to four, and no mate.
    {"mate in two, the bishop's sacrifice", "r2qkbnr/ppp2ppp/2np4/4N3/2B1P3/2N5/PPPP1PPP/R1BbK2R w KQkq - 0 6",
     {3, 4, 5}, 2},
    {"mate in two, the queen's sacrifice", "r1bq2r1/b4pk1/p1pp1p2/1p2pP2/1P2P1PB/3P4/1PPQ2P1/R3K2R w KQ - 0 1",
     {3, 4, 5}, 2},
    {"mate in two, the knight's net", "r1b2k1r/ppppq3/5N1p/4P2Q/4PP2/1B6/PP5P/n2K2R1 w - - 1 1", {3, 4, 5}, 2},
    {"mate in four, the smothered king", "r6k/6pp/8/6N1/8/1Q6/8/6K1 w - - 0 1", {4, 6, 8}, 4},
    {"no mate", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {3, 4, 5}, 0},
    {"no mate", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {3, 4, 5}, 0},
};

// The moves of a mate score, as UCI counts them (negative: mated).
int mate_moves(int score) {
    return score > 0 ? (search::MATE_SCORE - score + 1) / 2 : -((search::MATE_SCORE + score) / 2);
}

TEST(AnnouncedMates, EveryMateAnnouncedIsForcedAndTheShortestIsFound) {
    test_support::DriverSettings settings;
    limits.use_book = false;
    limits.time_budget_ms = 1000000;
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
        frontends::new_game();
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        MateProver prover;
        for (int depth : c.depths) {
            limits.depth_limit = depth;
            announced.clear();
            search::choose_computer_move(KEEPING_OUTPUT, limits);
            ASSERT_EQ(search_ply, 0);
            for (const Announced& a : announced) {
                if (a.score > -MATE_BOUND && a.score < MATE_BOUND) continue;
                const int n = mate_moves(a.score);
                const bool forced = n > 0 ? prover.mates_within(n) : prover.mated_within(-n);
                EXPECT_TRUE(forced) << "depth " << a.depth << " (of go depth " << depth << ") announced mate " << n
                                    << " with " << a.pv << ", which is not forced";
            }
            // The search sees a mate once the mated position lies above its
            // horizon (ply 2n - 1 for a mate in n, 2n for mated in n), and
            // then announces it exactly.
            const int shortest = c.mate_in > 0 ? 2 * c.mate_in : 1 - 2 * c.mate_in;
            for (const Announced& a : announced) {
                if (c.mate_in == 0 || a.depth < shortest) continue;
                EXPECT_EQ(a.score > -MATE_BOUND && a.score < MATE_BOUND ? 0 : mate_moves(a.score), c.mate_in)
                    << "depth " << a.depth << ": " << a.pv;
            }
        }
    }
}

// The shortest mates of the cases, as the brute force finds them: the
// table above is right, so the test's second check means what it says.
TEST(AnnouncedMates, TheCasesMatesAreTheShortest) {
    for (const Case& c : CASES) {
        if (c.mate_in == 0) continue;
        SCOPED_TRACE(c.fen);
        frontends::new_game();
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        MateProver prover;
        if (c.mate_in > 0) {
            EXPECT_TRUE(prover.mates_within(c.mate_in));
            EXPECT_FALSE(prover.mates_within(c.mate_in - 1));
        } else {
            EXPECT_TRUE(prover.mated_within(-c.mate_in));
            EXPECT_FALSE(prover.mated_within(-c.mate_in - 1));
        }
    }
}

}  // namespace
