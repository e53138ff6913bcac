// Zobrist keys of positions. The keys are drawn from the GNU C library's
// rand() sequence for the seed 12345 and are part of the book file format:
// a book only matches positions when the keys are exactly these.
#pragma once

#include <array>
#include <cstdint>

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

}  // namespace core
