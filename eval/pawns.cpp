#include "eval/pawns.h"

#include <cstdint>
#include <cstdlib>

#include "core/position.h"

namespace eval {

std::array<int, 2> pawn_count;
std::array<std::array<int, 10>, 2> pawn_file_count;
std::array<std::array<int, 10>, 2> pawn_file_rank;

void clear_pawn_tables() {
    pawn_count = {0, 0};
    for (int c = 0; c < 2; ++c) {
        pawn_file_count[c].fill(0);
        pawn_file_rank[c].fill(NO_PAWN_RANK);
    }
}

void scan_pawns() {
    using namespace core;
    clear_pawn_tables();
    for (int s = 0; s < 64; ++s)
        if (board[s].kind == PAWN) note_pawn(s, board[s].color);
}

int pawn_structure_score(int c) {
    if (pawn_count[c] == 0) return 0;
    const bool opponent_has_pawns = pawn_count[core::other(c)] > 0;
    const auto& count = pawn_file_count[c];
    const auto& rank = pawn_file_rank[c];
    int score = 0;
    for (int i = 1; i <= 8; ++i) {
        const int n = count[i];
        if (n >= 1) {
            score += 50 - 50 * n;
            if (count[i - 1] == 0 && count[i + 1] == 0) score -= 30;
        }
        if (!opponent_has_pawns) score += 50;
        // Neighbour pairs (0,a) .. (g,h); h is never compared with file 9.
        if (std::abs(rank[i - 1] - rank[i]) <= 1) score += 10;
    }
    return score;
}

namespace {

constexpr std::array<uint8_t, 256> BITS_OF_BYTE = [] {
    std::array<uint8_t, 256> bits{};
    for (int b = 0; b < 256; ++b) bits[size_t(b)] = uint8_t((b & 1) + (b >> 1 & 1) + (b >> 2 & 1) + (b >> 3 & 1) +
                                                            (b >> 4 & 1) + (b >> 5 & 1) + (b >> 6 & 1) + (b >> 7 & 1));
    return bits;
}();

// The files (bit f for file f) that hold a square of the set.
inline unsigned files_of(uint64_t squares) {
    squares |= squares >> 32;
    squares |= squares >> 16;
    squares |= squares >> 8;
    return unsigned(squares & 0xFF);
}

inline int count_squares(uint64_t b) {
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((b * 0x0101010101010101ULL) >> 56);
}

// The term with `count` counting the squares of a set.
template <typename Count>
inline int shape_score(uint64_t own, Count count) {
    constexpr uint64_t FILE_H = 0x8080808080808080ULL;
    const unsigned files = files_of(own), empty = ~files & 0xFF;
    // Per file with pawns: 50 - 50 a pawn, and -30 with no pawn beside it.
    const unsigned isolated = files & ~(files << 1 | files >> 1);
    int score = 50 * count(files) - 50 * count(own) - 30 * count(isolated);
    // +10 for each file whose left neighbour (the one of file a imaginary,
    // never with a pawn) has no pawn when it has none either ...
    score += 10 * count(empty & (empty << 1 | 1));
    // ... or whose highest pawn stands within a rank of its left
    // neighbour's highest pawn. `top` holds each file's highest pawn (no
    // pawn of the file above it), and `left` the left neighbour's moved
    // onto the file.
    uint64_t below = own >> 8;
    below |= below >> 8;
    below |= below >> 16;
    below |= below >> 32;
    const uint64_t top = own & ~below;
    const uint64_t left = (top & ~FILE_H) << 1;
    score += 10 * count(top & (left | left << 8 | left >> 8));
    return score;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// With the processor's population count where it has one, picked when the
// program starts.
[[gnu::target("popcnt")]] int shape_score_popcnt(uint64_t own) {
    return shape_score(own, [](uint64_t b) { return __builtin_popcountll(b); });
}
const bool has_popcnt = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}();
#else
constexpr bool has_popcnt = false;
int shape_score_popcnt(uint64_t) { return 0; }
#endif

}  // namespace

int pawn_shape_score(uint64_t own) {
    if (has_popcnt) return shape_score_popcnt(own);
    // Bytes by the table, wider sets by adding up bits.
    return shape_score(own, [](uint64_t b) { return b < 256 ? int(BITS_OF_BYTE[b]) : count_squares(b); });
}

}  // namespace eval
