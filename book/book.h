// The opening book, in either of two formats, told apart by the file's
// content:
//   .srg      the engine's own: a 23-byte version header, then 16-byte
//             records {hash key of the position before the move, move word},
//             little-endian, in the order the compiler met them. The whole
//             file is read into one table at start-up; the book is the
//             table's prefix up to the first zero key. Each record counts
//             once: a move played in several games is chosen more often.
//   polyglot  book/polyglot.h: entries sorted by the polyglot key, each with
//             a weight. Never loaded: every probe searches the file where it
//             lies, so a book of any size costs no memory and no start-up
//             time.
// A file whose bytes 18 to 21 read "3.00", or that starts like the .srg
// header, is an .srg book; one that is a whole number of 16-byte entries, or
// whose name ends in ".bin", is read as a polyglot book.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace book {

constexpr int BOOK_HEADER_SIZE = 23;
constexpr const char* BOOK_IO_VERSION = "3.00";
// Of the header a reader tests only the version characters.
constexpr int SRG_VERSION_OFFSET = 18;
constexpr int SRG_VERSION_SIZE = 4;
constexpr int SRG_RECORD_SIZE = 16;  // a record: key, then move word, 8 bytes each
// Moves kept for one position of a polyglot book; entries beyond them (no
// position has so many legal moves) are not read.
constexpr int BOOK_MOVES_LIMIT = 256;

struct BookEntry {
    uint64_t key;
    core::MoveWord move;
};
static_assert(sizeof(BookEntry) == SRG_RECORD_SIZE, "a book record is 16 bytes");
// The record at `bytes` (SRG_RECORD_SIZE of them), and the bytes of a record.
BookEntry read_srg_record(const unsigned char* bytes);
void write_srg_record(const BookEntry& record, unsigned char* bytes);

enum class BookFormat : int { SRG, POLYGLOT };

extern BookFormat book_format;
extern BookEntry* book_table;
extern int book_size;           // records the file's length allows; never negative
extern int book_table_entries;  // entries allocated: at least one
extern float book_megabytes;
// The polyglot book being read: its entries (0 when there is none) and, after
// a refusal, the file's length and the first entry found out of order.
extern int64_t polyglot_entries;
extern int64_t polyglot_file_bytes;
extern int64_t polyglot_fault_entry;

// How book_pick_move tells which of the position's records it took (1-based)
// among how many; by default the console's "Choosing move ..." line.
using BookChoiceReport = void (*)(int chosen, int count);
void set_book_choice_report(BookChoiceReport report);
// What a probe of a polyglot book found wrong: an entry whose move is not
// legal in the position (skipped; `text` is the move), or keys out of order
// (`text` is the book file; the book is closed and the game goes on without
// it). By default the console's lines.
enum class BookNote { ILLEGAL_MOVE, KEYS_OUT_OF_ORDER };
using BookNoteReport = void (*)(BookNote note, const char* text);
void set_book_note_report(BookNoteReport report);

enum class BookRead {
    LOADED,
    CANNOT_OPEN,
    SHORT_HEADER,
    WRONG_VERSION,
    NO_TABLE,
    NOT_ENTRIES,         // polyglot: a length that is no whole number of entries
    KEYS_OUT_OF_ORDER,   // polyglot: entries not sorted by key
};

// How each front end words a BookRead: the console's lines, a protocol's
// "info string" text, a tool's reason after the file's name.
enum class BookMessageForm { CONSOLE, PROTOCOL, TOOL };
// The message of `result` (anything but LOADED) for the book file `name`
// in `form`: whole lines for CONSOLE (none for a short header or a missing
// table), one text without a line end for the others. A file that cannot
// be opened (looked at under `path`, by default `name`) is said to be
// missing, a folder, a FIFO or a device, or why the system refused it.
// Valid until the next call.
const char* book_read_message(BookRead result, const char* name, BookMessageForm form, const char* path = nullptr);

// polyglot_keys_out_of_order (book/polyglot.h) over the book file open on
// `fd`, an entry found out of order kept as polyglot_fault_entry, which
// book_read_message's KEYS_OUT_OF_ORDER names.
int64_t check_polyglot_key_order(int fd, int64_t entries, int64_t* positions);

// The format the file `name` is read in (SRG when it cannot be opened).
BookFormat book_file_format(const char* name);
int book_file_entry_count(const char* name);
// Whether `name` is a regular file that a compile may replace: empty, or a
// book (.srg by its header, polyglot by its shape: whole entries, keys in
// order). False for any other file, and for one that cannot be read.
bool file_holds_a_book(const char* name);
// A table for the records of the book file `name` (at least one entry; only
// that one for a polyglot book); false, and no table, when it cannot be
// allocated. Prints nothing.
bool book_allocate(const char* name);
// Reads `name` into the table, or opens it as a polyglot book, printing
// nothing; anything but LOADED leaves an empty book.
BookRead book_read(const char* name);
// book_read with the start-up's messages; true when loaded.
bool book_load(const char* name);
// The same for the book file at `path`, the messages naming it `name`.
bool book_load(const char* path, const char* name);
// Another book in place of the current one, sized and read afresh, printing
// nothing; anything but LOADED leaves an empty book (NO_TABLE: no memory for
// it).
BookRead book_replace(const char* name);

// One move of the book for a position: the move and how much it weighs (an
// .srg record weighs 1; the same move may come in several records).
// `legal` is false for a polyglot entry that names no legal move here (its
// move is then 0 and `code` tells what it named).
struct BookMove {
    core::MoveWord move;
    uint16_t code;
    uint32_t weight;
    bool legal;
};
// The book's moves for the position as it stands, in file order, at most
// `capacity` of them; -1 when the book turned out to be damaged (a polyglot
// book with its keys out of order, closed then). An .srg book answers the
// position's own key and, for a position without an en-passant square that
// the side that moved last could have reached by a double push, the key the
// position has with that square set: a FEN writes "-" there when no pawn
// can take, while the book's games recorded the square.
int book_moves(BookMove* out, int capacity);
// A move of the book for the position, chosen at random (.srg: every record
// alike; polyglot: in proportion to the weights of its legal entries), and
// reported; 0 when the book has none.
core::MoveWord book_pick_move();
void book_free();

}  // namespace book
