/*
 * Turns move words into coordinate text and finds the move that such a text names. The lookups
 * read the squares from characters 0 to 3 and the promotion from character 4.
 * match_coordinate_move scans a fresh root list, and find_coordinate_move passes its result
 * through try_move.
 */
#include "notation/movetext.h"

#include <cctype>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"

namespace notation {

using namespace core;

namespace {
// Sized for the longest text: "e7e8q" and its NUL fill all six bytes.
char text_buffer[6];

// Indexing a string_view past its end is undefined, so short texts are read through here.
char char_at(std::string_view text, size_t i) { return i < text.size() ? text[i] : '\0'; }

// The kind a promotion letter asks for: n, b or r, anything else a queen.
int promotion_of(char letter) {
    switch (letter) {
        case 'n': return KNIGHT;
        case 'b': return BISHOP;
        case 'r': return ROOK;
        default: return QUEEN;
    }
}
}  // namespace

const char* move_to_text(MoveWord m) {
    const int from = move_from(m) & 63;
    const int to = move_to(m) & 63;
    text_buffer[0] = file_letter(from);
    text_buffer[1] = rank_digit(from);
    text_buffer[2] = file_letter(to);
    text_buffer[3] = rank_digit(to);
    text_buffer[4] = '\0';
    if (move_flags(m) & MOVE_PROMOTION) {
        const int kind = move_promotion(m);
        // Adding 32 lowers an ASCII capital, 'Q' (81) to 'q' (113); a kind outside the range must
        // not index the table.
        text_buffer[4] = kind >= EMPTY && kind <= KING ? char(PIECE_LETTERS[kind] + 32) : '?';
        text_buffer[5] = '\0';
    }
    return text_buffer;
}

bool looks_like_coordinate(std::string_view text) {
    int letters = 0;
    int digits = 0;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isupper(c) || c == 'x' || c == '=') return false;
        if (std::isalpha(c)) ++letters;
        if (c >= '0' && c <= '9') ++digits;
    }
    // "e4" has one letter and fails; "e7e8q" has three letters and two digits and passes.
    return letters > 1 && digits == 2;
}

int match_coordinate_move(std::string_view text) {
    // This rewrites the root list, so indexes from an earlier call no longer hold.
    generate_root_moves();
    const int from = square_from_text(char_at(text, 0), char_at(text, 1));
    const int to = square_from_text(char_at(text, 2), char_at(text, 3));
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        const MoveWord m = move_stack[i].move;
        if (move_from(m) != from || move_to(m) != to) continue;
        // A promotion's four entries stand knight, bishop, rook, queen.
        if (move_flags(m) & MOVE_PROMOTION) return i + (promotion_of(char_at(text, 4)) - KNIGHT);
        return i;
    }
    return NOT_FOUND;
}

MoveWord generated_move_of(std::string_view text) {
    return generated_move(square_from_text(char_at(text, 0), char_at(text, 1)),
                          square_from_text(char_at(text, 2), char_at(text, 3)), promotion_of(char_at(text, 4)));
}

MoveWord find_coordinate_move(std::string_view text) {
    const int i = match_coordinate_move(text);
    // Index 0 is a valid entry, so failure is tested against NOT_FOUND, not zero.
    if (i == NOT_FOUND) return 0;
    const MoveWord m = move_stack[i].move;
    return try_move(m) ? m : 0;
}

}  // namespace notation
