// A polyglot book gathered from games: the entries the PGN compiler writes
// when its output is a .bin file, weighed as polyglot's own `make-book`
// weighs them, so that the two programs make the same book of a collection.
//
// Every move taken adds to the entry {polyglot key before the move, move}:
// one more game (n) and the mover's score (sum: 2 for a won game, 1 for a
// drawn one or one of unknown result, 0 for a lost one). A move repeated in
// one game counts each time. When the n of a move reaches 16384, both
// counters of every move of that position are halved, rounding up, so the
// weights fit 15 bits and keep their proportions. The book keeps the entries played in at least
// POLYGLOT_MIN_GAMES games whose sum is not 0 (a move only the losing side
// ever played is dropped), weight = sum, learn = 0, sorted by key, the
// entries of one key by weight, heaviest first, and equal weights in the
// order their moves were first met.
//
// The entries live in gathered_entries (in the order first met) with an
// open-addressing index over them; both grow with the collection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "book/polyglot.h"

namespace book {

constexpr int POLYGLOT_MIN_GAMES = 3;
constexpr uint32_t POLYGLOT_HALVING_GAMES = 16384;

// The score of a game for the side that moved, from its Result tag.
enum class GameResult : int { UNKNOWN = 0, WHITE_WINS, BLACK_WINS, DRAW };
int result_score(GameResult result, int mover);  // mover: core::WHITE or core::BLACK

struct GatheredEntry {
    uint64_t key;
    uint16_t move;
    uint32_t games;  // n
    uint32_t score;  // sum
};

extern std::vector<GatheredEntry> gathered_entries;

// Forgets every entry gathered (and the keys remembered).
void clear_polyglot_entries();
// polyglot_key() of the position as it stands, remembered by the engine's
// own key of the position: the openings of a collection come back game
// after game, and the polyglot key is computed from the whole board.
uint64_t gathered_position_key();
// Counts one occurrence of `move` in the position of `key`, scored `score`.
void gather_polyglot_move(uint64_t key, uint16_t move, int score);
// The book from what was gathered: the kept entries, in the file's order.
std::vector<PolyglotEntry> polyglot_book_entries();

}  // namespace book
