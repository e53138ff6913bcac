#include "core/attacks.h"

#include "core/position.h"

namespace core {

RayTable ray_table;

namespace {

struct Step {
    int file, rank;
};
// east, west, north, south, north-east, north-west, south-west, south-east
constexpr std::array<Step, 8> QUEEN_DIRECTIONS = {
    {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};
constexpr std::array<Step, 8> KNIGHT_DIRECTIONS = {
    {{2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {1, 2}, {-1, 2}, {-1, -2}, {1, -2}}};

Step direction_of(int kind, int d) {
    switch (kind) {
        case KNIGHT: return KNIGHT_DIRECTIONS[d];
        case BISHOP: return QUEEN_DIRECTIONS[d + 4];
        default: return QUEEN_DIRECTIONS[d];  // rook 0..3, queen and king 0..7
    }
}

bool slides(int kind) { return kind == BISHOP || kind == ROOK || kind == QUEEN; }

// The ray walk: the first occupied square on a ray is reached whatever its
// colour, and blocks everything behind it.
bool ray_reaches(int kind, int from, int to) {
    const auto& rays = ray_table[kind - KNIGHT][from];
    for (int d = 0; d < RAY_DIRECTIONS[kind]; ++d) {
        for (int8_t sq : rays[d]) {
            if (sq == to) return true;
            if (sq == OFF_BOARD || board[sq].color != NO_COLOR) break;
        }
    }
    return false;
}

bool pawn_attacks(int pawn_sq, int color, int target) {
    const int f = file_of(pawn_sq);
    if (color == WHITE) return (f > 0 && target == pawn_sq + 7) || (f < 7 && target == pawn_sq + 9);
    return (f > 0 && target == pawn_sq - 9) || (f < 7 && target == pawn_sq - 7);
}

}  // namespace

void build_ray_tables() {
    for (int kind = KNIGHT; kind <= KING; ++kind) {
        for (int sq = 0; sq < 64; ++sq) {
            for (int d = 0; d < 8; ++d) {
                auto& ray = ray_table[kind - KNIGHT][sq][d];
                ray.fill(OFF_BOARD);
                if (d >= RAY_DIRECTIONS[kind]) continue;
                const Step step = direction_of(kind, d);
                for (int k = 0; k < 7; ++k) {
                    const int f = file_of(sq) + (k + 1) * step.file;
                    const int r = rank_of(sq) + (k + 1) * step.rank;
                    const bool inside = f >= 0 && f < 8 && r >= 0 && r < 8;
                    if (!inside || (k > 0 && (ray[k - 1] == OFF_BOARD || !slides(kind)))) break;
                    ray[k] = int8_t(square_of(f, r));
                }
            }
        }
    }
}

// Whether some piece of by_color on square i would reach `square` by its ray
// walk (or pawn diagonal) is asked from the target's side: walk every ray out
// of `square` to its first occupied square and look at what stands there.
// Rays are symmetric, so this finds exactly the pieces whose own walk would
// reach `square`, whatever stands on `square` itself.
bool square_attacked(int square, int by_color) {
    const auto& queen_rays = ray_table[QUEEN - KNIGHT][square];
    for (int d = 0; d < 8; ++d) {
        for (int8_t t : queen_rays[d]) {
            if (t == OFF_BOARD) break;
            const BoardCell cell = board[t];
            if (cell.color == NO_COLOR) continue;
            if (cell.color == by_color) {
                const bool straight = d < 4;  // east, west, north, south
                if (cell.kind == QUEEN || cell.kind == (straight ? ROOK : BISHOP)) return 1;
                if (cell.kind == KING && t == queen_rays[d][0]) return 1;
            }
            break;
        }
    }
    for (const auto& ray : ray_table[KNIGHT - KNIGHT][square]) {
        const int t = ray[0];
        if (t != OFF_BOARD && board[t].kind == KNIGHT && board[t].color == by_color) return 1;
    }
    for (int i : {square - 7, square - 9, square + 7, square + 9}) {
        if (i < 0 || i > 63 || board[i].kind != PAWN || board[i].color != by_color) continue;
        if (pawn_attacks(i, by_color, square)) return 1;
    }
    return 0;
}

bool side_in_check(int color) {
    const int king = find_king(color);
    return king != NO_SQUARE && square_attacked(king, other(color));
}

bool piece_reaches(int from, int to, bool require_occupied) {
    if (!on_board(from) || !on_board(to)) return false;
    const BoardCell piece = board[from];
    if (piece.kind == EMPTY) return false;
    if (require_occupied && board[to].kind == EMPTY) return false;
    if (piece.color == board[to].color) return false;
    if (piece.kind == PAWN) return pawn_attacks(from, piece.color, to);
    return ray_reaches(piece.kind, from, to);
}

bool leaves_king_attacked(int from, int to) {
    const BoardCell mover = board[from];
    const BoardCell target = board[to];
    if (mover.kind == EMPTY) return false;
    place_cell(to, mover);
    place_cell(from, EMPTY_CELL);
    const int king = find_king(mover.color);
    const bool attacked = king != NO_SQUARE && square_attacked(king, other(mover.color));
    place_cell(from, mover);
    place_cell(to, target);
    return attacked;
}

}  // namespace core
