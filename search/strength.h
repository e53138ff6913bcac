// Playing below full strength, for people who want an opponent they can
// beat: the levels the protocols and the console set, and how a level
// weakens the search.
//
// A level is a number of hundredths of a skill step, from 0 (a beginner)
// to FULL_LEVEL (the engine as it is). Skill Level n is level n * 100; a
// requested rating is turned into a level through RATING_TABLE, the
// ratings the levels measured in matches (scripts/calibrate-strength.sh),
// on Stockfish's UCI_Elo scale at 10 s + 0.1 s.
//
// A weakened search looks only a few plies deep (fewer as the level falls;
// a level between two depths looks one ply deeper in a share of its moves
// that grows with the level, so that strength rises with every step rather
// than at the depths alone), keeps several root lines, and plays one of those near the best: each
// candidate's score gets a random push, and the highest pushed score is
// played. Lines more than the level's margin below the best are never
// played, and above the lowest levels the margin is less than a minor
// piece, so a piece is not left to a one-move capture that the search
// sees. The pushes come from a generator seeded once a game (fix_seed holds
// the seed for tests) and mixed with the position's key, so that a game
// replayed with the same seed gets the same moves whatever came before it.
//
// At full strength (FULL_STRENGTH: limit_strength off and skill_level at
// SKILL_LEVEL_MAX) nothing here touches the search.
#pragma once

#include <array>
#include <cstdint>

namespace search {

constexpr int SKILL_LEVEL_MIN = 0;
constexpr int SKILL_LEVEL_MAX = 20;
constexpr int LEVEL_STEP = 100;  // hundredths of a skill step
constexpr int FULL_LEVEL = SKILL_LEVEL_MAX * LEVEL_STEP;

// Measured rating of each calibrated level, lowest first; the last is full
// strength. Ratings between two entries are interpolated. From a run of
// scripts/calibrate-strength.sh (2,110 games at 10 s + 0.1 s; the README has
// its table).
struct RatedLevel {
    int level;
    int rating;
};
constexpr std::array<RatedLevel, 11> RATING_TABLE{{
    {0, 214},
    {200, 419},
    {400, 566},
    {600, 909},
    {800, 1151},
    {1000, 1320},
    {1200, 1444},
    {1400, 1492},
    {1600, 1556},
    {1800, 1569},
    {FULL_LEVEL, 1732},
}};
constexpr int STRENGTH_RATING_MIN = RATING_TABLE.front().rating;
constexpr int STRENGTH_RATING_MAX = RATING_TABLE.back().rating;

// The strength asked for, as UCI names its settings: with limit_strength,
// strength_rating chooses the level; otherwise skill_level does. A search
// gets it with its limits (search/driver.h); the front ends keep the one
// their options set.
struct Strength {
    bool limit_strength = false;
    int strength_rating = STRENGTH_RATING_MAX;  // STRENGTH_RATING_MIN .. STRENGTH_RATING_MAX
    int skill_level = SKILL_LEVEL_MAX;          // SKILL_LEVEL_MIN .. SKILL_LEVEL_MAX
    bool operator==(const Strength&) const = default;
};
constexpr Strength FULL_STRENGTH{};

// The level a rating asks for (clamped to the table).
int level_for_rating(int rating);
// The level of a strength, and whether it is below full strength.
int strength_level(const Strength& s);
bool strength_limited(const Strength& s);

// What a level does to one search.
struct WeakPlay {
    int depth_cap;       // the deepest iteration (one more in deeper_percent of the moves)
    int deeper_percent;  // 0 .. 99
    int lines;           // root lines searched, the candidates
    int push_cp;         // the random push of a candidate, 0 .. push_cp
    int margin_cp;       // a candidate this far below the best is never played
    int64_t thought_ms;  // a search that ends sooner waits (thought_floor_ms)
};
WeakPlay weak_play(int level);

// The deepest iteration of one search at the level of w, in the position
// of position_key: w.depth_cap, or one more with the chance w.deeper_percent,
// drawn from the game's seed and the key as the candidates are.
int weak_depth(const WeakPlay& w, uint64_t position_key);

// The shortest time a weakened search takes (it waits after an early end,
// for at most half its budget): an answer that comes at once would look
// careless. Tests lower it.
extern int64_t thought_floor_ms;

// A new game's seed: from the clock, unless a seed is held.
void new_strength_game();
// Holds the seed of every game from now on (a test's fixed seed).
void fix_seed(uint64_t seed);

// The candidate to play among `count` root lines, best first, with the
// scores given: the one whose score plus its random push is highest among
// those within the margin. The draws depend on the game's seed and the
// position's key only.
int choose_candidate(const int* scores, int count, int level, uint64_t position_key);

}  // namespace search
