// Zobrist keys of positions. The keys are drawn from the GNU C library's
// rand() sequence for the seed 12345 and are part of the book file format:
// a book only matches positions when the keys are exactly these. The key
// of the position itself, which reads the board, is the position's
// (core/position.h: hash_key, position_key, compute_hash).
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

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
    uint64_t castle[ALL_CASTLE_RIGHTS + 1];  // [castle_rights]
    uint64_t side;             // Black to move
};
extern ZobristKeys zobrist;

// Draws the keys; core::set_cell_keys then puts the pieces' keys into the
// position's cell terms.
void init_zobrist_keys();

// One cell's share of the key: nothing for an empty cell.
inline uint64_t cell_key(BoardCell cell, int sq) {
    return cell.color != NO_COLOR ? zobrist.piece[cell.kind - 1][cell.color][sq] : 0;
}

// A position's key from its parts: the share of its cells (the exclusive
// or of their keys), its castle rights, en-passant square and side to move.
inline uint64_t key_from_parts(uint64_t cells, int rights, int ep, int side) {
    return cells ^ zobrist.castle[rights & ALL_CASTLE_RIGHTS] ^ zobrist.en_passant[ep] ^ (zobrist.side & -uint64_t(side == BLACK));
}

}  // namespace core
