// Any bytes as the opening-book file: sized, allocated and loaded as at
// start-up, then probed on a few positions. A probe must answer one of the
// moves the book holds for the position (or 0), and the move the driver
// then plays must be a legal move of the position, the position unchanged.
//
// The seeds are real books, so the fuzzer starts from keys that match.
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "core/hash.h"
#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "frontends/settings.h"
#include "fuzz/fuzz_support.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"

using namespace core;
using namespace notation;

namespace {

// Positions to probe: the start and a few early ones that books hold.
const std::vector<std::vector<const char*>> LINES = {
    {}, {"e2e4"}, {"d2d4"}, {"e2e4", "e7e5"}, {"d2d4", "d7d5"}, {"e2e4", "c7c5"}, {"g1f3"}, {"c2c4"},
};

void probe_here() {
    // The moves the book holds for this key, as far as the book goes.
    std::vector<MoveWord> held;
    for (int i = 0; i < book::book_table_entries; ++i) {
        if (book::book_table[i].key == hash_key) held.push_back(book::book_table[i].move);
        if (book::book_table[i].key == 0) break;
    }
    const fuzz::Snapshot before = fuzz::snapshot();
    const MoveWord m = book::book_pick_move();
    fuzz::require(fuzz::snapshot() == before, "book_pick_move changed the position");
    if (book::book_format == book::BookFormat::POLYGLOT) {
        // Read in place: whatever the entries say, only a legal move comes back.
        if (m != 0) fuzz::require(fuzz::is_generated_legal_move(m), "a polyglot book move that is not legal here");
    } else if (held.empty() || book::book_size <= 0) {
        fuzz::require(m == 0, "a book move for a position the book does not hold");
    } else {
        bool found = false;
        for (MoveWord h : held) found = found || h == m;
        fuzz::require(found, "book_pick_move answered a move the book does not hold here");
    }

    search::choose_computer_move(search::QUIET_OUTPUT, frontends::turn_limits());
    fuzz::require(fuzz::snapshot() == before, "choosing a move changed the position");
    const MoveWord chosen = search::pv_table[0][0];
    if (chosen != 0) fuzz::require(fuzz::is_generated_legal_move(chosen), "the driver chose an illegal move");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_work_dir();
    fuzz::init_engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("b.srg", std::string_view(reinterpret_cast<const char*>(data), size));
    std::strcpy(frontends::book_file_name, "b.srg");
    book::book_free();
    frontends::allocate_book(frontends::book_file_name);
    // Bytes that are no .srg header and a whole number of 16-byte entries
    // are taken for a polyglot book, whatever the name says.
    const bool polyglot = book::book_file_format("b.srg") == book::BookFormat::POLYGLOT;
    const long long expected = size / 16 >= 1 ? (long long)(size / 16) - 1 : 0;
    if (!polyglot) fuzz::require(book::book_size == expected, "book_size is not the length's record count");
    fuzz::require(book::book_table_entries >= 1 && book::book_table_entries >= book::book_size,
                  "the table has no room for the book");
    const int loaded = book::book_load("b.srg");
    if (!polyglot && (size < 23 || std::memcmp(data + 18, "3.00", 4) != 0))
        fuzz::require(loaded == 0, "a bad header was accepted");
    if (loaded == 0) fuzz::require(book::book_table[0].key == 0, "a failed load left a book");

    fuzz::limit_search(1, 5);
    frontends::play_limits.use_book = true;
    book_random.seed_with(uint32_t(size));
    for (const auto& line : LINES) {
        frontends::new_game();
        for (const char* move : line) {
            fuzz::require(play_move(find_coordinate_move(move)) == 1, "probe line move refused");
        }
        probe_here();
    }
    notation::parse_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 21");
    probe_here();  // past the book's plies: searched
    return 0;
}
