#include "book/pgn.h"

#include <cstring>
#include <string>

#include "book/book.h"
#include "core/makemove.h"
#include "core/position.h"
#include "notation/movetext.h"
#include "notation/san.h"
#include "util/clock.h"

namespace book {

using namespace core;
using namespace notation;

namespace {

bool is_separator(int c) { return c == ' ' || c == '\n' || c == '\r'; }

void write_le64(std::FILE* out, uint64_t v) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    std::fwrite(bytes, 1, 8, out);
}

enum class MoveResult { GAME_GOES_ON, GAME_OVER };

// Translate, look up, record and make one move word.
MoveResult take_move(std::string& token, std::FILE* in, std::FILE* out) {
    // The word is text: a NUL byte ends it.
    if (const size_t nul = token.find('\0'); nul != std::string::npos) token.resize(nul);
    char coordinate[8];
    san_to_coordinate(token, coordinate);
    const MoveWord m = coordinate[0] != '\0' ? find_coordinate_move(coordinate) : 0;
    if (m == 0 || !game_has_room()) return MoveResult::GAME_OVER;
    write_le64(out, hash_key);
    write_le64(out, m);
    play_move(m);
    return game_end_ahead(in) ? MoveResult::GAME_OVER : MoveResult::GAME_GOES_ON;
}

}  // namespace

int game_end_ahead(std::FILE* in) {
    const long p = std::ftell(in);
    if (p < 0) return 1;
    long end = p;
    if (std::fseek(in, 0, SEEK_END) == 0) end = std::ftell(in);
    std::fseek(in, p, SEEK_SET);

    int result = 0;
    if (end - p < 3) {
        result = 1;
    } else {
        int c;
        do c = std::getc(in);
        while (is_separator(c));
        if (c == EOF) {
            result = 1;
        } else {
            char ahead[8] = {};
            ahead[0] = char(c);
            for (int i = 1; i < 3; ++i)
                if ((c = std::getc(in)) != EOF) ahead[i] = char(c);
            if (ahead[0] == '{' || ahead[0] == '*' || ahead[0] == '[' || std::strcmp(ahead, "0-1") == 0 ||
                std::strcmp(ahead, "1-0") == 0) {
                result = 1;
            } else {
                for (int i = 3; i < 7; ++i)
                    if ((c = std::getc(in)) != EOF) ahead[i] = char(c);
                result = std::strcmp(ahead, "1/2-1/2") == 0 ? 1 : 0;
            }
        }
    }
    std::fseek(in, p, SEEK_SET);
    return result;
}

int compile_pgn_book(const char* input_name, const char* output_name, int max_ply) {
    reset_position();
    std::FILE* in = std::fopen(input_name, "rb");
    if (in == nullptr) return 0;
    // The look-ahead seeks, so the input must be a seekable file.
    if (std::fseek(in, 0, SEEK_SET) != 0) {
        std::fclose(in);
        return 0;
    }
    std::FILE* out = std::fopen(output_name, "wb");
    if (out == nullptr) {
        std::fclose(in);
        return 0;
    }

    const int64_t start = util::clock_ms();
    std::fprintf(out, "[Book IO Version: %s]", BOOK_IO_VERSION);
    int games = 0;
    std::string token;
    token.reserve(PGN_TOKEN_SIZE);

    for (;;) {
        reset_position();
        int c;
        while ((c = std::getc(in)) != EOF && c != '[') {
        }
        if (c == EOF) break;

        int depth = 1;
        bool reading_moves = false;
        int side = 0;
        int taken = 0;
        token.clear();
        while ((c = std::getc(in)) != EOF) {
            if (c == '[') {
                ++depth;
                continue;
            }
            if (c == ']') {
                --depth;
                continue;
            }
            if (depth != 0) continue;
            if (c == '.') {
                token.clear();
                reading_moves = true;
                continue;
            }
            if (!reading_moves) continue;
            if (is_separator(c)) {
                if (token.empty()) continue;
                side = other(side);
                if (take_move(token, in, out) == MoveResult::GAME_OVER) break;
                token.clear();
                if (++taken > max_ply) break;
                reading_moves = side == 1;
                continue;
            }
            if (token.size() < PGN_TOKEN_SIZE - 1) token.push_back(char(c));
        }
        // The end of the input inside a game ends that game too, and the
        // compile ends on the initial position, as between games.
        ++games;
        std::printf("Games parsed: %i\n", games);
        if (c == EOF) {
            reset_position();
            break;
        }
    }

    std::fclose(in);
    std::fclose(out);
    std::printf("Successfully parsed %i games in %.4g seconds.\n", games, double(util::clock_ms() - start) / 1000.0);
    std::printf("Book IO Version: %s\n\n", BOOK_IO_VERSION);
    return 1;
}

}  // namespace book
