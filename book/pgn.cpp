#include "book/pgn.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/collection.h"
#include "book/polyglot.h"
#include "book/polyglot_build.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "notation/movetext.h"
#include "notation/san.h"
#include "util/clock.h"
#include "util/platform.h"

namespace book {

using namespace core;
using namespace notation;

std::array<char, PGN_WINDOW_SIZE> pgn_window;
std::array<unsigned char, BOOK_WRITE_BUFFER_SIZE> book_write_buffer;
size_t pgn_read_limit = PGN_WINDOW_SIZE;

namespace {

bool is_separator(int c) { return c == ' ' || c == '\n' || c == '\r'; }

// The file the compile writes (book/book.h's BookFormat): the engine's own
// .srg records, one per move taken, or a polyglot .bin book gathered from
// them (book/polyglot_build.h).
BookFormat format_of(const char* output_name) {
    return ends_with_ignoring_case(output_name, ".bin") ? BookFormat::POLYGLOT : BookFormat::SRG;
}

// What the compile of one collection keeps from game to game.
struct Compile {
    BookFormat format = BookFormat::SRG;
    GameResult result = GameResult::UNKNOWN;  // of the game being read, from its Result tag
};

// ---- The book file being written ----
//
// Either a temporary file beside the target, renamed over it at the end, or
// (for a target that exists and is not a regular file) the target itself.
struct BookOutput {
    util::ReplacedFile file;
    size_t used = 0;  // bytes waiting in book_write_buffer
    int error = 0;    // errno of the first failed write; later writes are skipped
};

void flush(BookOutput& out) {
    if (out.error == 0 && out.used > 0) out.error = util::write_bytes(out.file.fd, book_write_buffer.data(), out.used);
    out.used = 0;
}

void put_bytes(BookOutput& out, const void* bytes, size_t count) {
    if (out.used + count > book_write_buffer.size()) flush(out);
    std::memcpy(book_write_buffer.data() + out.used, bytes, count);
    out.used += count;
}

void put_record(BookOutput& out, uint64_t key, MoveWord m) {
    unsigned char bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(key >> (8 * i));
        bytes[8 + i] = static_cast<unsigned char>(m >> (8 * i));
    }
    put_bytes(out, bytes, sizeof bytes);
}

// Writes what is buffered and puts the book in place (synced to the disk);
// on any failure the temporary file is removed. Returns the errno of the
// failure, 0.
int close_output(BookOutput& out, bool keep) {
    if (keep) flush(out);
    const int error = keep ? out.error : 0;
    const int finished = util::finish_replace(out.file, keep && error == 0);
    return error != 0 ? error : finished;
}

// Writes the polyglot book gathered; returns its number of entries.
size_t put_polyglot_book(BookOutput& out) {
    const std::vector<PolyglotEntry> entries = polyglot_book_entries();
    clear_polyglot_entries();
    for (const PolyglotEntry& entry : entries) {
        unsigned char bytes[POLYGLOT_ENTRY_SIZE];
        write_polyglot_entry(entry, bytes);
        put_bytes(out, bytes, sizeof bytes);
    }
    return entries.size();
}

enum class MoveResult { GAME_GOES_ON, GAME_OVER };

// Translate, look up, make and record one move word.
MoveResult take_move(std::string& token, PgnInput& in, BookOutput& out, const Compile& compile) {
    // The word is text: a NUL byte ends it.
    if (const size_t nul = token.find('\0'); nul != std::string::npos) token.resize(nul);
    char coordinate[8];
    if (const SanError error = san_to_coordinate(token, coordinate); error != SanError::NONE)
        std::printf("%s\n", san_error_text(error));
    if (coordinate[0] == '\0' || !game_has_room()) return MoveResult::GAME_OVER;
    const MoveWord m = generated_move_of(coordinate);
    if (m == 0) return MoveResult::GAME_OVER;
    const uint64_t key = hash_key;
    if (compile.format == BookFormat::POLYGLOT) {
        const uint64_t polyglot = gathered_position_key();
        const uint16_t move = encode_polyglot_move(m);
        const int score = result_score(compile.result, side_to_move);
        if (!play_move(m)) return MoveResult::GAME_OVER;
        gather_polyglot_move(polyglot, move, score);
        return game_end_ahead(in) ? MoveResult::GAME_OVER : MoveResult::GAME_GOES_ON;
    }
    if (!play_move(m)) return MoveResult::GAME_OVER;
    put_record(out, key, m);
    return game_end_ahead(in) ? MoveResult::GAME_OVER : MoveResult::GAME_GOES_ON;
}

// Reads on to the next "[" (the start of a tag section); false at the end.
bool skip_to_tag_section(PgnInput& in) {
    for (;;) {
        if (in.pos == in.end && !fill_window(in, 1)) return false;
        const char* from = pgn_window.data() + in.pos;
        const void* bracket = std::memchr(from, '[', in.end - in.pos);
        if (bracket != nullptr) {
            in.pos += size_t(static_cast<const char*>(bracket) - from) + 1;
            return true;
        }
        in.pos = in.end;
    }
}

// At the "[" that opens a tag: the result when the tag is a Result tag,
// else `result` unchanged.
GameResult result_tag(PgnInput& in, GameResult result) {
    constexpr char TAG[] = "Result \"";
    constexpr size_t TAG_SIZE = sizeof TAG - 1;
    fill_window(in, TAG_SIZE + 8);
    const char* at = pgn_window.data() + in.pos;
    const size_t size = in.end - in.pos;
    if (size < TAG_SIZE || std::memcmp(at, TAG, TAG_SIZE) != 0) return result;
    const std::string_view value(at + TAG_SIZE, size - TAG_SIZE);
    if (value.starts_with("1-0\"")) return GameResult::WHITE_WINS;
    if (value.starts_with("0-1\"")) return GameResult::BLACK_WINS;
    if (value.starts_with("1/2-1/2\"")) return GameResult::DRAW;
    return GameResult::UNKNOWN;
}

// Reads and compiles every game. False when a write failed.
bool compile_games(PgnInput& in, BookOutput& out, int max_ply, int& games, Compile& compile) {
    std::string token;
    token.reserve(PGN_TOKEN_SIZE);
    for (;;) {
        reset_position();
        if (!skip_to_tag_section(in)) break;

        int depth = 1;
        const bool polyglot = compile.format == BookFormat::POLYGLOT;
        if (polyglot) compile.result = result_tag(in, GameResult::UNKNOWN);
        bool reading_moves = false;
        int side = 0;
        int taken = 0;
        token.clear();
        int c;
        while ((c = next_char(in)) != EOF) {
            if (c == '[') {
                if (++depth == 1 && polyglot) compile.result = result_tag(in, compile.result);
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
                if (take_move(token, in, out, compile) == MoveResult::GAME_OVER) break;
                token.clear();
                if (++taken > max_ply) break;
                reading_moves = side == 1;
                continue;
            }
            if (token.size() < PGN_TOKEN_SIZE - 1) token.push_back(char(c));
        }
        if (out.error != 0) return false;
        // The end of the input inside a game ends that game too, and the
        // compile ends on the initial position, as between games.
        ++games;
        std::printf("Games parsed: %i\n", games);
        if (c == EOF) {
            reset_position();
            break;
        }
    }
    return out.error == 0;
}

}  // namespace

