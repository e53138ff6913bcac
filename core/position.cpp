/*
 * Holds the position's globals and the functions that set them up, edit them and check them. Whole
 * boards go in through put_board, which sums everything afresh, while clearing and single edits go
 * through put_cell, which adjusts the running values. Set-ups write the board first, then the
 * other fields, and hash_key last, because the key folds all of them in. Refilling the key or
 * weight table also sums the current board again.
 */
#include "core/position.h"

namespace core {

namespace detail {
constinit std::array<BoardCell, 64> board_cells = [] {
    std::array<BoardCell, 64> cells{};
    cells.fill(EMPTY_CELL);
    return cells;
}();
}  // namespace detail
// These start values describe an empty board and must agree with board_cells: put_cell toggles the
// old cell out by exclusive or, so a bit missing here would be set instead of cleared by the first
// write.
std::array<uint64_t, 3> color_squares = {0, 0, ~uint64_t(0)};
std::array<uint64_t, 8> kind_squares = {~uint64_t(0), 0, 0, 0, 0, 0, 0, 0};
std::array<std::array<int, 8>, 3> piece_counts = {{{}, {}, {64, 0, 0, 0, 0, 0, 0, 0}}};
std::array<CellTerms, CELL_INDEX_COUNT> cell_terms{};
uint64_t board_key = 0;
std::array<uint64_t, 3> weight_sums{};
int side_to_move = WHITE;
int opponent = BLACK;
int castle_rights = ALL_CASTLE_RIGHTS;
int ep_square = NO_SQUARE;
int fifty_clock = 0;
uint64_t hash_key = 0;
int game_ply = 0;
int history_floor = 0;
std::array<UndoEntry, UNDO_CAPACITY> undo_stack;
int search_ply = 0;

namespace {
constexpr std::array<int8_t, 8> BACK_RANK = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
}

// A kind outside the table prints as '.'. Adding 32 turns an ASCII capital into its small letter:
// 'N' (78) becomes 'n' (110).
char piece_char(BoardCell cell) {
    char c = PIECE_LETTERS[cell.kind >= 0 && cell.kind <= KING ? cell.kind : 0];
    if (cell.color == BLACK) c = char(c + 32);
    return c;
}

void setup_initial_position() {
    static constexpr std::array<BoardCell, 64> INITIAL = [] {
        std::array<BoardCell, 64> cells{};
        cells.fill(EMPTY_CELL);
        for (int f = 0; f < 8; ++f) {
            // Squares count from a1 = 0 along the ranks, so 8 + f is the second rank, 48 + f the
            // seventh and 56 + f the eighth.
            cells[f] = {int8_t(BACK_RANK[f]), WHITE};
            cells[8 + f] = {PAWN, WHITE};
            cells[48 + f] = {PAWN, BLACK};
            cells[56 + f] = {int8_t(BACK_RANK[f]), BLACK};
        }
        return cells;
    }();
    put_board(INITIAL);
}

void set_cell_keys() {
    // Entries the loops below don't reach, such as those of empty cells, stay zero, so an empty
    // square adds nothing to the key.
    for (CellTerms& t : cell_terms) t.key = 0;
    for (int kind = PAWN; kind <= KING; ++kind)
        for (int color = WHITE; color <= BLACK; ++color)
            for (int sq = 0; sq < 64; ++sq)
                cell_terms[cell_index(color, kind, sq)].key = zobrist.piece[kind - 1][color][sq];
    // The old share was built from the old keys, so it is summed again from zero. hash_key is not
    // touched here.
    board_key = 0;
    for (int sq = 0; sq < 64; ++sq) board_key ^= cell_terms[cell_index(board[sq].color, board[sq].kind, sq)].key;
}

uint64_t compute_hash() {
    uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq) key ^= cell_key(board[sq], sq);
    return key_from_parts(key, castle_rights, ep_square, side_to_move);
}

void set_cell_weights(const CellWeights& weights) {
    for (int i = 0; i < CELL_INDEX_COUNT; ++i) cell_terms[i].weight = weights[i];
    // Once the table is overwritten, the old weights can no longer be subtracted cell by cell, so
    // the sums restart from zero.
    weight_sums = {};
    for (int sq = 0; sq < 64; ++sq)
        weight_sums[board[sq].color] += cell_terms[cell_index(board[sq].color, board[sq].kind, sq)].weight;
}

void put_board(const std::array<BoardCell, 64>& cells) {
    // What put_cell on every square leaves, added up afresh in one pass:
    // the sets, counts, key and sums always agree with the board, so the
    // sum over the new cells is what the updates would come to.
    std::array<uint64_t, 3> colors{};
    std::array<uint64_t, 8> kinds{};
    std::array<std::array<int, 8>, 3> counts{};
    std::array<uint64_t, 3> sums{};
    uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const BoardCell cell = cells[sq];
        const uint64_t bit = uint64_t(1) << sq;
        // The colour indexes unmasked and must be 0 to 2; only the kind is masked.
        colors[cell.color] |= bit;
        kinds[cell.kind & 7] |= bit;
        ++counts[cell.color][cell.kind & 7];
        const CellTerms& t = cell_terms[cell_index(cell.color, cell.kind, sq)];
        key ^= t.key;
        sums[cell.color] += t.weight;
    }
    // The globals are stored only after the loop, so `cells` may be `board` itself. hash_key is
    // left for the caller to set.
    detail::board_cells = cells;
    color_squares = colors;
    kind_squares = kinds;
    piece_counts = counts;
    board_key = key;
    weight_sums = sums;
}

void clear_board() {
    for (int sq = 0; sq < 64; ++sq) put_cell(sq, EMPTY_CELL);
}

