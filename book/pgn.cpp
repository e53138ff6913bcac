#include "book/pgn.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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
#include "notation/fen.h"
#include "notation/movetext.h"
#include "notation/san.h"
#include "util/clock.h"
#include "util/platform.h"

namespace book {

using namespace core;
using namespace notation;

std::array<unsigned char, BOOK_WRITE_BUFFER_SIZE> book_write_buffer;

namespace {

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
    unsigned char bytes[SRG_RECORD_SIZE];
    write_srg_record({key, m}, bytes);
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

// ---- The scanner ----

// What the scanner keeps of the collection as a whole.
struct Scan {
    PgnInput& in;
    int nul_bytes = 0;
    bool not_text = false;     // more than PGN_NUL_LIMIT NUL bytes: the input is no text
    int last = '\n';           // the byte read last (the input starts a line)
    int before_last = '\n';    // and the one before it
};

bool is_line_end(int c) { return c == '\n' || c == '\r'; }
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Bytes that end a move word or a move number: blanks, and the characters
// that PGN gives a meaning of their own.
constexpr std::array<bool, 256> WORD_ENDS = [] {
    std::array<bool, 256> ends{};
    for (const unsigned char c : std::string_view(" \t\n\r\f\v{};()[].*$!?<>\"%")) ends[c] = true;
    return ends;
}();
bool ends_word(int c) { return c == EOF || WORD_ENDS[static_cast<unsigned char>(c)]; }

// The next byte, or EOF at the end of the input, or once it has turned out
// to be no text.
int get(Scan& s) {
    const int c = next_char(s.in);
    if (c == '\0' && ++s.nul_bytes > PGN_NUL_LIMIT) {
        s.not_text = true;
        s.in.pos = s.in.end;
        s.in.at_end = true;
        return EOF;
    }
    s.before_last = s.last;
    s.last = c;
    return c;
}

// The next byte without reading it.
int peek(Scan& s) {
    if (s.in.pos == s.in.end && !fill_window(s.in, 1)) return EOF;
    return static_cast<unsigned char>(pgn_window[s.in.pos]);
}

// Whether the "%" just read stands first on its line (an escape line).
bool at_line_start(const Scan& s) { return is_line_end(s.before_last); }

void skip_line(Scan& s) {
    int c;
    while ((c = get(s)) != EOF && !is_line_end(c)) {
    }
}

// The bytes [from, to) of the window have been passed over without get():
// the NUL bytes among them count, and the last two are remembered.
void passed_over(Scan& s, size_t from, size_t to) {
    const char* w = pgn_window.data();
    for (const char* nul = static_cast<const char*>(std::memchr(w + from, '\0', to - from)); nul != nullptr;
         nul = static_cast<const char*>(std::memchr(nul + 1, '\0', size_t(w + to - nul - 1))))
        ++s.nul_bytes;
    if (to - from >= 2) s.before_last = static_cast<unsigned char>(w[to - 2]);
    else if (to - from == 1) s.before_last = s.last;
    if (to > from) s.last = static_cast<unsigned char>(w[to - 1]);
}

// After "{": on past the "}" that closes the comment (the window searched
// a stretch at a time: comments are most of an annotated collection).
void skip_comment(Scan& s) {
    for (;;) {
        if (s.in.pos == s.in.end && !fill_window(s.in, 1)) return;
        const char* w = pgn_window.data();
        const char* close = static_cast<const char*>(std::memchr(w + s.in.pos, '}', s.in.end - s.in.pos));
        const size_t to = close != nullptr ? size_t(close - w) : s.in.end;
        passed_over(s, s.in.pos, to);
        s.in.pos = to;
        if (s.nul_bytes > PGN_NUL_LIMIT) {
            s.in.pos = s.in.end;
            s.in.at_end = true;
            s.not_text = true;
            return;
        }
        if (close != nullptr) {
            get(s);
            return;
        }
    }
}

// Passes over what holds no move: a comment, a "%" line. True when `c` was one.
bool skip_commentary(Scan& s, int c) {
    if (c == '{') {
        skip_comment(s);
    } else if (c == ';' || (c == '%' && at_line_start(s))) {
        skip_line(s);
    } else {
        return false;
    }
    return true;
}

// The bytes that a skip to the next tag section must look at.
constexpr std::array<bool, 256> SKIP_STOPS = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : std::string_view("[{;%\n\r")) stops[c] = true;
    stops[0] = true;
    return stops;
}();