bool fill_window(PgnInput& in, size_t count) {
    while (in.end - in.pos < count && !in.at_end) {
        if (in.pos == in.end) in.pos = in.end = 0;
        if (in.end == pgn_window.size()) {
            // Only the few bytes of a look-ahead are left: move them to the front.
            std::memmove(pgn_window.data(), pgn_window.data() + in.pos, in.end - in.pos);
            in.end -= in.pos;
            in.pos = 0;
        }
        const size_t room = std::min(pgn_window.size() - in.end, pgn_read_limit);
        const long long n = read_collection(in, pgn_window.data() + in.end, room);
        if (n > 0) {
            in.end += size_t(n);
        } else {
            in.at_end = true;
            if (n < 0) in.error = errno;
        }
    }
    return in.end - in.pos >= count;
}

bool game_end_ahead(PgnInput& in) {
    // 1. Fewer than 3 bytes after the move
    if (!fill_window(in, 3)) return true;
    // 2. Only blanks and line ends after it
    for (;;) {
        if (in.pos == in.end && !fill_window(in, 1)) return true;
        if (!is_separator(static_cast<unsigned char>(pgn_window[in.pos]))) break;
        ++in.pos;
    }
    // 3. A result, "*", a comment or a tag section next. What the input does
    //    not hold reads as NUL, and a NUL byte ends the text compared.
    fill_window(in, 7);
    char ahead[8] = {};
    std::memcpy(ahead, pgn_window.data() + in.pos, std::min<size_t>(7, in.end - in.pos));
    if (ahead[0] == '{' || ahead[0] == '*' || ahead[0] == '[') return true;
    char first3[4] = {ahead[0], ahead[1], ahead[2], '\0'};
    if (std::strcmp(first3, "0-1") == 0 || std::strcmp(first3, "1-0") == 0) return true;
    return std::strcmp(ahead, "1/2-1/2") == 0;
}

