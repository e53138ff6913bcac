#include "book/book.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "book/polyglot.h"
#include "core/hash.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/rules.h"
#include "util/bits.h"
#include "util/platform.h"

namespace book {

using namespace core;

BookFormat book_format = BookFormat::SRG;
BookEntry* book_table = nullptr;
int book_size = 0;
int book_table_entries = 0;
float book_megabytes = 0.0f;
int64_t polyglot_entries = 0;
int64_t polyglot_file_bytes = 0;
int64_t polyglot_fault_entry = 0;

namespace {

void print_book_choice(int chosen, int count) {
    std::printf("Choosing move %i from %i possible moves in book.\n", chosen, count);
}

void print_book_note(BookNote note, const char* text) {
    if (note == BookNote::ILLEGAL_MOVE)
        std::printf("Book move %s is not legal in this position: skipped.\n", text);
    else
        std::printf("Book file %s has its keys out of order: playing without a book.\n", text);
}

BookChoiceReport report_book_choice = print_book_choice;
BookNoteReport report_book_note = print_book_note;

}  // namespace

void set_book_choice_report(BookChoiceReport report) { report_book_choice = report; }
void set_book_note_report(BookNoteReport report) { report_book_note = report; }

int64_t check_polyglot_key_order(int fd, int64_t entries, int64_t* positions) {
    const int64_t fault = polyglot_keys_out_of_order(fd, entries, positions);
    if (fault >= 0) polyglot_fault_entry = fault;
    return fault;
}

namespace {

// Opens a book for reading, or nullptr when it cannot be read as one: a
// book is a regular file, a folder, a FIFO or a device is read as no file.
std::FILE* open_book_file(const char* name) { return util::open_regular_file(name, "rb"); }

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

namespace {

// Whether the first `n` bytes of a file are the .srg header: its version
// characters, or its opening words.
bool srg_header(const unsigned char* head, size_t n) {
    constexpr std::string_view OPENING = "[Book IO Version: ";
    if (n >= SRG_VERSION_OFFSET + SRG_VERSION_SIZE &&
        std::memcmp(head + SRG_VERSION_OFFSET, BOOK_IO_VERSION, SRG_VERSION_SIZE) == 0)
        return true;
    const size_t compared = n < OPENING.size() ? n : OPENING.size();
    return std::memcmp(head, OPENING.data(), compared) == 0;
}

}  // namespace

BookEntry read_srg_record(const unsigned char* bytes) {
    auto little_endian = [bytes](int at) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | bytes[at + i];
        return v;
    };
    return {little_endian(0), little_endian(8)};
}

void write_srg_record(const BookEntry& record, unsigned char* bytes) {
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(record.key >> (8 * i));
        bytes[8 + i] = static_cast<unsigned char>(record.move >> (8 * i));
    }
}

BookFormat book_file_format(const char* name) {
    if (name == nullptr || name[0] == '\0') return BookFormat::SRG;
    std::FILE* f = open_book_file(name);
    if (f == nullptr) return BookFormat::SRG;
    unsigned char head[BOOK_HEADER_SIZE];
    const size_t n = std::fread(head, 1, sizeof head, f);
    long long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::fclose(f);
    if (srg_header(head, n)) return BookFormat::SRG;
    if (length > 0 && length % POLYGLOT_ENTRY_SIZE == 0) return BookFormat::POLYGLOT;
    const std::string_view path = name;
    if (path.size() > 4 && path.substr(path.size() - 4) == ".bin") return BookFormat::POLYGLOT;
    return BookFormat::SRG;
}

bool file_holds_a_book(const char* name) {
    util::FileInfo info;
    int error = 0;
    const int fd = util::open_for_reading(name, info, error);
    if (fd < 0) return false;
    unsigned char head[BOOK_HEADER_SIZE];
    long long n = info.regular ? util::read_bytes_at(fd, head, sizeof head, 0) : -1;
    bool book = n == 0 || (n > 0 && srg_header(head, size_t(n)));
    if (!book && n > 0 && info.size % POLYGLOT_ENTRY_SIZE == 0) {
        // Its first entries are not plain text (a key of 8 random bytes
        // seldom is) and name moves, and its keys are in order.
        constexpr int64_t LOOKED_AT = 256;
        static unsigned char first[LOOKED_AT * POLYGLOT_ENTRY_SIZE];
        const int64_t count = std::min<int64_t>(LOOKED_AT, info.size / POLYGLOT_ENTRY_SIZE);
        const size_t size = size_t(count) * POLYGLOT_ENTRY_SIZE;
        book = util::read_bytes_at(fd, first, size, 0) == (long long)size &&
               !std::all_of(first, first + size, [](unsigned char c) { return (c >= ' ' && c < 127) || (c >= '\t' && c <= '\r'); });
        for (int64_t i = 0; book && i < count; ++i)
            book = polyglot_move_fields(read_polyglot_entry(first + i * POLYGLOT_ENTRY_SIZE).move).valid;
        book = book && polyglot_keys_out_of_order(fd, info.size / POLYGLOT_ENTRY_SIZE) == -1;
    }
    util::close_file(fd);
    return book;
}

