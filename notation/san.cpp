#include "notation/san.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/attacks.h"
#include "core/position.h"

namespace notation {

using namespace core;

namespace {

constexpr const char* PIECE_NOT_FOUND = "Piece not found, PGN Error!";
constexpr const char* ILL_FORMED = "ERROR!!! PGN file is ill-formed!";

void fail(const char* message, char out[8]) {
    std::memset(out, 0, 8);
    std::printf("%s\n", message);
}

void put_square(char* at, int sq) {
    at[0] = file_letter(sq);
    at[1] = rank_digit(sq);
}

}  // namespace

void san_to_coordinate(std::string& san, char out[8]) {
    // 1. Output cleared; check and mate marks cut
    std::memset(out, 0, 8);
    if (size_t plus = san.find('+'); plus != std::string::npos) san.resize(plus);
    if (size_t hash = san.find('#'); hash != std::string::npos) san.resize(hash);
    const std::string& t = san;

    if (t.size() < 2) return fail(ILL_FORMED, out);

    // 2. Pawn push by the square behind the destination
    if (t.size() == 2) {
        const char f = t[0], r = t[1];
        if (!names_square(f, r)) return fail(ILL_FORMED, out);
        const int dest = square_from_text(f, r);
        const int behind = side_to_move == WHITE ? dest - 8 : dest + 8;
        if (!on_board(behind)) return fail(ILL_FORMED, out);
        const bool pawn_behind = board[behind].kind == PAWN;
        const int step = side_to_move == WHITE ? (pawn_behind ? -1 : -2) : (pawn_behind ? 1 : 2);
        out[0] = f;
        out[1] = char(r + step);
        out[2] = f;
        out[3] = r;
        return;
    }

    // 3. Castling, by the exact text
    if (t == "O-O" || t == "0-0") {
        std::memcpy(out, side_to_move == WHITE ? "e1g1" : "e8g8", 4);
        return;
    }
    if (t == "O-O-O" || t == "0-0-0") {
        std::memcpy(out, side_to_move == WHITE ? "e1c1" : "e8c8", 4);
        return;
    }

    // 4. Destination, prefix and promotion letter
    std::string dest_text, prefix;
    char promotion = '\0';
    const size_t x = t.find('x');
    const size_t eq = t.find('=');
    if (x != std::string::npos) {
        dest_text = t.substr(x + 1, 2);
        prefix = t.substr(0, x);
    }
    if (eq != std::string::npos) {
        if (eq + 1 < t.size()) promotion = char(std::tolower(static_cast<unsigned char>(t[eq + 1])));
        if (x == std::string::npos) {
            if (eq == 2 && names_square(t[0], t[1])) {
                const int dest = square_from_text(t[0], t[1]);
                const int origin = side_to_move == WHITE ? dest - 8 : dest + 8;
                if (!on_board(origin)) return fail(ILL_FORMED, out);
                put_square(out, origin);
                put_square(out + 2, dest);
                out[4] = promotion;
                return;
            }
            return fail(PIECE_NOT_FOUND, out);
        }
    }
    if (x == std::string::npos) dest_text = t.substr(t.size() - 2);
    if (prefix.empty()) prefix = t.substr(0, t.size() - 2);
    if (prefix.empty() || prefix.size() > 7) return fail(ILL_FORMED, out);

    const bool dest_ok = dest_text.size() == 2 && names_square(dest_text[0], dest_text[1]);
    const int dest = dest_ok ? square_from_text(dest_text[0], dest_text[1]) : NO_SQUARE;

    // 5. Pawn moves, named by the pawn's file
    if (std::islower(static_cast<unsigned char>(prefix[0]))) {
        if (prefix.size() == 2) {
            // Long form with the origin square written out (e7e8, e7xd8).
            if (!names_square(prefix[0], prefix[1]) || !dest_ok) return fail(ILL_FORMED, out);
            out[0] = prefix[0];
            out[1] = prefix[1];
            out[2] = dest_text[0];
            out[3] = dest_text[1];
            out[4] = promotion;
            return;
        }
        const int file = prefix[0] - 'a';
        if (dest_ok && file >= 0 && file < 8) {
            for (int rank = 0; rank < 8; ++rank) {
                const int sq = square_of(file, rank);
                if (board[sq].kind == PAWN && board[sq].color == side_to_move && piece_reaches(sq, dest, false)) {
                    out[0] = prefix[0];
                    out[1] = char('1' + rank);
                    out[2] = dest_text[0];
                    out[3] = dest_text[1];
                    out[4] = promotion;
                    return;
                }
            }
        }
        return fail(ILL_FORMED, out);
    }

    // 6. Piece moves with their disambiguation
    // Pawns are named by their file, never by a letter.
    const int kind = kind_of_letter(prefix[0]);
    if (kind == EMPTY || kind == PAWN) return fail(PIECE_NOT_FOUND, out);
    int want_file = -1, want_rank = -1;
    if (prefix.size() >= 2) {
        const unsigned char second = static_cast<unsigned char>(prefix[1]);
        if (std::isalpha(second)) want_file = second - 'a';
        if (prefix.size() >= 3 && std::isdigit(static_cast<unsigned char>(prefix[2])))
            want_rank = prefix[2] - '1';
        else if (std::isdigit(second))
            want_rank = second - '1';
    }
    // The first piece in square order that meets the disambiguation and
    // reaches the destination, unless its move would leave the king attacked
    // and a later one's would not: SAN leaves out the disambiguation when the
    // other piece is pinned.
    if (dest_ok) {
        int origin = NO_SQUARE;
        bool origin_checked = false;
        for (int sq = 0; sq < 64; ++sq) {
            const BoardCell cell = board[sq];
            if (cell.color != side_to_move || cell.kind != kind) continue;
            if (want_file != -1 && file_of(sq) != want_file) continue;
            if (want_rank != -1 && rank_of(sq) != want_rank) continue;
            if (!piece_reaches(sq, dest, false)) continue;
            if (origin == NO_SQUARE) {
                origin = sq;
                continue;
            }
            // A second candidate: from here on legality decides.
            if (!origin_checked) {
                if (!leaves_king_attacked(origin, dest)) break;
                origin_checked = true;
            }
            if (!leaves_king_attacked(sq, dest)) {
                origin = sq;
                break;
            }
        }
        if (origin != NO_SQUARE) {
            put_square(out, origin);
            out[2] = dest_text[0];
            out[3] = dest_text[1];
            out[4] = promotion;
            return;
        }
    }
    fail(ILL_FORMED, out);
}

}  // namespace notation