bool compile_pgn_book(const char* input_name, const char* output_name, int max_ply) {
    reset_position();
    // 1. The input: a file, a pipe or a FIFO, not a folder
    PgnInput in;
    util::FileInfo input_info;
    int open_error = 0;
    in.fd = util::open_for_reading(input_name, input_info, open_error);
    if (in.fd >= 0 && !open_collection(in)) {
        open_error = in.error != 0 ? in.error : EIO;
        util::close_file(in.fd);
        in.fd = -1;
    }
    if (in.fd < 0) {
        std::printf("Cannot read %s: %s.\n", input_name, in.message[0] != '\0' ? in.message : std::strerror(open_error));
        return false;
    }
    // 2. Writing the book must not empty the collection it is read from
    const util::FileInfo output_info = util::file_info(output_name);
    if (util::same_file(output_info, input_info)) {
        close_collection(in);
        util::close_file(in.fd);
        std::printf("%s and %s are the same file: nothing written.\n", input_name, output_name);
        return false;
    }
    BookOutput out;
    if (output_name[0] == '\0') {
        close_collection(in);
        util::close_file(in.fd);
        return false;
    }
    if (const int error = util::begin_replace(output_name, output_info, out.file); error != 0) {
        close_collection(in);
        util::close_file(in.fd);
        std::printf("Cannot write %s: %s. The book was not written.\n", output_name, std::strerror(error));
        return false;
    }
    // Past a file-size limit a write fails with EFBIG (instead of the signal
    // ending the process), so the temporary file is removed.
    util::hold_file_size_signal();

    // 3. Header, games, summary
    const int64_t start = util::clock_ms();
    Compile compile;
    compile.format = format_of(output_name);
    if (compile.format == BookFormat::SRG) {
        char header[BOOK_HEADER_SIZE + 1];
        std::snprintf(header, sizeof header, "[Book IO Version: %s]", BOOK_IO_VERSION);
        put_bytes(out, header, BOOK_HEADER_SIZE);
    } else {
        clear_polyglot_entries();
    }
    int games = 0;
    bool written = compile_games(in, out, max_ply, games, compile);
    const int read_error = in.error;
    close_collection(in);
    util::close_file(in.fd);
    // A collection without a single game (a FEN file given by mistake, say)
    // makes no book: the one there stays. Nor do games of which no move
    // makes a polyglot entry (fewer games than an entry needs).
    const bool no_games = written && read_error == 0 && games == 0;
    size_t entries = 0;
    if (compile.format == BookFormat::POLYGLOT && written && read_error == 0 && !no_games) {
        entries = put_polyglot_book(out);
        written = out.error == 0;
    }
    const bool no_entries = compile.format == BookFormat::POLYGLOT && !no_games && entries == 0 && written;
    const int write_error = close_output(out, written && read_error == 0 && !no_games && !no_entries);
    util::release_file_size_signal();
    clear_polyglot_entries();

    if (no_games && write_error == 0) {
        std::printf("No games found in %s: the book was not written.\n", input_name);
        return false;
    }
    if (no_entries && read_error == 0 && write_error == 0) {
        reset_position();
        std::printf("No move of %s was played in %i games: the book was not written.\n", input_name,
                    POLYGLOT_MIN_GAMES);
        return false;
    }
    if (read_error != 0 || write_error != 0 || !written) {
        reset_position();
        if (read_error != 0)
            std::printf("Cannot read %s: %s. The book was not written.\n", input_name,
                        in.message[0] != '\0' ? in.message : std::strerror(read_error));
        else
            std::printf("Cannot write %s: %s. The book was not written.\n", output_name,
                        std::strerror(write_error != 0 ? write_error : out.error));
        return false;
    }
    std::printf("Successfully parsed %i games in %.4g seconds.\n", games, double(util::clock_ms() - start) / 1000.0);
    if (compile.format == BookFormat::POLYGLOT)
        std::printf("Polyglot book: %zu entries.\n\n", entries);
    else
        std::printf("Book IO Version: %s\n\n", BOOK_IO_VERSION);
    return true;
}

}  // namespace book
