/*
 * Builds the ray table and the square sets derived from it, then answers whether squares, kings or
 * pieces are attacked in the current position. build_ray_tables must run before the queries, which
 * combine those fixed sets with the position's color_squares, kind_squares and board. Queries
 * about a square look outward from the target, while piece_reaches starts from the piece.
 * leaves_king_attacked is the one function here that changes the position, and it puts both cells
 * back before returning.
 */
#include "core/attacks.h"

#include "core/position.h"

namespace core {

RayTable ray_table;
// Zero until build_ray_tables has run; with these sets empty, square_attacked would find no
// attacker anywhere.
SquareSets knight_reach;
SquareSets king_reach;
std::array<SquareSets, 2> pawn_attackers;
std::array<SquareSets, 8> ray_squares;
SquareSets straight_lines, diagonal_lines;

namespace {

// A bishop's d runs 0..3 and is shifted into the diagonal part of QUEEN_DIRECTIONS, so its
// direction 0 is the queen's direction FIRST_DIAGONAL.
Step direction_of(int kind, int d) {
    switch (kind) {
        case KNIGHT: return KNIGHT_DIRECTIONS[d];
        case BISHOP: return QUEEN_DIRECTIONS[d + FIRST_DIAGONAL];
        default: return QUEEN_DIRECTIONS[d];  // rook 0..3, queen and king 0..7
    }
}

bool slides(int kind) { return kind == BISHOP || kind == ROOK || kind == QUEEN; }

// The ray walk: the first occupied square on a ray is reached whatever its
// colour, and blocks everything behind it. Asked of the sets: `to` is on
// at most one of the piece's rays, and reached when nothing stands between.
bool ray_reaches(int kind, int from, int to) {
    const uint64_t to_bit = uint64_t(1) << to;
    if (kind == KNIGHT) return (knight_reach[from] & to_bit) != 0;
    if (kind == KING) return (king_reach[from] & to_bit) != 0;
    const int first = kind == BISHOP ? FIRST_DIAGONAL : FIRST_STRAIGHT;
    const int last = kind == ROOK ? FIRST_STRAIGHT + LINE_DIRECTIONS : FIRST_DIAGONAL + LINE_DIRECTIONS;
    for (int d = first; d < last; ++d) {
        if ((ray_squares[d][from] & to_bit) == 0) continue;
        // The ray from the origin, less the ray onward from the target and the target itself,
        // leaves the squares strictly between. For a rook a1 to a4, a2..a8 less a5..a8 less a4
        // gives a2 and a3; both must be empty.
        const uint64_t between = ray_squares[d][from] & ~ray_squares[d][to] & ~to_bit;
        return (between & ~color_squares[NO_COLOR]) == 0;
    }
    return false;
}

bool pawn_attacks(int pawn_sq, int color, int target) {
    return (pawn_capture_squares(color, square_set_of(pawn_sq)) >> target & 1) != 0;
}

}  // namespace

void build_ray_tables() {
    for (int kind = KNIGHT; kind <= KING; ++kind) {
        for (int sq = 0; sq < 64; ++sq) {
            for (int d = 0; d < 8; ++d) {
                auto& ray = ray_table[kind - KNIGHT][sq][d];
                ray.fill(OFF_BOARD);
                // Directions a kind lacks stay entirely OFF_BOARD, such as 4..7 for a rook.
                if (d >= RAY_DIRECTIONS[kind]) continue;
                const Step step = direction_of(kind, d);
                for (int k = 0; k < 7; ++k) {
                    const int f = file_of(sq) + (k + 1) * step.file;
                    const int r = rank_of(sq) + (k + 1) * step.rank;
                    // A knight or king ends after step 0, a slider at the edge of the board; the
                    // steps not written keep the OFF_BOARD padding.
                    if (!on_board(f, r) || (k > 0 && (ray[k - 1] == OFF_BOARD || !slides(kind)))) break;
                    ray[k] = int8_t(square_of(f, r));
                }
            }
        }
    }
    for (int sq = 0; sq < 64; ++sq) {
        knight_reach[sq] = king_reach[sq] = straight_lines[sq] = diagonal_lines[sq] = 0;
        for (int d = 0; d < 8; ++d) {
            const int n = ray_table[KNIGHT - KNIGHT][sq][d][0];
            const int k = ray_table[KING - KNIGHT][sq][d][0];
            if (n != OFF_BOARD) knight_reach[sq] |= uint64_t(1) << n;
            if (k != OFF_BOARD) king_reach[sq] |= uint64_t(1) << k;
            ray_squares[d][sq] = 0;
            for (int8_t t : ray_table[QUEEN - KNIGHT][sq][d])
                if (t != OFF_BOARD) ray_squares[d][sq] |= uint64_t(1) << t;
            (straight_direction(d) ? straight_lines : diagonal_lines)[sq] |= ray_squares[d][sq];
        }
        for (int color : {WHITE, BLACK}) {
            pawn_attackers[color][sq] = 0;
            // Inverts the pawn captures by trying every origin square, so that a query can start
            // from the target.
            for (int i = 0; i < 64; ++i)
                if (pawn_attacks(i, color, sq)) pawn_attackers[color][sq] |= uint64_t(1) << i;
        }
    }
}

// Whether some piece of by_color would reach `square` by its ray walk (or
// pawn diagonal) is asked from the target's side: the first occupied square
// on each ray out of `square` is looked at, whatever stands on `square`
// itself. Rays are symmetric, so this finds exactly the pieces whose own walk
// would reach `square`.
bool square_attacked(int square, int by_color) {
    return square_attacked_on(square, by_color, ~color_squares[NO_COLOR], 0);
}

// `occupied` decides where rays stop, `removed` which present pieces no longer attack. For a
// capture, the taken piece's square belongs in both, since the capturer now blocks there; for a
// piece taken off without replacement, its square must also be absent from `occupied`, or it would
// still block.
bool square_attacked_on(int square, int by_color, uint64_t occupied, uint64_t removed) {
    const uint64_t by = color_squares[by_color] & ~removed;
    if (knight_reach[square] & kind_squares[KNIGHT] & by) return true;
    if (pawn_attackers[by_color][square] & kind_squares[PAWN] & by) return true;
    if (king_reach[square] & kind_squares[KING] & by) return true;
    const uint64_t straight = (kind_squares[ROOK] | kind_squares[QUEEN]) & by;
    // Skips the four ray lookups when no rook or queen shares a line with the square, whatever
    // stands between.
    if (straight & straight_lines[square]) {
        for (int d = FIRST_STRAIGHT; d < FIRST_STRAIGHT + LINE_DIRECTIONS; ++d) {
            const int b = first_blocker(d, square, occupied);
            if (b != NO_SQUARE && (straight >> b & 1)) return true;
        }
    }
    const uint64_t diagonal = (kind_squares[BISHOP] | kind_squares[QUEEN]) & by;
    if (diagonal & diagonal_lines[square]) {
        for (int d = FIRST_DIAGONAL; d < FIRST_DIAGONAL + LINE_DIRECTIONS; ++d) {
            const int b = first_blocker(d, square, occupied);
            if (b != NO_SQUARE && (diagonal >> b & 1)) return true;
        }
    }
    return false;
}

// Own pieces that are defended count as attacked too, because slider_reach includes the first
// occupied square of either colour and the other sets ignore occupancy. `b &= b - 1` drops the
// lowest piece on each pass.
uint64_t attacked_squares(int by_color) {
    const uint64_t by = color_squares[by_color];
    const uint64_t occupied = ~color_squares[NO_COLOR];
    const uint64_t pawns = kind_squares[PAWN] & by;
    uint64_t attacked = pawn_capture_squares(by_color, pawns);
    for (uint64_t b = kind_squares[KNIGHT] & by; b; b &= b - 1) attacked |= knight_reach[util::lsb(b)];
    for (uint64_t b = kind_squares[KING] & by; b; b &= b - 1) attacked |= king_reach[util::lsb(b)];
    auto rays = [&](uint64_t sliders, int first) {
        for (; sliders; sliders &= sliders - 1) attacked |= slider_reach(util::lsb(sliders), first, occupied);
    };
    rays((kind_squares[ROOK] | kind_squares[QUEEN]) & by, FIRST_STRAIGHT);
    rays((kind_squares[BISHOP] | kind_squares[QUEEN]) & by, FIRST_DIAGONAL);
    return attacked;
}

// A side without a king is never in check.
bool side_in_check(int color) {
    const int king = find_king(color);
    return king != NO_SQUARE && square_attacked(king, other(color));
}

bool piece_reaches(int from, int to, bool require_occupied) {
    if (!on_board(from) || !on_board(to)) return false;
    const BoardCell piece = board[from];
    if (piece.kind == EMPTY) return false;
    if (require_occupied && board[to].kind == EMPTY) return false;
    // Rejects own pieces as targets, and also `from` equal to `to`.
    if (piece.color == board[to].color) return false;
    if (piece.kind == PAWN) return pawn_attacks(from, piece.color, to);
    return ray_reaches(piece.kind, from, to);
}

bool leaves_king_attacked(int from, int to) {
    const BoardCell mover = board[from];
    const BoardCell target = board[to];
    if (mover.kind == EMPTY) return false;
    // The attack test reads the square sets, so the trial move goes through put_cell rather than
    // the board alone. `mover` and `target` are copies taken beforehand, needed to restore the
    // cells.
    put_cell(to, mover);
    put_cell(from, EMPTY_CELL);
    // Looked up after the move, so a king that moves is tested on its new square.
    const int king = find_king(mover.color);
    const bool attacked = king != NO_SQUARE && square_attacked(king, other(mover.color));
    put_cell(from, mover);
    put_cell(to, target);
    return attacked;
}

}  // namespace core
