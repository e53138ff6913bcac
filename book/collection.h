// A collection of games as it is stored: plain PGN, or PGN compressed with
// gzip, bzip2, xz or zstd, or the PGN files of a zip archive, read as one
// stream of text by the compiler's scanner.
//
// The kind is told by the file's first bytes, not by its name: a compressed
// collection renamed .pgn still compiles, and a plain one named .gz too.
// Decompression is streamed through libarchive into the scanner's window,
// so a collection of any size, from a file, a pipe or a FIFO, takes bounded
// memory. Of a zip archive the members whose names end in ".pgn" (in any
// case) are read, one after another in the archive's order, as if they
// were one file; the other members are skipped. A build without libarchive
// reads plain PGN only and says so for a compressed file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace book {

constexpr size_t PGN_WINDOW_SIZE = size_t(1) << 20;

// The collection's text as the compiler's scanner sees it: bytes [pos, end)
// of pgn_window have been read and not yet scanned.
struct PgnInput {
    int fd = -1;
    size_t pos = 0;
    size_t end = 0;
    bool at_end = false;  // read() has reported the end of the input (or failed)
    int error = 0;        // errno of a failed read; 0 when none failed
    bool compressed = false;  // read through the decompression below
    char message[160] = {};   // why a compressed collection cannot be read, when error says too little
};

extern std::array<char, PGN_WINDOW_SIZE> pgn_window;
// Largest read() request, PGN_WINDOW_SIZE by default; tests make it small so
// that window refills fall everywhere.
extern size_t pgn_read_limit;

// Makes `count` bytes (at most 16) available from in.pos unless the input
// ends first; false when fewer are there.
bool fill_window(PgnInput& in, size_t count);

// The next byte of the input, or EOF at its end.
inline int next_char(PgnInput& in) {
    if (in.pos == in.end && !fill_window(in, 1)) return EOF;
    return static_cast<unsigned char>(pgn_window[in.pos++]);
}

enum class Compression : int { NONE = 0, GZIP, BZIP2, XZ, ZSTD, ZIP };

// True when this build can read compressed collections.
bool compressed_input_supported();

// The kind of collection whose first bytes are bytes[0, count).
Compression compression_of(const unsigned char* bytes, size_t count);

// Looks at the first bytes of in.fd and, for a compressed collection, sets
// up its decompression. False, with in.message saying why, when the
// collection cannot be read (a build without libarchive, a damaged archive
// header, a read error).
bool open_collection(PgnInput& in);

// Up to `count` bytes of the collection's text: their number, 0 at its end,
// or -1 with errno set and, for a damaged compressed stream, in.message.
long long read_collection(PgnInput& in, char* to, size_t count);

// Ends the decompression (the caller closes in.fd).
void close_collection(PgnInput& in);

// Whether `name` ends in `ending`, letters compared in either case.
inline bool ends_with_ignoring_case(const char* name, const char* ending) {
    const size_t n = std::strlen(name), e = std::strlen(ending);
    if (n < e) return false;
    for (size_t i = 0; i < e; ++i) {
        const char a = name[n - e + i], b = ending[i];
        if ((a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) != (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b))
            return false;
    }
    return true;
}

}  // namespace book
