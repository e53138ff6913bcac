#include "core/position.h"

#include <cstdio>

#include "core/hash.h"

namespace core {

std::array<BoardCell, 64> board;
int side_to_move = WHITE;
int opponent = BLACK;
int castle_rights = 15;
int ep_square = NO_SQUARE;
int fifty_clock = 0;
uint64_t hash_key = 0;
int game_ply = 0;
int history_floor = 0;
std::array<UndoEntry, UNDO_CAPACITY> undo_stack;
int search_ply = 0;

namespace {
constexpr std::array<int, 8> BACK_RANK = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
}

char piece_char(BoardCell cell) {
    char c = PIECE_LETTERS[cell.kind >= 0 && cell.kind <= KING ? cell.kind : 0];
    if (cell.color == BLACK) c = char(c + 32);
    return c;
}

void setup_initial_position() {
    for (int f = 0; f < 8; ++f) {
        board[f] = {int8_t(BACK_RANK[f]), WHITE};
        board[8 + f] = {PAWN, WHITE};
        for (int r = 2; r <= 5; ++r) board[r * 8 + f] = EMPTY_CELL;
        board[48 + f] = {PAWN, BLACK};
        board[56 + f] = {int8_t(BACK_RANK[f]), BLACK};
    }
}

void clear_board() {
    for (BoardCell& cell : board) cell = EMPTY_CELL;
}

void reset_position() {
    setup_initial_position();
    side_to_move = WHITE;
    opponent = BLACK;
    search_ply = 0;
    game_ply = 0;
    history_floor = 0;
    castle_rights = 15;
    ep_square = NO_SQUARE;
    fifty_clock = 0;
    hash_key = compute_hash();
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
    clear_board();
    for (const Piece& p : pieces) board[p.sq] = {int8_t(p.kind), int8_t(p.color)};
    side_to_move = WHITE;
    opponent = BLACK;
    castle_rights = 0;
    ep_square = NO_SQUARE;
    fifty_clock = 0;
    search_ply = 0;
    game_ply = 20;  // no undo records behind it
    history_floor = game_ply;
    hash_key = compute_hash();
}

int edit_square(std::string_view text) {
    if (text.empty()) {
        std::printf("Invalid syntax\n");
        return 0;
    }
    int letter = static_cast<unsigned char>(text[0]);
    int color = WHITE;
    if (letter > 96) {
        letter -= 32;
        color = BLACK;
    }
    int kind = EMPTY;
    switch (letter) {
        case 'P': kind = PAWN; break;
        case 'N': kind = KNIGHT; break;
        case 'B': kind = BISHOP; break;
        case 'R': kind = ROOK; break;
        case 'Q': kind = QUEEN; break;
        case 'K': kind = KING; break;
        default: break;
    }
    // The square must be written as a file letter and a rank digit.
    bool square_ok = text.size() >= 4 && text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8';
    if (kind == EMPTY || !square_ok) {
        std::printf("Invalid syntax\n");
        return 0;
    }
    int sq = text[2] + 8 * text[3] - 489;
    board[sq] = {int8_t(kind), int8_t(color)};
    return 1;
}

bool position_is_consistent() {
    for (const BoardCell& cell : board) {
        if (cell.color < WHITE || cell.color > NO_COLOR || cell.kind < EMPTY || cell.kind > KING) return false;
        if ((cell.kind == EMPTY) != (cell.color == NO_COLOR)) return false;
    }
    if (side_to_move != WHITE && side_to_move != BLACK) return false;
    if (opponent != (side_to_move ^ 1)) return false;
    if (castle_rights < 0 || castle_rights > 15) return false;
    if (ep_square < 0 || ep_square > NO_SQUARE) return false;
    if (game_ply < 0 || game_ply > UNDO_CAPACITY) return false;
    if (history_floor < 0 || history_floor > game_ply) return false;
    if (search_ply < 0 || search_ply >= MAX_PLY) return false;
    return true;
}

}  // namespace core
