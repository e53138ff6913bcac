#include "search/strength.h"

#include "util/clock.h"

namespace search {

int64_t thought_floor_ms = 250;

namespace {

uint64_t game_seed = 0;
bool seed_held = false;

// SplitMix64: one step of a generator with good bits from any state.
uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The game's first draw in a position: the same for the same seed and key,
// whatever came before it in the game.
uint64_t position_draw(uint64_t position_key) { return mix(game_seed ^ mix(position_key)); }

// A straight line between two table points, rounded down.
int between(int x, int x0, int y0, int x1, int y1) { return y0 + (x - x0) * (y1 - y0) / (x1 - x0); }

}  // namespace

int level_for_rating(int rating) {
    if (rating <= RATING_TABLE.front().rating) return RATING_TABLE.front().level;
    for (size_t i = 1; i < RATING_TABLE.size(); ++i) {
        const RatedLevel& lo = RATING_TABLE[i - 1];
        const RatedLevel& hi = RATING_TABLE[i];
        if (rating <= hi.rating) return between(rating, lo.rating, lo.level, hi.rating, hi.level);
    }
    return FULL_LEVEL;
}

int strength_level(const Strength& s) {
    if (s.limit_strength) return level_for_rating(s.strength_rating);
    return s.skill_level * LEVEL_STEP;
}

bool strength_limited(const Strength& s) { return strength_level(s) < FULL_LEVEL; }

// A level looks 1 + 7·level/20 plies ahead: one ply (and the captures
// after it) at the lowest, seven and often eight at the highest limited
// level, the fraction being the share of moves that look one ply further.
// The push and the margin shrink as the level rises. Below LOW_LEVELS the
// margin passes a minor piece: a beginner's level may drop one.
WeakPlay weak_play(int level) {
    constexpr int LOW_LEVELS = 4 * LEVEL_STEP;
    WeakPlay w{};
    const int depth_hundredths = 100 + level * 7 * 100 / FULL_LEVEL;
    w.depth_cap = depth_hundredths / 100;
    w.deeper_percent = depth_hundredths % 100;
    w.lines = level < FULL_LEVEL / 2 ? 5 : 4;
    w.push_cp = 20 + (FULL_LEVEL - level) * 230 / FULL_LEVEL;
    w.margin_cp = level < LOW_LEVELS ? 600 - level : between(level, LOW_LEVELS, 200, FULL_LEVEL, 50);
    w.thought_ms = thought_floor_ms;
    return w;
}

void new_strength_game() {
    if (!seed_held) game_seed = mix(uint64_t(util::clock_ms()));
}

void fix_seed(uint64_t seed) {
    seed_held = true;
    game_seed = seed;
}

int weak_depth(const WeakPlay& w, uint64_t position_key) {
    // Its own stream of the game's draws, apart from the candidates' pushes.
    constexpr uint64_t DEPTH_STREAM = 0xD1B54A32D192ED03ull;
    return w.depth_cap + (position_draw(position_key ^ DEPTH_STREAM) % 100 < uint64_t(w.deeper_percent) ? 1 : 0);
}

int choose_candidate(const int* scores, int count, int level, uint64_t position_key) {
    if (count <= 1) return 0;
    const WeakPlay w = weak_play(level);
    uint64_t state = position_draw(position_key);
    int chosen = 0;
    long best_key = 0;
    for (int i = 0; i < count; ++i) {
        state = mix(state);
        if (scores[i] < scores[0] - w.margin_cp) continue;
        const long key = long(scores[i]) + long(state % uint64_t(w.push_cp + 1));
        if (i == 0 || key > best_key) {
            chosen = i;
            best_key = key;
        }
    }
    return chosen;
}

}  // namespace search
