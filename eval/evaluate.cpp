#include "eval/evaluate.h"

#include "core/attacks.h"
#include "core/position.h"
#include "eval/pawns.h"

namespace eval {

namespace {

using Table = std::array<int, 64>;

// Indexed from the owner's side: the first row is its eighth rank, the last
// its home rank, files a..h left to right. Black reads entry s, White entry
// MIRROR_SQUARE[s].
constexpr Table PAWN_SQUARE_BONUS = {
    0,  0,  0, 0, 0,  0,  0,  0,  50, 50, 50, 50, 50, 50, 50, 50, 10, 10, 13, 15, 15, 13,
    10, 10, 7, 7, 11, 10, 10, 11, 7,  7,  5,  3,  12, 15, 15, 12, 3,  5,  8,  2,  8,  -5,
    -5, 8,  2, 8, 0,  0,  0,  -5, -5, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
};
constexpr Table KNIGHT_SQUARE_BONUS = {
    -10, -10, -10, -10, -10, -10, -10, -10, -10, 0,   0,   0,   0,   0,   0,   -10, -10, 5,   10,  12,  12, 10,
    5,   -10, -10, 5,   12,  15,  15,  12,  5,   -10, -10, 5,   12,  15,  15,  12,  5,   -10, -10, 5,   10, 12,
    12,  10,  5,   -10, -10, 0,   0,   0,   0,   0,   0,   -10, -10, -10, -10, -10, -10, -10, -10, -10,
};
constexpr Table BISHOP_SQUARE_BONUS = {
    -10, -5, -5, -5, -5, -5, -5, -10, -5, 0,  0,  0,  0,   0,  0,   -5, -5, 4,   4,  5,   5, 4,
    4,   -5, -5, 8,  7,  10, 10, 7,   8,  -5, -5, 5,  7,   10, 10,  7,  5,  -5,  -5, 10,  4, 5,
    5,   4,  10, -5, -5, 20, 0,  0,   0,  0,  20, -5, -10, -5, -10, -5, -5, -10, -5, -10,
};
constexpr Table KING_MIDDLEGAME_BONUS = {
    -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -30, -30, -30, -30, -30, -30, -30, -30, -25, -25, -25, -25,
    -25, -25, -25, -25, -15, -15, -15, -15, -15, -15, -15, -15, 0,   0,   10,  -15, -15, 0,   20,  0,
};
constexpr Table KING_ENDGAME_BONUS = {
    -10, 0,  0, 0,  0,  0,  0,  -10, 0,  5, 7, 10, 10,  7,  5,  0,  0,  7, 15, 17,  17, 15,
    7,   0,  0, 10, 17, 20, 20, 17,  10, 0, 0, 10, 17,  20, 20, 17, 10, 0, 0,  7,   15, 17,
    17,  15, 7, 0,  0,  5,  7,  10,  10, 7, 5, 0,  -10, 0,  0,  0,  0,  0, 0,  -10,
};

// The placement tables as the board's cell weights: placement of pawns,
// knights and bishops, and each king's entry in the middlegame and the
// endgame table (the phase picks one only when all material is counted).
enum WeightTerm { PLACEMENT, KING_MIDDLEGAME, KING_ENDGAME };
constexpr core::CellWeights EVAL_WEIGHTS = [] {
    using namespace core;
    CellWeights w{};
    for (int c = WHITE; c <= BLACK; ++c) {
        for (int s = 0; s < 64; ++s) {
            const int i = c == WHITE ? MIRROR_SQUARE[s] : s;
            w[cell_index(c, PAWN, s)] = pack_weights(PAWN_SQUARE_BONUS[i], 0, 0);
            w[cell_index(c, KNIGHT, s)] = pack_weights(KNIGHT_SQUARE_BONUS[i], 0, 0);
            w[cell_index(c, BISHOP, s)] = pack_weights(BISHOP_SQUARE_BONUS[i], 0, 0);
            w[cell_index(c, KING, s)] = pack_weights(0, KING_MIDDLEGAME_BONUS[i], KING_ENDGAME_BONUS[i]);
        }
    }
    return w;
}();
// Attached before main, as soon as the evaluation is part of the program.
[[maybe_unused]] const bool weights_attached = (core::set_cell_weights(EVAL_WEIGHTS), true);

int material_of(int c) {
    int sum = 0;
    for (int kind = core::PAWN; kind <= core::QUEEN; ++kind) sum += PIECE_VALUE[kind] * core::piece_counts[c][kind];
    return sum;
}

bool is_endgame(const std::array<int, 2>& material) {
    return !(material[core::WHITE] > ENDGAME_MATERIAL_LIMIT && material[core::BLACK] > ENDGAME_MATERIAL_LIMIT);
}

// Both colours' totals but the endgame's king neighbourhoods: material and
// placement, each king's entry of the table of the phase, pawn structure.
inline std::array<int, 2> totals(const Terms& t, bool endgame) {
    std::array<int, 2> total{};
    for (int c = core::WHITE; c <= core::BLACK; ++c) {
        const std::array<int, 3> w = core::unpack_weights(t.weights[c]);
        // Rooks and queens have no placement table.
        total[c] = t.material[c] + w[PLACEMENT] + (endgame ? w[KING_ENDGAME] : w[KING_MIDDLEGAME]) +
                   pawn_structure_term(t.pawns[c], t.pawns[core::other(c)], t.pawn_shapes[c]);
    }
    return total;
}

}  // namespace

Terms position_terms() {
    using namespace core;
    // All in locals: copying an array of globals just written stalls on the
    // stores.
    Terms t;
    t.material = {material_of(WHITE), material_of(BLACK)};
    t.weights = {weight_sums[WHITE], weight_sums[BLACK]};
    t.pawns = {kind_squares[PAWN] & color_squares[WHITE], kind_squares[PAWN] & color_squares[BLACK]};
    t.pawn_shapes = {pawn_shape_score(t.pawns[WHITE]), pawn_shape_score(t.pawns[BLACK])};
    return t;
}

int evaluate_terms(const Terms& t) {
    using namespace core;
    const bool endgame = is_endgame(t.material);
    std::array<int, 2> total = totals(t, endgame);
    if (endgame) {
        total[WHITE] += king_safety_score(WHITE);
        total[BLACK] += king_safety_score(BLACK);
    }
    return side_to_move == WHITE ? total[WHITE] - total[BLACK] : total[BLACK] - total[WHITE];
}

int evaluate_position() { return evaluate_terms(position_terms()); }

int evaluate_after(const Terms& t, core::MoveWord m, Terms& after) {
    using namespace core;
    const int from = move_from(m) & 63, to = move_to(m) & 63, flags = move_flags(m);
    if (flags & MOVE_CASTLE) return NO_EVALUATION;
    const int us = side_to_move, them = opponent;
    const BoardCell mover = board[from];
    const int lands = (flags & MOVE_PROMOTION) ? move_promotion(m) : mover.kind;
    // En passant takes the pawn beside the mover's destination.
    const int taken_square = (flags & MOVE_EN_PASSANT) ? (us == WHITE ? to - 8 : to + 8) & 63 : to;
    const BoardCell taken = board[taken_square];

    after.material[us] = t.material[us] + ((flags & MOVE_PROMOTION) ? PIECE_VALUE[lands] - PIECE_VALUE[PAWN] : 0);
    after.material[them] = t.material[them] - PIECE_VALUE[taken.kind & 7];
    // The king neighbourhoods of the endgame need the attacks of the new
    // position.
    if (is_endgame(after.material)) return NO_EVALUATION;
    after.weights[us] = t.weights[us] - cell_terms[cell_index(us, mover.kind, from)].weight +
                        cell_terms[cell_index(us, lands, to)].weight;
    after.weights[them] = t.weights[them] - cell_terms[cell_index(taken.color, taken.kind, taken_square)].weight;
    // Only the shape of a colour whose pawns change is worked out again.
    after.pawns = t.pawns;
    after.pawn_shapes = t.pawn_shapes;
    if (mover.kind == PAWN) {
        after.pawns[us] ^= uint64_t(1) << from | ((flags & MOVE_PROMOTION) ? 0 : uint64_t(1) << to);
        after.pawn_shapes[us] = pawn_shape_score(after.pawns[us]);
    }
    if (taken.kind == PAWN) {
        after.pawns[them] &= ~(uint64_t(1) << taken_square);
        after.pawn_shapes[them] = pawn_shape_score(after.pawns[them]);
    }
    const std::array<int, 2> total = totals(after, false);
    return total[them] - total[us];
}

int king_safety_score(int c) {
    using namespace core;
    const int king = find_king(c);
    if (king == NO_SQUARE) return 0;
    // Per neighbour square: -5 off the board, -15 attacked, +10 own piece.
    auto count = [](uint64_t b) {
        int n = 0;
        for (; b; b &= b - 1) ++n;
        return n;
    };
    const uint64_t around = king_reach[king];
    return -5 * (8 - count(around)) - 15 * count(around & attacked_squares(other(c))) +
           10 * count(around & color_squares[c]);
}

}  // namespace eval