int book_file_entry_count(const char* name) {
    if (name == nullptr || name[0] == '\0') return 1;
    const long long length = file_length(name);
    if (length < 0) return 1;
    const long long count = length / SRG_RECORD_SIZE - 1;
    // A file too short for one record is a book without records.
    if (count < 0) return 0;
    return count > INT_MAX ? INT_MAX : int(count);
}

namespace {

// ---- Polyglot books, searched in the file
// The file stays open while it is the book; entries are read with pread,
// a bisection of about 25 reads for a probe of a book of hundreds of MB.
int polyglot_fd = -1;

void close_polyglot() {
    if (polyglot_fd >= 0) util::close_file(polyglot_fd);
    polyglot_fd = -1;
    polyglot_entries = 0;
}

bool read_key(int64_t i, uint64_t& key) {
    unsigned char bytes[POLYGLOT_ENTRY_SIZE];
    if (!read_polyglot_entries(polyglot_fd, i, 1, bytes)) return false;
    key = read_polyglot_entry(bytes).key;
    return true;
}

// Entries a book may have for its order to be checked whole when it is
// opened (16 MB of file); a larger one has spread samples checked then, and
// every probe checks the keys it meets against each other.
constexpr int64_t WHOLE_CHECK_ENTRIES = int64_t(1) << 20;
constexpr int64_t ORDER_SAMPLES = 4096;

// The first entry whose key is below the one before it, or -1 when the
// entries checked are in order (-2 when the file could not be read).
int64_t first_out_of_order() {
    const int64_t n = polyglot_entries;
    if (n <= WHOLE_CHECK_ENTRIES) return polyglot_keys_out_of_order(polyglot_fd, n);
    uint64_t previous = 0;
    for (int64_t s = 0; s < ORDER_SAMPLES; ++s) {
        const int64_t i = s * (n - 1) / (ORDER_SAMPLES - 1);
        uint64_t key;
        if (!read_key(i, key)) return -2;
        if (key < previous) return i;
        previous = key;
    }
    return -1;
}

BookRead open_polyglot(const char* name) {
    close_polyglot();
    polyglot_file_bytes = 0;
    polyglot_fault_entry = 0;
    if (!util::is_regular_file(name)) return BookRead::CANNOT_OPEN;
    util::FileInfo info;
    int error = 0;
    const int fd = util::open_for_reading(name, info, error);
    if (fd < 0) return BookRead::CANNOT_OPEN;
    if (!info.regular) {
        util::close_file(fd);
        return BookRead::CANNOT_OPEN;
    }
    polyglot_file_bytes = info.size;
    if (info.size % POLYGLOT_ENTRY_SIZE != 0) {
        util::close_file(fd);
        return BookRead::NOT_ENTRIES;
    }
    polyglot_fd = fd;
    polyglot_entries = info.size / POLYGLOT_ENTRY_SIZE;
    const int64_t fault = first_out_of_order();
    if (fault == -2) {
        close_polyglot();
        return BookRead::CANNOT_OPEN;
    }
    if (fault >= 0) {
        polyglot_fault_entry = fault;
        close_polyglot();
        return BookRead::KEYS_OUT_OF_ORDER;
    }
    return BookRead::LOADED;
}

enum class Search { FOUND, DAMAGED };

// The entries of `key`: the first index and how many (at most `capacity`
// read into `out`). Every key the bisection meets must lie between the two
// it has met around it; one that does not shows the file out of order.
Search polyglot_lookup(uint64_t key, PolyglotEntry* out, int capacity, int& found) {
    found = 0;
    int64_t lo = 0, hi = polyglot_entries;
    uint64_t below = 0, above = UINT64_MAX;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        uint64_t k;
        if (!read_key(mid, k) || k < below || k > above) return Search::DAMAGED;
        if (k < key) {
            lo = mid + 1;
            below = k;
        } else {
            hi = mid;
            above = k;
        }
    }
    static unsigned char chunk[(BOOK_MOVES_LIMIT + 1) * POLYGLOT_ENTRY_SIZE];
    const int64_t left = polyglot_entries - lo;
    const int count = int(left < BOOK_MOVES_LIMIT + 1 ? left : BOOK_MOVES_LIMIT + 1);
    if (count == 0) return Search::FOUND;
    if (!read_polyglot_entries(polyglot_fd, lo, count, chunk)) return Search::DAMAGED;
    for (int i = 0; i < count; ++i) {
        const PolyglotEntry e = read_polyglot_entry(chunk + i * POLYGLOT_ENTRY_SIZE);
        if (e.key < key) return Search::DAMAGED;
        if (e.key != key) break;
        if (found < capacity) out[found++] = e;
    }
    return Search::FOUND;
}

