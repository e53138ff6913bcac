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
// position the previous records led to (the game goes on) or the initial
// position's (a new game), and its move is legal there.
#include <cstring>
#include <string>

#include "book/book.h"
#include "book/collection.h"
#include "book/pgn.h"
#include "core/hash.h"
#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "fuzz/fuzz_support.h"

using namespace core;

namespace {

uint64_t read_le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

uint64_t initial_key = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_work_dir();
    fuzz::init_engine();
    frontends::new_game();
    initial_key = hash_key;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int max_ply = 900;
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x20 && text[0] != '\n' && text[0] != '\r' &&
        text[0] != '\t') {
        max_ply = text[0] * 8 - 16;
        text.remove_prefix(1);
    }
    fuzz::write_file("in.pgn", text);
    // Bytes that open like a compressed collection are read as one: damaged
    // (as almost all such inputs are), they are refused and an old book stays.
    if (book::compression_of(reinterpret_cast<const unsigned char*>(text.data()), text.size()) !=
        book::Compression::NONE) {
        fuzz::write_file("out.srg", "old book");
        if (!book::compile_pgn_book("in.pgn", "out.srg", max_ply))
            fuzz::require(fuzz::read_file("out.srg") == "old book", "a refused collection replaced the book");
        fuzz::check_position(true);
        search_ply = 0;
        return 0;
    }
    // No tag section, no game: nothing is written, and an old book stays.
    if (text.find('[') == std::string_view::npos) {
        fuzz::write_file("out.srg", "old book");
        fuzz::require(book::compile_pgn_book("in.pgn", "out.srg", max_ply) == 0, "a book without games");
        fuzz::require(fuzz::read_file("out.srg") == "old book", "a collection without games replaced the book");
        fuzz::check_position(true);
        search_ply = 0;
        return 0;
    }
    fuzz::require(book::compile_pgn_book("in.pgn", "out.srg", max_ply) == 1, "the compile failed");
    fuzz::check_position(true);
    fuzz::require(search_ply == 0 || game_ply > 0, "search_ply left over");
    search_ply = 0;

    const std::string out = fuzz::read_file("out.srg");

    // Read a few bytes at a time, the input must give the same book.
    book::pgn_read_limit = 1 + size % 7;
    fuzz::require(book::compile_pgn_book("in.pgn", "small_reads.srg", max_ply) == 1, "the compile failed");
    book::pgn_read_limit = book::PGN_WINDOW_SIZE;
    fuzz::require(fuzz::read_file("small_reads.srg") == out, "another book with small reads");
    search_ply = 0;
    fuzz::require(out.size() >= 23 && (out.size() - 23) % 16 == 0, "the book is not a header and whole records");
    fuzz::require(out.compare(0, 23, "[Book IO Version: 3.00]") == 0, "bad book header");

    frontends::new_game();
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
    for (size_t at = 23; at < out.size(); at += 16) {
        const uint64_t key = read_le64(bytes + at);
        const MoveWord move = read_le64(bytes + at + 8);
        fuzz::require(move != 0, "a record without a move");
        if (!(key == hash_key && game_has_room())) {
            fuzz::require(key == initial_key, "a record whose key follows no game");
            frontends::new_game();
        }
        fuzz::require(fuzz::is_generated_legal_move(move), "a record whose move is not legal in its position");
        fuzz::require(play_move(move) == 1, "a book move refused");
    }
    fuzz::check_position(true);
    return 0;
}
