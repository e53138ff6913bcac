// The opening book: a 23-byte version header, then 16-byte records
// {hash key of the position before the move, move word}, little-endian, in
// the order the compiler met them. The whole file is read into one table at
// start-up; the book is the table's prefix up to the first zero key.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace book {

constexpr int BOOK_HEADER_SIZE = 23;
constexpr const char* BOOK_IO_VERSION = "3.00";

struct BookEntry {
    uint64_t key;
    core::MoveWord move;
};
static_assert(sizeof(BookEntry) == 16, "a book record is 16 bytes");

extern BookEntry* book_table;
extern int book_size;           // records the file's length allows; never negative
extern int book_table_entries;  // entries allocated: at least one
extern float book_megabytes;

// How book_pick_move tells which of the position's records it took (1-based)
// among how many; by default the console's "Choosing move ..." line.
extern void (*report_book_choice)(int chosen, int count);

enum class BookRead { LOADED, CANNOT_OPEN, SHORT_HEADER, WRONG_VERSION, NO_TABLE };

int book_file_entry_count(const char* name);
// A table for the records of the book file `name` (at least one entry);
// false, and no table, when it cannot be allocated. Prints nothing.
bool book_allocate(const char* name);
// Reads `name` into the table, printing nothing; anything but LOADED leaves
// an empty book.
BookRead book_read(const char* name);
// book_read with the start-up's messages; true when loaded.
bool book_load(const char* name);
// The same for the book file at `path`, the messages naming it `name`.
bool book_load(const char* path, const char* name);
// Another book in place of the current one, sized and read afresh, printing
// nothing; anything but LOADED leaves an empty book (NO_TABLE: no memory for
// it).
BookRead book_replace(const char* name);
core::MoveWord book_pick_move();
void book_free();

}  // namespace book