char polyglot_name[4096];

int polyglot_moves(BookMove* out, int capacity) {
    static PolyglotEntry entries[BOOK_MOVES_LIMIT];
    int found = 0;
    if (polyglot_lookup(polyglot_key(), entries, BOOK_MOVES_LIMIT, found) == Search::DAMAGED) {
        close_polyglot();
        report_book_note(BookNote::KEYS_OUT_OF_ORDER, polyglot_name);
        return -1;
    }
    int n = 0;
    for (int i = 0; i < found && n < capacity; ++i) {
        const MoveWord decoded = decode_polyglot_move(entries[i].move);
        const bool legal = decoded != 0 && try_move(decoded);
        out[n++] = {legal ? decoded : 0, entries[i].move, entries[i].weight, legal};
    }
    return n;
}

MoveWord polyglot_pick_move() {
    static BookMove moves[BOOK_MOVES_LIMIT];
    const int n = polyglot_moves(moves, BOOK_MOVES_LIMIT);
    int legal = 0;
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        if (!moves[i].legal) {
            report_book_note(BookNote::ILLEGAL_MOVE, polyglot_move_text(moves[i].code));
            continue;
        }
        moves[legal++] = moves[i];
        total += moves[i].weight;
    }
    if (legal == 0) return 0;
    // In proportion to the weights; entries of weight 0 only when all are.
    int chosen = 0;
    if (total == 0) {
        chosen = core::book_random.next() % legal;
    } else {
        uint64_t r = uint64_t(core::book_random.next()) % total;
        while (r >= moves[chosen].weight) r -= moves[chosen++].weight;
    }
    report_book_choice(chosen + 1, legal);
    return moves[chosen].move;
}

// ---- .srg books

// Room for the position's own key and one for each pawn that may just have
// moved two squares.
constexpr int SRG_KEYS = 9;

// The keys the book may hold the position under: its own and, without an
// en-passant square, each key it has with the square a double push of the
// side that moved last would have left (its pawn on its fourth rank, the two
// squares it passed empty) where no pawn could take en passant: the same
// position for play.
int srg_keys(uint64_t (&keys)[SRG_KEYS]) {
    int n = 0;
    keys[n++] = hash_key;
    if (ep_square != NO_SQUARE) return n;
    const int mover = opponent;
    const int back = -pawn_step(mover);
    // The squares a double push lands on, a-file first.
    for (uint64_t landed = pawn_pushes(mover, pawn_pushes(mover, pawn_home_rank(mover))); landed; landed &= landed - 1) {
        const int p = util::lsb(landed);
        if (board[p].kind != PAWN || board[p].color != mover) continue;
        if (!cell_empty(p + back) || !cell_empty(p + 2 * back) || could_take_en_passant(p + back)) continue;
        keys[n++] = hash_key ^ zobrist.en_passant[NO_SQUARE] ^ zobrist.en_passant[p + back];
    }
    return n;
}

bool matches(uint64_t key, const uint64_t* keys, int n) {
    for (int i = 0; i < n; ++i)
        if (keys[i] == key) return true;
    return false;
}

