// Precomputed rays and the attack queries that walk them.
//
// RayTable[kind - KNIGHT][square][direction][step] holds the squares along
// one ray, nearest first, padded with OFF_BOARD. The direction order
// (core/rules.h: QUEEN_DIRECTIONS, KNIGHT_DIRECTIONS) fixes the order of
// generated moves, so it is part of the search's behaviour.
#pragma once

#include <array>
#include <cstdint>

#include "core/rules.h"
#include "core/types.h"
#include "util/bits.h"

namespace core {

using RayTable = std::array<std::array<std::array<std::array<int8_t, 7>, 8>, 64>, 5>;
extern RayTable ray_table;

// The same geometry as sets of squares, built from the rays:
// the squares a knight or a king on sq reaches; the squares from which a
// pawn of `color` attacks sq; and the squares of each queen ray out of sq in
// the ray table's direction order (east, west, north, south, north-east,
// north-west, south-west, south-east), sq itself excluded.
using SquareSets = std::array<uint64_t, 64>;
extern SquareSets knight_reach;
extern SquareSets king_reach;
extern std::array<SquareSets, 2> pawn_attackers;   // [color][target]
extern std::array<SquareSets, 8> ray_squares;      // [direction][square]
extern SquareSets straight_lines, diagonal_lines;  // union of the four rays of each kind

// The first occupied square on ray d out of sq, or NO_SQUARE: the lowest
// square of the ray's pieces for a ray towards higher squares, else the
// highest.
inline int first_blocker(int d, int sq, uint64_t occupied) {
    const uint64_t on_ray = ray_squares[d][sq] & occupied;
    if (on_ray == 0) return NO_SQUARE;
    return runs_towards_higher(d) ? util::lsb(on_ray) : util::msb(on_ray);
}

// The squares a slider on s reaches along the LINE_DIRECTIONS directions
// from `first` (FIRST_STRAIGHT or FIRST_DIAGONAL), up to and including the
// first occupied square of each.
inline uint64_t slider_reach(int s, int first, uint64_t occupied) {
    uint64_t reach = 0;
    for (int d = first; d < first + LINE_DIRECTIONS; ++d) {
        const int b = first_blocker(d, s, occupied);
        reach |= b == NO_SQUARE ? ray_squares[d][s] : ray_squares[d][s] & ~ray_squares[d][b];
    }
    return reach;
}

// Directions per kind, indexed by PieceKind.
constexpr std::array<int8_t, 7> RAY_DIRECTIONS = {0, 0, 8, LINE_DIRECTIONS, LINE_DIRECTIONS, 8, 8};

void build_ray_tables();
bool square_attacked(int square, int by_color);
// The same question on a board that differs from the present one: the
// squares in `occupied` hold pieces, and by_color's pieces on `removed` are
// gone (taken). Pieces are otherwise where they stand now.
bool square_attacked_on(int square, int by_color, uint64_t occupied, uint64_t removed);
bool side_in_check(int color);
// Every square that square_attacked(square, by_color) would call attacked,
// as one set.
uint64_t attacked_squares(int by_color);
// Whether the piece on `from` attacks `to` (a pawn diagonally); with
// require_occupied, only when `to` holds a piece (of the other colour).
bool piece_reaches(int from, int to, bool require_occupied);
// Whether the piece on `from`, moved plainly to `to` (no castling, en passant
// or promotion), would leave its own king attacked. The board is as before
// afterwards.
bool leaves_king_attacked(int from, int to);

// Step 0 of a king or knight ray, or step k of a slider's.
inline int ray_square(int kind, int sq, int dir, int step) { return ray_table[kind - KNIGHT][sq][dir][step]; }

}  // namespace core
