// PGN text through the book compiler, and the book it writes read back.
//
// Input: the PGN text; when its first byte is a control character below
// 0x20 (other than a blank or line end), that byte chooses the ply limit
// (byte * 8 - 16) and the text follows it; otherwise the limit is 900, past
// the undo stack's game limit.
//
// Compiled again with reads of 1 to 7 bytes, the book must be the same.
// The book must be the header and whole records, every record a real move,
// and the records must replay: each one's key is either the key of the
// position the previous records led to (the game goes on), the initial
// position's or that of a position a FEN tag of the input sets up (a new
// game), and its move is legal there. Text with more NUL bytes than
// PGN_NUL_LIMIT, or with no game, is refused, and the old book stays.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/collection.h"
#include "book/pgn.h"
#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "fuzz/fuzz_support.h"
#include "notation/fen.h"

using namespace core;

namespace {

uint64_t read_le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

uint64_t initial_key = 0;

// The values of the input's FEN tags, read as the compiler reads a tag pair
// ("[", blanks, the name, blanks, a quoted value with backslash escapes, cut
// at a line end, at most 256 bytes). A "[" inside a comment gives one more
// candidate, which only widens the check by a position.
std::vector<std::string> fen_tag_values(std::string_view text) {
    std::vector<std::string> values;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto line_end = [](char c) { return c == '\n' || c == '\r'; };
    for (size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
        size_t i = at + 1;
        while (i < text.size() && blank(text[i])) ++i;
        size_t name = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        if (text.substr(name, i - name) != "FEN") continue;
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size() || text[i] != '"') continue;
        std::string value;
        for (++i; i < text.size() && text[i] != '"' && !line_end(text[i]); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && !line_end(text[i + 1])) ++i;
            if (value.size() < 256) value.push_back(text[i]);
        }
        values.push_back(value);
    }
    return values;
}

// Sets up the position of the FEN tag whose key is `key`; false when none has it.
bool set_up_tagged_position(const std::vector<std::string>& fens, uint64_t key) {
    for (const std::string& fen : fens) {
        frontends::new_game();
        Unplayable why = Unplayable::NONE;
        if (notation::set_up_fen_text(fen, why) == notation::FenRecord::SET_UP && hash_key == key) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_work_dir();
    fuzz::init_engine();
    frontends::new_game();
    initial_key = hash_key;
    return 0;
}

// The book already there (a compile replaces only a book): every refusal
// must leave it byte for byte.
const std::string OLD_BOOK = "[Book IO Version: 3.00]old book record.";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int max_ply = 900;
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x20 && text[0] != '\n' && text[0] != '\r' &&
        text[0] != '\t') {
        max_ply = text[0] * 8 - 16;
        text.remove_prefix(1);
    }
    fuzz::write_file("in.pgn", text);
    // Text with NUL bytes past the limit is no text: refused, an old book stays.
    if (std::count(text.begin(), text.end(), '\0') > book::PGN_NUL_LIMIT) {
        fuzz::write_file("out.srg", OLD_BOOK);
        fuzz::require(!book::compile_pgn_book("in.pgn", "out.srg", max_ply), "a text of NUL bytes compiled");
        fuzz::require(fuzz::read_file("out.srg") == OLD_BOOK, "a text of NUL bytes replaced the book");
        fuzz::check_position(true);
        search_ply = 0;
        return 0;
    }
    // Bytes that open like a compressed collection are read as one: damaged
    // (as almost all such inputs are), they are refused and an old book stays.
    if (book::compression_of(reinterpret_cast<const unsigned char*>(text.data()), text.size()) !=
        book::Compression::NONE) {
        fuzz::write_file("out.srg", OLD_BOOK);
        if (!book::compile_pgn_book("in.pgn", "out.srg", max_ply))
            fuzz::require(fuzz::read_file("out.srg") == OLD_BOOK, "a refused collection replaced the book");
        fuzz::check_position(true);
        search_ply = 0;
        return 0;
    }
    // No tag section, no game: nothing is written, and an old book stays.
    if (text.find('[') == std::string_view::npos) {
        fuzz::write_file("out.srg", OLD_BOOK);
        fuzz::require(book::compile_pgn_book("in.pgn", "out.srg", max_ply) == 0, "a book without games");
        fuzz::require(fuzz::read_file("out.srg") == OLD_BOOK, "a collection without games replaced the book");
        fuzz::check_position(true);
        search_ply = 0;
        return 0;
    }
    // A "[" may stand inside a comment, where it starts no game: text that
    // holds no game is refused, and the old book stays. Text that the first
    // compile takes must compile again with small reads.
    fuzz::write_file("out.srg", OLD_BOOK);
    const bool compiled = book::compile_pgn_book("in.pgn", "out.srg", max_ply);
    fuzz::check_position(true);
    fuzz::require(search_ply == 0 || game_ply > 0, "search_ply left over");
    search_ply = 0;
    if (!compiled) {
        fuzz::require(fuzz::read_file("out.srg") == OLD_BOOK, "a refused collection replaced the book");
        return 0;
    }

    const std::string out = fuzz::read_file("out.srg");

    // Read a few bytes at a time, the input must give the same book.
    book::pgn_read_limit = 1 + size % 7;
    fuzz::require(book::compile_pgn_book("in.pgn", "small_reads.srg", max_ply) == 1, "the compile failed");
    book::pgn_read_limit = book::PGN_WINDOW_SIZE;
    fuzz::require(fuzz::read_file("small_reads.srg") == out, "another book with small reads");
    search_ply = 0;
    fuzz::require(out.size() >= 23 && (out.size() - 23) % 16 == 0, "the book is not a header and whole records");
    fuzz::require(out.compare(0, 23, "[Book IO Version: 3.00]") == 0, "bad book header");

    const std::vector<std::string> fens = fen_tag_values(text);
    frontends::new_game();
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
    for (size_t at = 23; at < out.size(); at += 16) {
        const uint64_t key = read_le64(bytes + at);
        const MoveWord move = read_le64(bytes + at + 8);
        fuzz::require(move != 0, "a record without a move");
        if (!(key == hash_key && game_has_room())) {
            if (key == initial_key)
                frontends::new_game();
            else
                fuzz::require(set_up_tagged_position(fens, key), "a record whose key follows no game");
        }
        fuzz::require(fuzz::is_generated_legal_move(move), "a record whose move is not legal in its position");
        fuzz::require(play_move(move) == 1, "a book move refused");
    }
    fuzz::check_position(true);
    return 0;
}