int srg_moves(BookMove* out, int capacity) {
    if (book_size <= 0 || book_table == nullptr) return 0;
    uint64_t keys[SRG_KEYS];
    const int k = srg_keys(keys);
    int n = 0;
    for (int i = 0; i < book_table_entries; ++i) {
        if (matches(book_table[i].key, keys, k)) {
            const MoveWord m = book_table[i].move;
            int j = 0;
            while (j < n && out[j].move != m) ++j;
            if (j < n)
                ++out[j].weight;
            else if (n < capacity)
                out[n++] = {m, 0, 1, is_playable_move(m)};
        }
        if (book_table[i].key == 0) break;
    }
    return n;
}

MoveWord srg_pick_move() {
    if (book_size <= 0 || book_table == nullptr) return 0;
    uint64_t keys[SRG_KEYS];
    const int k = srg_keys(keys);
    int count = 0;
    for (int i = 0; i < book_table_entries; ++i) {
        if (matches(book_table[i].key, keys, k)) ++count;
        if (book_table[i].key == 0) break;
    }
    if (count == 0) return 0;
    const int r = core::book_random.next() % count;
    report_book_choice(r + 1, count);
    int seen = 0;
    for (int i = 0; i < book_table_entries; ++i) {
        if (matches(book_table[i].key, keys, k) && seen++ == r) return book_table[i].move;
        if (book_table[i].key == 0) break;
    }
    return 0;
}

}  // namespace