// Reads on to the "[" that opens the next tag section outside a comment,
// and past it; false at the end of the input.
bool skip_to_tag_section(Scan& s) {
    for (;;) {
        if (s.in.pos == s.in.end && !fill_window(s.in, 1)) return false;
        const char* w = pgn_window.data();
        size_t pos = s.in.pos;
        while (pos < s.in.end && !SKIP_STOPS[static_cast<unsigned char>(w[pos])]) ++pos;
        passed_over(s, s.in.pos, pos);
        s.in.pos = pos;
        if (pos == s.in.end) continue;
        const int c = get(s);
        if (c == EOF) return false;
        if (c == '[') return true;
        skip_commentary(s, c);
    }
}

// After "(": on past the ")" that closes the variation, over the variations,
// comments and moves inside it. False when a "[" (the next game's tags)
// came first: it has been read.
bool skip_variation(Scan& s) {
    int depth = 1;
    for (;;) {
        const int c = get(s);
        if (c == EOF) return true;
        if (c == '[') return false;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return true;
        skip_commentary(s, c);
    }
}

// What a game's tags say about replaying it.
struct Tags {
    GameResult result = GameResult::UNKNOWN;
    std::string fen;              // the FEN tag's value, empty without one
    bool other_variant = false;   // a Variant tag that names another game than chess
};

constexpr size_t TAG_VALUE_LIMIT = 256;

// Whether a Variant tag's value names standard chess.
bool is_standard_chess(std::string_view variant) {
    std::string lower(variant);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const char* name : {"", "standard", "chess", "normal", "from position"})
        if (lower == name) return true;
    return false;
}

// After the "[" of a tag pair: its name and value, up to the "]" that
// closes it. A value ends at its unescaped closing quote; a pair that is cut
// short ends at its line end.
void read_tag_pair(Scan& s, Tags& tags) {
    std::string name, value;
    int c;
    while ((c = peek(s)) == ' ' || c == '\t') get(s);
    while ((c = peek(s)) != EOF && (std::isalnum(c) || c == '_')) {
        if (name.size() < 32) name.push_back(char(c));
        get(s);
    }
    while ((c = peek(s)) == ' ' || c == '\t') get(s);
    if (c == '"') {
        get(s);
        while ((c = peek(s)) != EOF && c != '"' && !is_line_end(c)) {
            get(s);
            if (c == '\\' && (c = peek(s)) != EOF && !is_line_end(c)) get(s);
            if (value.size() < TAG_VALUE_LIMIT) value.push_back(char(c));
        }
        if (c == '"') get(s);
    }
    while ((c = peek(s)) != EOF && c != ']' && c != '[' && !is_line_end(c)) get(s);
    if (c == ']') get(s);

    if (name == "Result") {
        tags.result = value == "1-0"       ? GameResult::WHITE_WINS
                      : value == "0-1"     ? GameResult::BLACK_WINS
                      : value == "1/2-1/2" ? GameResult::DRAW
                                           : GameResult::UNKNOWN;
    } else if (name == "FEN") {
        tags.fen = value;
    } else if (name == "Variant") {
        tags.other_variant = !is_standard_chess(value);
    }
}

// After the first "[" of a game: its tag pairs, up to the first byte of its
// movetext, which is not read.
Tags read_tag_section(Scan& s) {
    Tags tags;
    for (;;) {
        read_tag_pair(s, tags);
        int c;
        while ((c = peek(s)) != EOF && is_blank(c)) get(s);
        if (c != '[') return tags;
        get(s);
    }
}

