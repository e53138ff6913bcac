#include "notation/san.h"

#include <array>
#include <cctype>
#include <cstring>

#include "core/attacks.h"
#include "core/position.h"
#include "core/rules.h"
#include "util/bits.h"

namespace notation {

using namespace core;

namespace {

// Indexed by SanError.
constexpr std::array<const char*, 3> SAN_ERROR_TEXTS = {"", "Piece not found, PGN Error!",
                                                        "ERROR!!! PGN file is ill-formed!"};

constexpr size_t PREFIX_LIMIT = 7;  // piece letter and disambiguation, or a pawn's file

// What stands around the destination square of a move that is no plain push
// and no castle: the text before it, the square and the promotion letter.
struct SanParts {
    std::string prefix;
    std::string dest_text;
    int dest = NO_SQUARE;  // NO_SQUARE when dest_text names no square
    char promotion = '\0';
};

SanError fail(SanError error, char out[8]) {
    std::memset(out, 0, 8);
    return error;
}

// Origin, destination, then the promotion letter (NUL for none); the rest of
// the 8 bytes was cleared before.
SanError put_move(char out[8], char from_file, char from_rank, const std::string& dest_text, char promotion) {
    out[0] = from_file;
    out[1] = from_rank;
    out[2] = dest_text[0];
    out[3] = dest_text[1];
    out[4] = promotion;
    return SanError::NONE;
}

// The square behind `dest` as seen by the side to move: one pawn's step
// back.
int square_behind(int dest) { return dest - pawn_step(side_to_move); }

// "e4": the origin is one rank back when a pawn (of either colour) stands
// there, else two; the origin of a double step is not looked at.
SanError pawn_push(const std::string& t, char out[8]) {
    const char f = t[0], r = t[1];
    if (!names_square(f, r)) return fail(SanError::ILL_FORMED, out);
    const int behind = square_behind(square_from_text(f, r));
    if (!on_board(behind)) return fail(SanError::ILL_FORMED, out);
    const bool pawn_behind = board[behind].kind == PAWN;
    const int ranks_back = pawn_behind ? 1 : 2;
    return put_move(out, f, char(r - ranks_back * pawn_rank_step(side_to_move)), t, '\0');
}

// "O-O", "0-0", "O-O-O", "0-0-0", by the exact text: the king's move of
// that castle of the side to move; the board is not looked at.
bool castle(const std::string& t, char out[8]) {
    const bool king_side = t == "O-O" || t == "0-0";
    if (!king_side && t != "O-O-O" && t != "0-0-0") return false;
    const CastleRule& c = castles_of(side_to_move)[king_side ? 0 : 1];
    const char king_move[4] = {file_letter(c.king_from), rank_digit(c.king_from), file_letter(c.king_to),
                               rank_digit(c.king_to)};
    std::memcpy(out, king_move, 4);
    return true;
}

char promotion_letter(const std::string& t, size_t eq) {
    return eq + 1 < t.size() ? char(std::tolower(static_cast<unsigned char>(t[eq + 1]))) : '\0';
}

// "e8=Q" (no capture): the pawn comes from the square directly behind.
SanError promoting_push(const std::string& t, size_t eq, char out[8]) {
    if (eq != 2 || !names_square(t[0], t[1])) return fail(SanError::PIECE_NOT_FOUND, out);
    const int origin = square_behind(square_from_text(t[0], t[1]));
    if (!on_board(origin)) return fail(SanError::ILL_FORMED, out);
    return put_move(out, file_letter(origin), rank_digit(origin), t.substr(0, 2), promotion_letter(t, eq));
}

// The destination is the two characters after the first "x", else the last
// two; the prefix is what stands before the "x", else before the destination.
SanParts split_move(const std::string& t) {
    SanParts p;
    const size_t x = t.find('x');
    if (const size_t eq = t.find('='); eq != std::string::npos) p.promotion = promotion_letter(t, eq);
    if (x != std::string::npos) {
        p.dest_text = t.substr(x + 1, 2);
        p.prefix = t.substr(0, x);
    } else {
        p.dest_text = t.substr(t.size() - 2);
    }
    if (p.prefix.empty()) p.prefix = t.substr(0, t.size() - 2);
    if (p.dest_text.size() == 2 && names_square(p.dest_text[0], p.dest_text[1]))
        p.dest = square_from_text(p.dest_text[0], p.dest_text[1]);
    return p;
}

// "exd5", "exd8=Q", "ed5": the pawn of the named file, lowest rank first,
// that captures onto the destination; "e7e8", "e7xd8": the origin written out.
SanError pawn_move(const SanParts& p, char out[8]) {
    if (p.prefix.size() == 2) {
        if (!names_square(p.prefix[0], p.prefix[1]) || p.dest == NO_SQUARE) return fail(SanError::ILL_FORMED, out);
        return put_move(out, p.prefix[0], p.prefix[1], p.dest_text, p.promotion);
    }
    const int file = p.prefix[0] - 'a';
    if (p.dest == NO_SQUARE || file < 0 || file >= 8) return fail(SanError::ILL_FORMED, out);
    for (int rank = 0; rank < 8; ++rank) {
        const int sq = square_of(file, rank);
        if (board[sq].kind == PAWN && board[sq].color == side_to_move && piece_reaches(sq, p.dest, false))
            return put_move(out, p.prefix[0], rank_digit(sq), p.dest_text, p.promotion);
    }
    return fail(SanError::ILL_FORMED, out);
}

// The origin of a piece move: the first square in a1..h8 order that holds
// the piece, meets the disambiguation and reaches the destination, unless
// its move would leave the king attacked and a later one's would not (SAN
// leaves out the disambiguation when the other piece is pinned).
int piece_origin(int kind, int want_file, int want_rank, int dest) {
    int origin = NO_SQUARE;
    bool origin_checked = false;
    for (uint64_t pieces = kind_squares[kind & 7] & color_squares[side_to_move]; pieces; pieces &= pieces - 1) {
        const int sq = util::lsb(pieces);  // a1..h8 order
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
        if (!leaves_king_attacked(sq, dest)) return sq;
    }
    return origin;
}

// "Nf3", "Ngf3", "N1f3", "Ng1f3": the piece letter, then a file letter
// and/or a rank digit ("0" asks for no rank, beyond the third character
// nothing counts). Pawns are named by their file, never by a letter.
SanError piece_move(const SanParts& p, char out[8]) {
    const int kind = kind_of_letter(p.prefix[0]);
    if (kind == EMPTY || kind == PAWN) return fail(SanError::PIECE_NOT_FOUND, out);
    int want_file = -1, want_rank = -1;
    if (p.prefix.size() >= 2) {
        const unsigned char second = static_cast<unsigned char>(p.prefix[1]);
        if (std::isalpha(second)) want_file = second - 'a';
        if (p.prefix.size() >= 3 && std::isdigit(static_cast<unsigned char>(p.prefix[2])))
            want_rank = p.prefix[2] - '1';
        else if (std::isdigit(second))
            want_rank = second - '1';
    }
    if (p.dest == NO_SQUARE) return fail(SanError::ILL_FORMED, out);
    const int origin = piece_origin(kind, want_file, want_rank, p.dest);
    if (origin == NO_SQUARE) return fail(SanError::ILL_FORMED, out);
    return put_move(out, file_letter(origin), rank_digit(origin), p.dest_text, p.promotion);
}

}  // namespace

const char* san_error_text(SanError error) { return SAN_ERROR_TEXTS[size_t(error)]; }

SanError san_to_coordinate(std::string& san, char out[8]) {
    // 1. Output cleared; check and mate marks cut
    std::memset(out, 0, 8);
    if (size_t plus = san.find('+'); plus != std::string::npos) san.resize(plus);
    if (size_t hash = san.find('#'); hash != std::string::npos) san.resize(hash);
    const std::string& t = san;
    if (t.size() < 2) return fail(SanError::ILL_FORMED, out);

    // 2. Pawn push, 3. castling, 4. promoting push
    if (t.size() == 2) return pawn_push(t, out);
    if (castle(t, out)) return SanError::NONE;
    if (const size_t eq = t.find('='); eq != std::string::npos && t.find('x') == std::string::npos)
        return promoting_push(t, eq, out);

    // 5. Pawn move or piece move, by the prefix's first character
    const SanParts parts = split_move(t);
    if (parts.prefix.empty() || parts.prefix.size() > PREFIX_LIMIT) return fail(SanError::ILL_FORMED, out);
    if (std::islower(static_cast<unsigned char>(parts.prefix[0]))) return pawn_move(parts, out);
    return piece_move(parts, out);
}

}  // namespace notation
