// sorrelgrange-book probe BOOK "<FEN>"   the book's moves for a position
// sorrelgrange-book stats BOOK           entries, positions and format
// BOOK is an .srg or a polyglot book, told apart by its content as the
// engine tells them. Bad arguments (an unknown command, a missing or extra
// word, a FEN that cannot be read or played) give a usage line and exit
// status 2; a book that cannot be read gives a line on why and status 1.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "book/book.h"
#include "book/polyglot.h"
#include "core/position.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/startup.h"
#include "util/platform.h"

using namespace core;
using namespace notation;

namespace {

constexpr const char* USAGE = "usage: sorrelgrange-book probe BOOK \"<FEN>\" | stats BOOK";

// A line on what is wrong (none for a wrong count of arguments), then the
// usage line; exit status 2.
int usage(const char* fault = nullptr, const char* word = nullptr) {
    if (fault != nullptr) std::fprintf(stderr, "sorrelgrange-book: %s: \"%s\"\n", fault, word);
    std::fprintf(stderr, "%s\n", USAGE);
    return 2;
}

const char* format_name() { return book::book_format == book::BookFormat::POLYGLOT ? "polyglot" : ".srg"; }

// Opens the book as the engine does; false, with a line on why, when it
// cannot be read.
bool open_book(const char* name) {
    if (!book::book_allocate(name)) {
        std::fprintf(stderr, "sorrelgrange-book: %s: no memory for the book\n", name);
        return false;
    }
    const book::BookRead result = book::book_read(name);
    if (result == book::BookRead::LOADED) return true;
    std::fprintf(stderr, "sorrelgrange-book: %s: %s\n", name, book::book_read_message(result, name, book::BookMessageForm::TOOL));
    return false;
}

void note_to_stderr(book::BookNote note, const char* text) {
    if (note == book::BookNote::KEYS_OUT_OF_ORDER)
        std::fprintf(stderr, "sorrelgrange-book: %s: not a polyglot book: its keys are out of order\n", text);
}

// One line per move in file order (the order the engine's "book move i of
// n" counts), its weight and its share of the position's legal weight.
int probe(const char* name, const char* fen) {
    if (const char* fault = fen_record_message(set_up_fen_record(fen), FenMessageForm::TOOL)) return usage(fault, fen);
    if (!open_book(name)) return 1;
    static book::BookMove moves[book::BOOK_MOVES_LIMIT];
    const int n = book::book_moves(moves, book::BOOK_MOVES_LIMIT);
    if (n < 0) return 1;
    uint64_t total = 0;
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        if (!moves[i].legal) continue;
        total += moves[i].weight;
        ++legal;
    }
    if (legal == 0) {
        std::printf("%s: %s book, no moves for this position\n", name, format_name());
    } else {
        std::printf("%s: %s book, %d move%s for this position\n", name, format_name(), legal, legal == 1 ? "" : "s");
    }
    for (int i = 0; i < n; ++i) {
        const book::BookMove& m = moves[i];
        if (!m.legal) {
            std::printf("%-6s weight %5u  not legal here: skipped\n",
                        book::book_format == book::BookFormat::POLYGLOT ? book::polyglot_move_text(m.code) : "?", m.weight);
            continue;
        }
        const double share = total > 0 ? 100.0 * m.weight / double(total) : 100.0 / legal;
        std::printf("%-6s weight %5u  share %6.2f%%\n", move_to_text(m.move), m.weight, share);
    }
    return 0;
}

// An .srg book: its records up to the first zero key, as the engine reads it.
int srg_stats(const char* name) {
    std::vector<uint64_t> keys;
    for (int i = 0; i < book::book_table_entries && book::book_size > 0; ++i) {
        if (book::book_table[i].key == 0) break;
        keys.push_back(book::book_table[i].key);
    }
    const size_t entries = keys.size();
    std::sort(keys.begin(), keys.end());
    const size_t positions = size_t(std::unique(keys.begin(), keys.end()) - keys.begin());
    std::printf("%s: .srg book\nentries: %zu\npositions: %zu\n", name, entries, positions);
    return 0;
}

// A polyglot book: every entry read, the order of the keys checked whole.
int polyglot_stats(const char* name) {
    util::FileInfo info;
    int error = 0;
    const int fd = util::open_for_reading(name, info, error);
    if (fd < 0) {
        std::fprintf(stderr, "sorrelgrange-book: %s: %s\n", name,
                     book::book_read_message(book::BookRead::CANNOT_OPEN, name, book::BookMessageForm::TOOL));
        return 1;
    }
    const int64_t entries = info.size / book::POLYGLOT_ENTRY_SIZE;
    int64_t positions = 0;
    const int64_t fault = book::check_polyglot_key_order(fd, entries, &positions);
    util::close_file(fd);
    if (fault != -1) {
        std::fprintf(stderr, "sorrelgrange-book: %s: %s\n", name,
                     fault == -2 ? std::strerror(EIO)
                                 : book::book_read_message(book::BookRead::KEYS_OUT_OF_ORDER, name, book::BookMessageForm::TOOL));
        return 1;
    }
    std::printf("%s: polyglot book\nentries: %lld\npositions: %lld\n", name, (long long)entries, (long long)positions);
    return 0;
}

int stats(const char* name) {
    if (!open_book(name)) return 1;
    return book::book_format == book::BookFormat::POLYGLOT ? polyglot_stats(name) : srg_stats(name);
}

}  // namespace

int main(int argc, char** argv) {
    util::use_binary_standard_streams();
    util::use_utf8_arguments(argc, argv);
    if (argc < 2) return usage();
    search::start_engine();
    reset_position();
    book::set_book_note_report(note_to_stderr);
    if (std::strcmp(argv[1], "probe") == 0) {
        if (argc < 4) return usage();
        if (argc > 4) return usage("unexpected argument", argv[4]);
        return probe(argv[2], argv[3]);
    }
    if (std::strcmp(argv[1], "stats") == 0) {
        if (argc < 3) return usage();
        if (argc > 3) return usage("unexpected argument", argv[3]);
        return stats(argv[2]);
    }
    return usage("unknown command", argv[1]);
}
