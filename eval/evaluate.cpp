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

// Pawn-structure terms of recent pawn formations, one slot per hash of the
// two colours' pawn squares. The formation alone decides the term, and it
// changes at few moves of a search. A slot of zeros is the formation
// without pawns, whose terms are 0: the empty cache is already right.
struct PawnFormation {
    uint64_t white, black;
    std::array<int, 2> score;
};
std::array<PawnFormation, 16384> pawn_formations;

size_t formation_slot(uint64_t white, uint64_t black) {
    return size_t(((white * 0x9E3779B97F4A7C15ULL) ^ (black * 0xC2B2AE3D27D4EB4FULL)) >> 50);
}

const std::array<int, 2>& pawn_terms() {
    using namespace core;
    const uint64_t white = kind_squares[PAWN] & color_squares[WHITE];
    const uint64_t black = kind_squares[PAWN] & color_squares[BLACK];
    PawnFormation& f = pawn_formations[formation_slot(white, black)];
    if (f.white != white || f.black != black) {
        clear_pawn_tables();
        for (uint64_t b = white; b; b &= b - 1) note_pawn(__builtin_ctzll(b), WHITE);
        for (uint64_t b = black; b; b &= b - 1) note_pawn(__builtin_ctzll(b), BLACK);
        f = {white, black, {pawn_structure_score(WHITE), pawn_structure_score(BLACK)}};
    }
    return f.score;
}

}  // namespace

void prefetch_pawn_terms(uint64_t white, uint64_t black) {
    __builtin_prefetch(&pawn_formations[formation_slot(white, black)]);
}

int evaluate_position() {
    using namespace core;
    // Material from the piece counts; placement and both king terms from the
    // board's weight sums. All in locals: copying an array of globals just
    // written stalls on the stores.
    std::array<int, 2> material, placement, king_middlegame, king_endgame;
    for (int c = WHITE; c <= BLACK; ++c) {
        int sum = 0;
        for (int kind = PAWN; kind <= QUEEN; ++kind) sum += PIECE_VALUE[kind] * piece_counts[c][kind];
        material[c] = sum;
        const std::array<int, 3> terms = unpack_weights(weight_sums[c]);
        placement[c] = terms[PLACEMENT];  // rooks and queens have no table
        king_middlegame[c] = terms[KING_MIDDLEGAME];
        king_endgame[c] = terms[KING_ENDGAME];
    }
    const bool endgame = !(material[WHITE] > ENDGAME_MATERIAL_LIMIT && material[BLACK] > ENDGAME_MATERIAL_LIMIT);
    for (int c = 0; c < 2; ++c) placement[c] += endgame ? king_endgame[c] : king_middlegame[c];

    const std::array<int, 2>& pawns = pawn_terms();
    placement[WHITE] += pawns[WHITE];
    placement[BLACK] += pawns[BLACK];
    std::array<int, 2> total = {material[WHITE] + placement[WHITE], material[BLACK] + placement[BLACK]};
    if (endgame) {
        total[WHITE] += king_safety_score(WHITE);
        total[BLACK] += king_safety_score(BLACK);
    }
    return side_to_move == WHITE ? total[WHITE] - total[BLACK] : total[BLACK] - total[WHITE];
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