bool book_allocate(const char* name) {
    book_format = book_file_format(name);
    book_size = book_format == BookFormat::POLYGLOT ? 0 : book_file_entry_count(name);
    book_megabytes = float(double(book_size) * SRG_RECORD_SIZE / 1000000.0);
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

BookRead book_read(const char* name) {
    if (book_table == nullptr) return BookRead::NO_TABLE;
    book_table[0].key = 0;
    close_polyglot();
    if (book_format == BookFormat::POLYGLOT) {
        std::snprintf(polyglot_name, sizeof polyglot_name, "%s", name);
        return open_polyglot(name);
    }
    std::FILE* f = open_book_file(name);
    if (f == nullptr) return BookRead::CANNOT_OPEN;
    unsigned char header[BOOK_HEADER_SIZE];
    if (std::fread(header, 1, BOOK_HEADER_SIZE, f) != size_t(BOOK_HEADER_SIZE)) {
        std::fclose(f);
        return BookRead::SHORT_HEADER;
    }
    if (std::memcmp(header + SRG_VERSION_OFFSET, BOOK_IO_VERSION, SRG_VERSION_SIZE) != 0) {
        std::fclose(f);
        return BookRead::WRONG_VERSION;
    }
    // The table was sized from this file's length; a file that grew since is
    // read only as far as the table reaches.
    unsigned char record[SRG_RECORD_SIZE];
    int i = 0;
    while (i < book_table_entries && std::fread(record, 1, SRG_RECORD_SIZE, f) == size_t(SRG_RECORD_SIZE)) {
        book_table[i] = read_srg_record(record);
        ++i;
    }
    // Entries the load did not fill never act as records.
    for (int j = i; j < book_table_entries; ++j) book_table[j] = {0, 0};
    std::fclose(f);
    return BookRead::LOADED;
}

namespace {

// What stands in the way of opening `name` as a book file.
enum class FileFault { MISSING, FOLDER, FIFO, DEVICE, OTHER };
FileFault file_fault(const char* name, int& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::file_status status = fs::status(fs::path(name), code);
    error = code.value();
    if (status.type() == fs::file_type::not_found || (code && name[0] == '\0')) return FileFault::MISSING;
    if (status.type() == fs::file_type::directory) return FileFault::FOLDER;
    if (status.type() == fs::file_type::fifo) return FileFault::FIFO;
    if (status.type() == fs::file_type::character || status.type() == fs::file_type::block) return FileFault::DEVICE;
    if (error == 0) {
        std::FILE* f = std::fopen(name, "rb");
        error = f == nullptr ? errno : 0;
        if (f != nullptr) std::fclose(f);
    }
    return FileFault::OTHER;
}

}  // namespace

const char* book_read_message(BookRead result, const char* name, BookMessageForm form, const char* path) {
    static char text[4096 + 512];
    if (path == nullptr) path = name;
    const long long bytes = (long long)polyglot_file_bytes, entry = (long long)polyglot_fault_entry;
    // The reason, as the tools put it after the file's name
    char reason[256];
    switch (result) {
        case BookRead::LOADED: reason[0] = '\0'; break;
        case BookRead::CANNOT_OPEN: {
            int error = 0;
            const FileFault fault = file_fault(path, error);
            const char* why = fault == FileFault::MISSING  ? (form == BookMessageForm::CONSOLE ? "is missing" : "does not exist")
                              : fault == FileFault::FOLDER ? "is a folder"
                              : fault == FileFault::FIFO   ? "is a FIFO, not a book file"
                              : fault == FileFault::DEVICE ? "is a device, not a book file"
                                                           : nullptr;
            if (why != nullptr)
                std::snprintf(reason, sizeof reason, "%s", why);
            else
                std::snprintf(reason, sizeof reason, "cannot be opened: %s", std::strerror(error != 0 ? error : EIO));
            break;
        }
        case BookRead::SHORT_HEADER:
        case BookRead::WRONG_VERSION:
            std::snprintf(reason, sizeof reason, "not a book of IO version %s", BOOK_IO_VERSION);
            break;
        case BookRead::NO_TABLE: std::snprintf(reason, sizeof reason, "no memory for the book"); break;
        case BookRead::NOT_ENTRIES:
            std::snprintf(reason, sizeof reason, "not a polyglot book: %lld bytes are not a whole number of entries", bytes);
            break;
        case BookRead::KEYS_OUT_OF_ORDER:
            std::snprintf(reason, sizeof reason, "not a polyglot book: its keys are out of order at entry %lld", entry);
            break;
    }
    if (form == BookMessageForm::TOOL) {
        std::snprintf(text, sizeof text, "%s", reason);
    } else if (form == BookMessageForm::PROTOCOL) {
        if (result == BookRead::CANNOT_OPEN)
            std::snprintf(text, sizeof text, "book file \"%s\" cannot be opened: no book", name);
        else if (result == BookRead::NO_TABLE)
            std::snprintf(text, sizeof text, "no memory for the book \"%s\": no book", name);
        else
            std::snprintf(text, sizeof text, "\"%s\" is %s: no book", name, reason);
    } else if (result == BookRead::CANNOT_OPEN) {
        std::snprintf(text, sizeof text, "Book file %s %s: playing without a book.\n", name, reason);
    } else if (result == BookRead::WRONG_VERSION) {
        std::snprintf(text, sizeof text,
                      "Cannot read book file %s. The format is not supported by this version of Sorrelgrange.\n"
                      "Please provide a book with IO version: %s\n\n",
                      name, BOOK_IO_VERSION);
    } else if (result == BookRead::NOT_ENTRIES) {
        std::snprintf(text, sizeof text,
                      "Book file %s is not a polyglot book: its %lld bytes are not a whole number of 16-byte "
                      "entries. Playing without a book.\n",
                      name, bytes);
    } else if (result == BookRead::KEYS_OUT_OF_ORDER) {
        std::snprintf(text, sizeof text,
                      "Book file %s is not a polyglot book: its keys are out of order at entry %lld. Playing "
                      "without a book.\n",
                      name, entry);
    } else {
        text[0] = '\0';  // the console says nothing of a short header or a missing table
    }
    return text;
}

bool book_load(const char* name) { return book_load(name, name); }

bool book_load(const char* path, const char* name) {
    const BookRead result = book_read(path);
    if (result != BookRead::LOADED) {
        std::fputs(book_read_message(result, name, BookMessageForm::CONSOLE, path), stdout);
        return false;
    }
    if (book_format == BookFormat::POLYGLOT)
        std::printf("Polyglot book: %lld %s, searched in the file.\n", (long long)polyglot_entries,
                    polyglot_entries == 1 ? "entry" : "entries");
    std::printf("Opening book %s loaded!\n", name);
    return true;
}

BookRead book_replace(const char* name) {
    std::free(book_table);
    book_table = nullptr;
    book_table_entries = 0;
    close_polyglot();
    if (!book_allocate(name)) return BookRead::NO_TABLE;
    return book_read(name);
}

int book_moves(BookMove* out, int capacity) {
    if (book_format == BookFormat::POLYGLOT) return polyglot_fd >= 0 ? polyglot_moves(out, capacity) : 0;
    return srg_moves(out, capacity);
}

MoveWord book_pick_move() {
    if (book_format == BookFormat::POLYGLOT) return polyglot_fd >= 0 ? polyglot_pick_move() : 0;
    return srg_pick_move();
}

void book_free() {
    close_polyglot();
    if (book_table != nullptr) {
        std::free(book_table);
        book_table = nullptr;
        book_table_entries = 0;
    }
    std::printf("Book memory freed.\n");
}

}  // namespace book
