// Algebraic move words against varied positions.
//
// Input: the first byte picks a start position (the table below, or the
// FEN text on the first line when the byte is '!'); the next bytes, up to a
// line feed, walk from it (each plays legal move number byte % count); every
// further line is one SAN word. For each word the translation must leave the
// position alone, give an empty text or four squares' worth of coordinates,
// and only shorten the word. Besides the fuzzed words, every legal move of
// every position on the walk is written in full-form SAN (piece, origin
// square, "x", destination, "=" promotion, sometimes a check mark) and must
// translate back to exactly that move.
#include <cctype>
#include <cstring>
#include <string>

#include "core/makemove.h"
#include "core/position.h"
#include "fuzz/fuzz_support.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "notation/san.h"

using namespace core;
using namespace notation;

namespace {

constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/pPpp1ppp/8/3Pp3/8/8/PPP2PpP/R3K2R w KQkq e6 0 30",
    "r3k2r/pPpp1ppp/8/8/3pP3/8/PPP2PpP/R3K2R b KQkq e3 0 30",
    "4k3/8/8/8/8/8/8/N1N1K1N1 w - - 0 40",
    "R6R/3Q4/1Q4Q1/4N3/2N3N1/4N3/1Q4Q1/R3K2R w - - 0 50",
    "3qk3/4P3/8/8/8/8/4p3/3QK3 w - - 0 60",
    "3qk3/4P3/8/8/8/8/4p3/3QK3 b - - 0 60",
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
    "4k3/P7/8/8/8/8/7p/4K3 w - - 0 70",
};

// Full-form SAN for a legal move: nothing left to guess.
std::string full_san(MoveWord m, int salt) {
    const int from = move_from(m), to = move_to(m), flags = move_flags(m);
    auto square = [](int sq) { return std::string{char('a' + sq % 8), char('1' + sq / 8)}; };
    std::string s;
    if (flags & MOVE_CASTLE) {
        s = (to % 8 == 6) ? (salt & 1 ? "0-0" : "O-O") : (salt & 1 ? "0-0-0" : "O-O-O");
    } else if (board[from].kind == PAWN) {
        if (flags & MOVE_CAPTURE) s = std::string(1, char('a' + from % 8)) + "x" + square(to);
        else s = square(to);
        if (flags & MOVE_PROMOTION) s += std::string("=") + "?PNBRQK"[move_promotion(m)];
    } else {
        s = std::string(1, PIECE_LETTERS[board[from].kind]) + square(from);
        if (flags & MOVE_CAPTURE) s += "x";
        s += square(to);
    }
    if (salt & 2) s += (salt & 4) ? "#" : "+";
    return s;
}

void check_translation(const std::string& word) {
    const fuzz::Snapshot before = fuzz::snapshot();
    std::string san = word;
    char out[8];
    std::memset(out, 0x55, sizeof out);
    notation::san_to_coordinate(san, out);
    fuzz::require(fuzz::snapshot() == before, "san_to_coordinate changed the position");
    fuzz::require(san.size() <= word.size() && word.compare(0, san.size(), san) == 0,
                  "san_to_coordinate did more than shorten its input");
    if (out[0] == '\0') {
        for (int i = 0; i < 8; ++i) fuzz::require(out[i] == '\0', "a failed translation left bytes in the output");
        return;
    }
    fuzz::require(out[5] == '\0' && out[6] == '\0' && out[7] == '\0', "output not NUL padded");
    fuzz::require(out[0] >= 'a' && out[0] <= 'h' && out[2] >= 'a' && out[2] <= 'h', "output file letter off the board");
    fuzz::require(out[3] >= '1' && out[3] <= '8', "output destination rank off the board");
    // A two-square push whose origin is not looked at: "d2" with no pawn on
    // d1 gives "d0d2", which names no move and is refused by the lookup.
    fuzz::require(out[1] >= '0' && out[1] <= '9', "output origin rank is no digit");
    const MoveWord m = find_coordinate_move(std::string_view(out, strnlen(out, 8)));
    search_ply = 0;
    fuzz::require(fuzz::snapshot() == before, "the move lookup changed the position");
    if (m != 0) {
        fuzz::require(move_from(m) == square_from_text(out[0], out[1]) && move_to(m) == square_from_text(out[2], out[3]),
                      "the lookup found another move than the text names");
    }
}

void check_round_trips(int salt) {
    for (MoveWord m : fuzz::legal_moves()) {
        const std::string word = full_san(m, salt++);
        std::string san = word;
        char out[8];
        notation::san_to_coordinate(san, out);
        const MoveWord back = find_coordinate_move(std::string_view(out, strnlen(out, 8)));
        search_ply = 0;
        if (back != m) {
            std::fprintf(stderr, "SAN %s of %s gave '%s'\n", word.c_str(), move_to_text(m), out);
            fuzz::fail("full-form SAN did not translate back to its move");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::init_engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const char pick = input[0];
    input.remove_prefix(1);
    std::vector<std::string_view> lines = fuzz::split(input, '\n');
    size_t next = 0;
    if (pick == '!') {
        if (notation::parse_fen(lines[next++]) == 0) return 0;
    } else {
        constexpr size_t n = sizeof POSITIONS / sizeof POSITIONS[0];
        notation::parse_fen(POSITIONS[static_cast<unsigned char>(pick) % n]);
    }
    fuzz::check_position(true);
    check_round_trips(0);

    const std::string_view walk = next < lines.size() ? lines[next++] : std::string_view();
    int salt = 1;
    for (unsigned char step : walk.substr(0, 40)) {
        const std::vector<MoveWord> legal = fuzz::legal_moves();
        if (legal.empty() || !game_has_room()) break;
        apply_move(legal[step % legal.size()]);
        search_ply = 0;
        check_round_trips(salt++);
    }
    for (size_t i = next; i < lines.size() && i < next + 64; ++i) check_translation(std::string(lines[i]));
    return 0;
}
