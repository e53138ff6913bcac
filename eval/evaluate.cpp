#include "eval/evaluate.h"

#include <cassert>

#include "core/attacks.h"
#include "core/position.h"
#include "core/rules.h"
#include "eval/pawns.h"
#include "util/bits.h"

namespace eval {

namespace {

using Table = std::array<int, 64>;

// Indexed from the owner's side: the first row is its eighth rank, the last
// its home rank (the owner's rank at each row's end), files a..h left to
// right. Black reads entry s, White entry MIRROR_SQUARE[s].
// clang-format off
constexpr Table PAWN_SQUARE_BONUS = {
      0,   0,   0,   0,   0,   0,   0,   0,  // 8
     50,  50,  50,  50,  50,  50,  50,  50,  // 7
     10,  10,  13,  15,  15,  13,  10,  10,  // 6
      7,   7,  11,  10,  10,  11,   7,   7,  // 5
      5,   3,  12,  15,  15,  12,   3,   5,  // 4
      8,   2,   8,  -5,  -5,   8,   2,   8,  // 3
      0,   0,   0,  -5,  -5,   0,   0,   0,  // 2
      0,   0,   0,   0,   0,   0,   0,   0,  // 1
};
constexpr Table KNIGHT_SQUARE_BONUS = {
    -10, -10, -10, -10, -10, -10, -10, -10,  // 8
    -10,   0,   0,   0,   0,   0,   0, -10,  // 7
    -10,   5,  10,  12,  12,  10,   5, -10,  // 6
    -10,   5,  12,  15,  15,  12,   5, -10,  // 5
    -10,   5,  12,  15,  15,  12,   5, -10,  // 4
    -10,   5,  10,  12,  12,  10,   5, -10,  // 3
    -10,   0,   0,   0,   0,   0,   0, -10,  // 2
    -10, -10, -10, -10, -10, -10, -10, -10,  // 1
};
constexpr Table BISHOP_SQUARE_BONUS = {
    -10,  -5,  -5,  -5,  -5,  -5,  -5, -10,  // 8
     -5,   0,   0,   0,   0,   0,   0,  -5,  // 7
     -5,   4,   4,   5,   5,   4,   4,  -5,  // 6
     -5,   8,   7,  10,  10,   7,   8,  -5,  // 5
     -5,   5,   7,  10,  10,   7,   5,  -5,  // 4
     -5,  10,   4,   5,   5,   4,  10,  -5,  // 3
     -5,  20,   0,   0,   0,   0,  20,  -5,  // 2
    -10,  -5, -10,  -5,  -5, -10,  -5, -10,  // 1
};
constexpr Table KING_MIDDLEGAME_BONUS = {
    -50, -50, -50, -50, -50, -50, -50, -50,  // 8
    -50, -50, -50, -50, -50, -50, -50, -50,  // 7
    -50, -50, -50, -50, -50, -50, -50, -50,  // 6
    -50, -50, -50, -50, -50, -50, -50, -50,  // 5
    -30, -30, -30, -30, -30, -30, -30, -30,  // 4
    -25, -25, -25, -25, -25, -25, -25, -25,  // 3
    -15, -15, -15, -15, -15, -15, -15, -15,  // 2
      0,   0,  10, -15, -15,   0,  20,   0,  // 1
};
constexpr Table KING_ENDGAME_BONUS = {
    -10,   0,   0,   0,   0,   0,   0, -10,  // 8
      0,   5,   7,  10,  10,   7,   5,   0,  // 7
      0,   7,  15,  17,  17,  15,   7,   0,  // 6
      0,  10,  17,  20,  20,  17,  10,   0,  // 5
      0,  10,  17,  20,  20,  17,  10,   0,  // 4
      0,   7,  15,  17,  17,  15,   7,   0,  // 3
      0,   5,   7,  10,  10,   7,   5,   0,  // 2
    -10,   0,   0,   0,   0,   0,   0, -10,  // 1
};
// clang-format on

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
int material_of(int c) {
    int sum = 0;
    for (int kind = core::PAWN; kind <= core::QUEEN; ++kind) sum += PIECE_VALUE[kind] * core::piece_counts[c][kind];
    return sum;
}

// The endgame: either colour's material at the limit or below.
constexpr bool is_endgame(int material, int other_material) {
    return !(material > ENDGAME_MATERIAL_LIMIT && other_material > ENDGAME_MATERIAL_LIMIT);
}

// Both colours' totals but the endgame's king neighbourhoods: material and
// placement, each king's entry of the table of the phase, pawn structure.
// One colour's total, from its terms and the other colour's pawns.
inline int colour_total(int material, uint64_t weights, uint64_t own_pawns, uint64_t other_pawns, int own_shape,
                        bool endgame) {
    const std::array<int, 3> w = core::unpack_weights(weights);
    // Rooks and queens have no placement table.
    return material + w[PLACEMENT] + (endgame ? w[KING_ENDGAME] : w[KING_MIDDLEGAME]) +
           pawn_structure_term(own_pawns, other_pawns, own_shape);
}

inline std::array<int, 2> totals(const Terms& t, bool endgame) {
    std::array<int, 2> total{};
    for (int c = core::WHITE; c <= core::BLACK; ++c)
        total[c] = colour_total(t.material[c], t.weights[c], t.pawns[c], t.pawns[core::other(c)], t.pawn_shapes[c],
                                endgame);
    return total;
}

}  // namespace

bool evaluation_ready = false;

void init_evaluation() {
    core::set_cell_weights(EVAL_WEIGHTS);
    evaluation_ready = true;
}

Terms position_terms() {
    using namespace core;
    // Without the weights every placement would count 0: a quiet, wrong
    // evaluation.
    assert(evaluation_ready);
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
    const bool endgame = is_endgame(t.material[WHITE], t.material[BLACK]);
    std::array<int, 2> total = totals(t, endgame);
    if (endgame) {
        total[WHITE] += king_safety_score(WHITE);
        total[BLACK] += king_safety_score(BLACK);
    }
    return side_to_move == WHITE ? total[WHITE] - total[BLACK] : total[BLACK] - total[WHITE];
}

int evaluate_position() { return evaluate_terms(position_terms()); }

namespace {

// evaluate_after for a mover of colour US: everything in locals and
// written to `after` once, so that no sum waits on a store of its own.
template <int US>
int evaluate_after_by(const Terms& t, core::MoveWord m, Terms& after) {
    using namespace core;
    constexpr int THEM = 1 - US;
    const int from = move_from(m) & 63, to = move_to(m) & 63, flags = move_flags(m);
    if (flags & MOVE_CASTLE) return NO_EVALUATION;
    const BoardCell mover = board[from];
    const int lands = (flags & MOVE_PROMOTION) ? move_promotion(m) : mover.kind;
    // En passant takes the pawn beside the mover's destination.
    const int taken_square = (flags & MOVE_EN_PASSANT) ? passed_pawn_square(US, to) & 63 : to;
    const BoardCell taken = board[taken_square];

    const int material_us = t.material[US] + ((flags & MOVE_PROMOTION) ? PIECE_VALUE[lands] - PIECE_VALUE[PAWN] : 0);
    const int material_them = t.material[THEM] - PIECE_VALUE[taken.kind & 7];
    // The king neighbourhoods of the endgame need the attacks of the new
    // position.
    if (is_endgame(material_us, material_them)) return NO_EVALUATION;
    const uint64_t weights_us = t.weights[US] - cell_terms[cell_index(US, mover.kind, from)].weight +
                                cell_terms[cell_index(US, lands, to)].weight;
    const uint64_t weights_them =
        t.weights[THEM] - cell_terms[cell_index(taken.color, taken.kind, taken_square)].weight;
    // Only the shape of a colour whose pawns change is worked out again.
    uint64_t pawns_us = t.pawns[US], pawns_them = t.pawns[THEM];
    int shape_us = t.pawn_shapes[US], shape_them = t.pawn_shapes[THEM];
    if (mover.kind == PAWN) {
        pawns_us ^= uint64_t(1) << from | ((flags & MOVE_PROMOTION) ? 0 : uint64_t(1) << to);
        shape_us = pawn_shape_score(pawns_us);
    }
    if (taken.kind == PAWN) {
        pawns_them &= ~(uint64_t(1) << taken_square);
        shape_them = pawn_shape_score(pawns_them);
    }

    after.material[US] = material_us;
    after.material[THEM] = material_them;
    after.weights[US] = weights_us;
    after.weights[THEM] = weights_them;
    after.pawns[US] = pawns_us;
    after.pawns[THEM] = pawns_them;
    after.pawn_shapes[US] = shape_us;
    after.pawn_shapes[THEM] = shape_them;

    // The middlegame's totals, from the locals.
    return colour_total(material_them, weights_them, pawns_them, pawns_us, shape_them, false) -
           colour_total(material_us, weights_us, pawns_us, pawns_them, shape_us, false);
}

}  // namespace

int evaluate_after(const Terms& t, core::MoveWord m, Terms& after) {
    return core::side_to_move == core::WHITE ? evaluate_after_by<core::WHITE>(t, m, after)
                                             : evaluate_after_by<core::BLACK>(t, m, after);
}

int king_safety_score(int c) {
    using namespace core;
    const int king = find_king(c);
    if (king == NO_SQUARE) return 0;
    // Per neighbour square: a penalty off the board, another attacked, a
    // bonus for an own piece.
    constexpr int OFF_BOARD_PENALTY = 5, ATTACKED_PENALTY = 15, OWN_PIECE_BONUS = 10;
    const uint64_t around = king_reach[king];
    return -OFF_BOARD_PENALTY * (RAY_DIRECTIONS[KING] - util::popcount(around)) -
           ATTACKED_PENALTY * util::popcount(around & attacked_squares(other(c))) +
           OWN_PIECE_BONUS * util::popcount(around & color_squares[c]);
}

}  // namespace eval