enum class Token { MOVE, GAME_OVER, NEXT_GAME, INPUT_END };

// The next move word of the movetext in `word`, or how the movetext ended:
// at a result (GAME_OVER), at the "[" of the next game's tags, which has been
// read (NEXT_GAME), or at the end of the input, also when it ends inside the
// last word.
Token next_move_word(Scan& s, std::string& word) {
    for (;;) {
        int c = get(s);
        if (c == EOF) return Token::INPUT_END;
        if (c == '[') return Token::NEXT_GAME;
        if (c == '*') return Token::GAME_OVER;
        if (c == '(') {
            if (!skip_variation(s)) return Token::NEXT_GAME;
            continue;
        }
        if (c == '$') {  // a NAG
            while ((c = peek(s)) >= '0' && c <= '9') get(s);
            continue;
        }
        if (skip_commentary(s, c) || ends_word(c)) continue;
        // A word: a move, a move number or a result. A NUL byte cuts it.
        word.clear();
        bool cut = false;
        for (;;) {
            if (c == '\0') cut = true;
            else if (!cut && word.size() < PGN_TOKEN_SIZE - 1) word.push_back(char(c));
            if (ends_word(c = peek(s))) break;
            get(s);
        }
        if (c == EOF) return Token::INPUT_END;
        if (word == "1-0" || word == "0-1" || word == "1/2-1/2") return Token::GAME_OVER;
        if (word.find_first_not_of("0123456789") == std::string::npos) continue;  // a move number
        return Token::MOVE;
    }
}

// ---- Games ----

// What the compile counts besides the games.
struct Counts {
    int games = 0;
    int ended_early = 0;    // at a move that could not be translated or played
    int other_variant = 0;  // skipped: a Variant tag of another game
    int no_setup = 0;       // skipped: a FEN tag that cannot be set up
    int64_t moves = 0;      // taken, in all games
};

enum class MoveResult { TAKEN, GAME_OVER, NOT_READ };

// Translate, look up, make and record one move word.
MoveResult take_move(std::string& word, BookOutput& out, const Compile& compile, int game) {
    const std::string text = word;
    char coordinate[8];
    if (const SanError error = san_to_coordinate(word, coordinate); error != SanError::NONE) {
        std::printf("%s\n", san_error_text(error));
        return MoveResult::NOT_READ;
    }
    if (!game_has_room()) return MoveResult::GAME_OVER;
    const MoveWord m = generated_move_of(coordinate);
    const uint64_t key = hash_key;
    const bool polyglot = compile.format == BookFormat::POLYGLOT;
    const uint64_t polyglot_key = polyglot ? gathered_position_key() : 0;
    const int score = result_score(compile.result, side_to_move);
    if (m == 0 || !play_move(m)) {
        std::printf("Illegal move in game %i: %s\n", game, text.c_str());
        return MoveResult::NOT_READ;
    }
    if (polyglot)
        gather_polyglot_move(polyglot_key, encode_polyglot_move(m), score);
    else
        put_record(out, key, m);
    return MoveResult::TAKEN;
}

// Sets up the position a game starts from; false when the game is skipped.
bool set_up_game(const Tags& tags, Counts& counts) {
    if (tags.other_variant) {
        ++counts.other_variant;
        return false;
    }
    if (tags.fen.empty()) return true;
    Unplayable why = Unplayable::NONE;
    if (set_up_fen_text(tags.fen, why) == FenRecord::SET_UP) return true;
    ++counts.no_setup;
    return false;
}

