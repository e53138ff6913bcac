// Zobrist keys of positions. The keys are drawn from the GNU C library's
// rand() sequence for the seed 12345 and are part of the book file format:
// a book only matches positions when the keys are exactly these.
#pragma once

#include <array>
#include <cstdint>

#include "core/position.h"

namespace core {

// The GNU C library's srand()/rand() (the additive feedback generator it
// uses for rand), reproduced so that the keys do not depend on the C
// library the engine is built with.
class GnuRandom {
public:
    explicit GnuRandom(uint32_t seed = 1) { seed_with(seed); }
    void seed_with(uint32_t seed);
    int next();  // 0 .. 2147483647

private:
    std::array<int32_t, 34> ring_{};
    int front_ = 0;
};

// The generator behind the book's random choice; reseeded from the clock at
// start-up.
extern GnuRandom book_random;

struct ZobristKeys {
    uint64_t piece[6][2][64];  // [kind - 1][color][square]
    uint64_t en_passant[65];   // [ep_square], NO_SQUARE included
    uint64_t castle[16];       // [castle_rights]
    uint64_t side;             // Black to move
};
extern ZobristKeys zobrist;

void init_zobrist_keys();
uint64_t compute_hash();

// One cell's share of the key: nothing for an empty cell.
inline uint64_t cell_key(BoardCell cell, int sq) {
    return cell.color != NO_COLOR ? zobrist.piece[cell.kind - 1][cell.color][sq] : 0;
}

// Make/retract update hash_key by the cells and fields they change, which is
// exact only from a key that was exact before. The key is known to be fresh
// (equal to compute_hash()) while the state it was noted for still stands:
// the key itself, the side to move, the castle rights, the en-passant
// square and the count of board edits are as noted. Any other write to the
// position (an edit, a FEN load, a change of side or rights) breaks the
// match, and the next move recomputes the key in full.
struct KeyBasis {
    uint64_t key;
    int side, castle, ep;
    uint32_t edits;
    bool valid;
};
extern KeyBasis key_basis;

inline bool key_is_fresh() {
    return key_basis.valid && key_basis.key == hash_key && key_basis.side == side_to_move &&
           key_basis.castle == castle_rights && key_basis.ep == ep_square && key_basis.edits == board_edits;
}
// hash_key is exact for the position as it stands.
inline void note_fresh_key() { key_basis = {hash_key, side_to_move, castle_rights, ep_square, board_edits, true}; }
inline void forget_fresh_key() { key_basis.valid = false; }
// hash_key = compute_hash(), noted as fresh.
void refresh_key();

}  // namespace core