void begin_history(int ply) {
    game_ply = ply;
    // With the floor at the current ply, older undo records stay in the stack but count as no part
    // of this history.
    history_floor = ply;
    search_ply = 0;
}

void reset_position() {
    setup_initial_position();
    side_to_move = WHITE;
    opponent = BLACK;
    begin_history(0);
    castle_rights = ALL_CASTLE_RIGHTS;
    ep_square = NO_SQUARE;
    fifty_clock = 0;
    // Must come last: it reads the board_key that put_board has just stored and the fields set
    // above.
    hash_key = position_key();  // compute_hash() without the scan
}

void load_bench_position() {
    // 1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 11
    struct Piece {
        int sq, kind, color;
    };
    constexpr Piece pieces[] = {
        {6, KING, WHITE},    {0, ROOK, WHITE},    {4, ROOK, WHITE},    {2, BISHOP, WHITE}, {14, BISHOP, WHITE},
        {10, QUEEN, WHITE},  {38, KNIGHT, WHITE}, {8, PAWN, WHITE},    {9, PAWN, WHITE},   {13, PAWN, WHITE},
        {15, PAWN, WHITE},   {18, PAWN, WHITE},   {22, PAWN, WHITE},   {27, PAWN, WHITE},  {62, KING, BLACK},
        {57, ROOK, BLACK},   {61, ROOK, BLACK},   {58, BISHOP, BLACK}, {43, QUEEN, BLACK}, {35, KNIGHT, BLACK},
        {46, KNIGHT, BLACK}, {48, PAWN, BLACK},   {53, PAWN, BLACK},   {54, PAWN, BLACK},  {55, PAWN, BLACK},
        {41, PAWN, BLACK},   {44, PAWN, BLACK},   {26, PAWN, BLACK},
    };
    // The list names occupied squares only, so whatever stood on the others has to go first.
    clear_board();
    for (const Piece& p : pieces) put_cell(p.sq, {int8_t(p.kind), int8_t(p.color)});
    // White to move at move 11 has (11 - 1) * 2 = 20 plies behind it.
    begin_history(20);  // no undo records behind it
    set_position_state(WHITE, 0, NO_SQUARE, 0);
}

// Call it once the board is in place, since the key is scanned from the cells as they stand.
void set_position_state(int side, int rights, int ep, int fifty) {
    side_to_move = side;
    opponent = other(side);
    castle_rights = rights;
    ep_square = ep;
    fifty_clock = fifty;
    hash_key = compute_hash();
}

bool edit_square(std::string_view text) {
    if (text.empty()) return false;
    int letter = static_cast<unsigned char>(text[0]);
    int color = WHITE;
    // Small letters start at 97, so 'n' (110) becomes 'N' (78) and the piece is Black.
    if (letter > 96) {
        letter -= 32;
        color = BLACK;
    }
    const int kind = kind_of_letter(char(letter));
    // The length is tested before text[2] and text[3] are read, and all tests come before the
    // write, so a refusal changes nothing. '.' is refused too, so this cannot empty a square.
    if (kind == EMPTY || text.size() < 4 || !names_square(text[2], text[3])) return false;
    put_cell(square_from_text(text[2], text[3]), {int8_t(kind), int8_t(color)});
    hash_key = position_key();
    return true;
}

void edit_clear_board() {
    clear_board();
    hash_key = position_key();
}

void edit_drop_castle_rights() {
    castle_rights = 0;
    hash_key = position_key();
}

bool position_is_consistent() {
    for (const BoardCell& cell : board) {
        // Ranges come first because the loops below use colour and kind as array indexes.
        if (cell.color < WHITE || cell.color > NO_COLOR || cell.kind < EMPTY || cell.kind > KING) return false;
        if ((cell.kind == EMPTY) != (cell.color == NO_COLOR)) return false;
    }
    for (int sq = 0; sq < 64; ++sq) {
        const uint64_t bit = uint64_t(1) << sq;
        for (int c = WHITE; c <= NO_COLOR; ++c)
            if (((color_squares[c] & bit) != 0) != (board[sq].color == c)) return false;
        for (int k = EMPTY; k <= KING; ++k)
            if (((kind_squares[k] & bit) != 0) != (board[sq].kind == k)) return false;
    }
    // Rebuilds the sums and the key share from the cells, to compare with the running values that
    // the board writers keep.
    std::array<uint64_t, 3> sums{};
    uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const CellTerms& t = cell_terms[cell_index(board[sq].color, board[sq].kind, sq)];
        sums[board[sq].color] += t.weight;
        key ^= t.key;
    }
    if (sums != weight_sums || key != board_key) return false;
    for (int c = WHITE; c <= NO_COLOR; ++c) {
        for (int k = EMPTY; k <= KING; ++k) {
            int n = 0;
            for (const BoardCell& cell : board) n += cell.color == c && cell.kind == k;
            if (n != piece_counts[c][k]) return false;
        }
    }
    if (side_to_move != WHITE && side_to_move != BLACK) return false;
    if (opponent != other(side_to_move)) return false;
    if (castle_rights < 0 || castle_rights > ALL_CASTLE_RIGHTS) return false;
    if (ep_square < 0 || ep_square > NO_SQUARE) return false;
    // Equality is allowed: game_ply is the next free record, so a full stack has it one past the
    // end.
    if (game_ply < 0 || game_ply > UNDO_CAPACITY) return false;
    if (history_floor < 0 || history_floor > game_ply) return false;
    if (search_ply < 0 || search_ply >= MAX_PLY) return false;
    return true;
}

}  // namespace core
