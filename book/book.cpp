#include "book/book.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/hash.h"
#include "core/position.h"

namespace book {

BookEntry* book_table = nullptr;
int book_size = 0;
int book_table_entries = 0;
float book_megabytes = 0.0f;

namespace {

uint64_t read_le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// A book is a regular file: a folder, a FIFO or a device is read as no file.
bool is_regular_file(const char* name) {
    struct stat s;
    return ::stat(name, &s) == 0 && S_ISREG(s.st_mode);
}

// Opens a book for reading, or nullptr when it cannot be read as one.
std::FILE* open_book_file(const char* name) {
    // (checked before the open, which would wait on a FIFO, and after it)
    if (!is_regular_file(name)) return nullptr;
    std::FILE* f = std::fopen(name, "rb");
    struct stat s;
    if (f != nullptr && (::fstat(::fileno(f), &s) != 0 || !S_ISREG(s.st_mode))) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// The length of the file, or -1 when it cannot be opened or measured.
long long file_length(const char* name) {
    std::FILE* f = open_book_file(name);
    if (f == nullptr) return -1;
    long long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::fclose(f);
    return length;
}

}  // namespace

int book_file_entry_count(const char* name) {
    if (name == nullptr || name[0] == '\0') return 1;
    const long long length = file_length(name);
    if (length < 0) return 1;
    const long long count = length / 16 - 1;
    // A file too short for one record is a book without records.
    if (count < 0) return 0;
    return count > INT_MAX ? INT_MAX : int(count);
}

bool book_allocate(const char* name) {
    book_size = book_file_entry_count(name);
    book_megabytes = float(double(book_size) * 16.0 / 1000000.0);
    // Room for at least one entry: the load always writes a zero key first.
    book_table_entries = book_size > 0 ? book_size : 1;
    book_table = static_cast<BookEntry*>(std::calloc(size_t(book_table_entries), sizeof(BookEntry)));
    if (book_table == nullptr || book_size == INT_MAX) {
        std::free(book_table);
        book_table = nullptr;
        book_table_entries = 0;
        return false;
    }
    return true;
}

namespace {

void print_book_choice(int chosen, int count) {
    std::printf("Choosing move %i from %i possible moves in book.\n", chosen, count);
}

}  // namespace

void (*report_book_choice)(int chosen, int count) = print_book_choice;

BookRead book_read(const char* name) {
    if (book_table == nullptr) return BookRead::NO_TABLE;
    book_table[0].key = 0;
    std::FILE* f = open_book_file(name);
    if (f == nullptr) return BookRead::CANNOT_OPEN;
    unsigned char header[BOOK_HEADER_SIZE];
    if (std::fread(header, 1, BOOK_HEADER_SIZE, f) != size_t(BOOK_HEADER_SIZE)) {
        std::fclose(f);
        return BookRead::SHORT_HEADER;
    }
    if (std::memcmp(header + 18, BOOK_IO_VERSION, 4) != 0) {
        std::fclose(f);
        return BookRead::WRONG_VERSION;
    }
    // The table was sized from this file's length; a file that grew since is
    // read only as far as the table reaches.
    unsigned char record[16];
    int i = 0;
    while (i < book_table_entries && std::fread(record, 1, 16, f) == 16) {
        book_table[i].key = read_le64(record);
        book_table[i].move = read_le64(record + 8);
        ++i;
    }
    // Entries the load did not fill never act as records.
    for (int j = i; j < book_table_entries; ++j) book_table[j] = {0, 0};
    std::fclose(f);
    return BookRead::LOADED;
}

bool book_load(const char* name) { return book_load(name, name); }

bool book_load(const char* path, const char* name) {
    switch (book_read(path)) {
        case BookRead::LOADED: std::printf("Opening book %s loaded!\n", name); return true;
        case BookRead::CANNOT_OPEN:
            std::printf("Book file %s is missing: playing without a book.\n", name);
            return false;
        case BookRead::WRONG_VERSION:
            std::printf("Cannot read book file %s. The format is not supported by this version of Sorrelgrange.\n",
                        name);
            std::printf("Please provide a book with IO version: %s\n\n", BOOK_IO_VERSION);
            return false;
        case BookRead::SHORT_HEADER:
        case BookRead::NO_TABLE: return false;
    }
    return false;
}

BookRead book_replace(const char* name) {
    std::free(book_table);
    book_table = nullptr;
    book_table_entries = 0;
    if (!book_allocate(name)) return BookRead::NO_TABLE;
    return book_read(name);
}

core::MoveWord book_pick_move() {
    if (book_size <= 0 || book_table == nullptr) return 0;
    const uint64_t key = core::hash_key;
    int count = 0;
    for (int i = 0; i < book_table_entries; ++i) {
        if (book_table[i].key == key) ++count;
        if (book_table[i].key == 0) break;
    }
    if (count == 0) return 0;
    const int r = core::book_random.next() % count;
    report_book_choice(r + 1, count);
    int seen = 0;
    for (int i = 0; i < book_table_entries; ++i) {
        if (book_table[i].key == key && seen++ == r) return book_table[i].move;
        if (book_table[i].key == 0) break;
    }
    return 0;
}

void book_free() {
    if (book_table != nullptr) {
        std::free(book_table);
        book_table = nullptr;
        book_table_entries = 0;
    }
    std::printf("Book memory freed.\n");
}

}  // namespace book