// Reads and compiles every game. False when a write failed.
bool compile_games(Scan& s, BookOutput& out, int max_ply, Counts& counts, Compile& compile) {
    std::string word;
    word.reserve(PGN_TOKEN_SIZE);
    bool at_tags = skip_to_tag_section(s);
    while (at_tags) {
        reset_position();
        const Tags tags = read_tag_section(s);
        ++counts.games;
        compile.result = tags.result;
        // The end of the game's records, then of its movetext
        Token end = Token::GAME_OVER;
        if (set_up_game(tags, counts)) {
            // A zero or negative ply limit still takes the first move.
            for (int taken = 0;;) {
                end = next_move_word(s, word);
                if (end != Token::MOVE) break;
                const MoveResult result = take_move(word, out, compile, counts.games);
                if (result == MoveResult::NOT_READ) ++counts.ended_early;
                if (result == MoveResult::TAKEN) ++counts.moves;
                if (result != MoveResult::TAKEN || ++taken > max_ply) break;
            }
        }
        at_tags = end == Token::NEXT_GAME || (end != Token::INPUT_END && skip_to_tag_section(s));
        std::printf("Games parsed: %i\n", counts.games);
        if (out.error != 0) return false;
    }
    // The compile ends on the initial position, as between games.
    reset_position();
    return out.error == 0;
}

const char* games_word(int count) { return count == 1 ? "game" : "games"; }

// The line of a compile that failed to read its collection ("read") or to
// write its book ("write") once the book was begun.
void print_not_written(const char* verb, const char* name, const char* reason) {
    std::printf("Cannot %s %s: %s. The book was not written.\n", verb, name, reason);
}

}  // namespace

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
        // (a compressed collection has been opened: its failure ends like a failed read)
        std::printf("Cannot read %s: %s.%s\n", input_name, in.message[0] != '\0' ? in.message : std::strerror(open_error),
                    in.message[0] != '\0' ? " The book was not written." : "");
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
    // Nor may it replace a file that is not a book (a collection, notes)
    if (output_info.regular && !file_holds_a_book(output_name)) {
        close_collection(in);
        util::close_file(in.fd);
        std::printf("%s exists and is not a book: it was not replaced. The book was not written.\n", output_name);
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
        print_not_written("write", output_name, std::strerror(error));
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
    Counts counts;
    Scan scan{in};
    bool written = compile_games(scan, out, max_ply, counts, compile);
    const int games = counts.games;
    if (scan.not_text && in.error == 0) {
        in.error = EILSEQ;
        std::snprintf(in.message, sizeof in.message, "it is no text (it holds NUL bytes, which PGN has none of)");
    }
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
    // Nor do games of which not one move could be read (the old book is
    // better than an empty one).
    const bool unreadable = compile.format == BookFormat::SRG && !no_games && written && read_error == 0 &&
                            counts.moves == 0 && counts.ended_early + counts.other_variant + counts.no_setup > 0;
    const int write_error = close_output(out, written && read_error == 0 && !no_games && !no_entries && !unreadable);
    util::release_file_size_signal();
    clear_polyglot_entries();

    if (no_games && write_error == 0) {
        std::printf("No games found in %s: the book was not written.\n", input_name);
        return false;
    }
    if (unreadable && write_error == 0) {
        std::printf("No move of %s could be read: the book was not written.\n", input_name);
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
            print_not_written("read", input_name, in.message[0] != '\0' ? in.message : std::strerror(read_error));
        else
            print_not_written("write", output_name, std::strerror(write_error != 0 ? write_error : out.error));
        return false;
    }
    std::printf("Successfully parsed %i games in %.4g seconds.\n", games, double(util::clock_ms() - start) / 1000.0);
    if (counts.ended_early > 0)
        std::printf("%i %s ended early, at a move that could not be read or played.\n", counts.ended_early,
                    games_word(counts.ended_early));
    if (counts.other_variant > 0)
        std::printf("%i %s skipped: another variant than standard chess.\n", counts.other_variant,
                    games_word(counts.other_variant));
    if (counts.no_setup > 0)
        std::printf("%i %s skipped: a FEN tag that cannot be set up.\n", counts.no_setup, games_word(counts.no_setup));
    if (compile.format == BookFormat::POLYGLOT)
        std::printf("Polyglot book: %zu %s.\n\n", entries, entries == 1 ? "entry" : "entries");
    else
        std::printf("Book IO Version: %s\n\n", BOOK_IO_VERSION);
    return true;
}

}  // namespace book
