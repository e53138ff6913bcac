#include "notation/movetext.h"

#include <cctype>
#include <cstdio>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"

namespace notation {

using namespace core;

namespace {
char text_buffer[6];

char char_at(std::string_view text, size_t i) { return i < text.size() ? text[i] : '\0'; }
}  // namespace

const char* move_to_text(MoveWord m) {
    const int from = move_from(m) & 63;
    const int to = move_to(m) & 63;
    text_buffer[0] = char('a' + from % 8);
    text_buffer[1] = char('1' + from / 8);
    text_buffer[2] = char('a' + to % 8);
    text_buffer[3] = char('1' + to / 8);
    text_buffer[4] = '\0';
    if (move_flags(m) & MOVE_PROMOTION) {
        const int kind = move_promotion(m);
        text_buffer[4] = kind >= EMPTY && kind <= KING ? char(PIECE_LETTERS[kind] + 32) : '?';
        text_buffer[5] = '\0';
    }
    return text_buffer;
}

int square_from_text(char file, char rank) { return int(file) + 8 * int(rank) - 489; }

int looks_like_coordinate(std::string_view text) {
    int letters = 0;
    int digits = 0;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isupper(c) || c == 'x' || c == '=') return 0;
        if (std::isalpha(c)) ++letters;
        if (c >= '0' && c <= '9') ++digits;
    }
    return letters > 1 && digits == 2 ? 1 : 0;
}

int match_coordinate_move(std::string_view text) {
    search_ply = 0;
    generate_moves();
    const int from = square_from_text(char_at(text, 0), char_at(text, 1));
    const int to = square_from_text(char_at(text, 2), char_at(text, 3));
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if (move_from(m) != from || move_to(m) != to) continue;
        if (move_flags(m) & MOVE_PROMOTION) {
            // Knight, bishop, rook, queen stand in that order.
            switch (char_at(text, 4)) {
                case 'n': return i;
                case 'b': return i + 1;
                case 'r': return i + 2;
                default: return i + 3;
            }
        }
        return i;
    }
    return NOT_FOUND;
}

MoveWord find_coordinate_move(std::string_view text) {
    const int i = match_coordinate_move(text);
    if (i == NOT_FOUND) return 0;
    const MoveWord m = move_stack[i].move;
    if (!apply_move(m)) return 0;
    retract_move();
    return m;
}

void list_moves(int mode) {
    search_ply = 0;
    std::printf("\nPossible Moves:\n");
    int count = 0;
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if (mode == 1) {
            if (!apply_move(m)) continue;
            retract_move();
        }
        std::printf("%s ", move_to_text(m));
        ++count;
    }
    std::printf("\nTotal Moves: %i\n\n", count);
}

}  // namespace notation
