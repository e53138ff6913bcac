// The PGN-to-book compiler: replays every game of a collection from the
// initial position and writes one record {key before the move, move} per
// move up to a ply limit. An output name ending in ".bin" (in any case)
// gets a polyglot book instead, gathered from the same moves
// (book/polyglot_build.h) and weighed by the results of the games' Result
// tags; it is written only when at least one entry is kept.
//
// It is a character scanner, not a PGN parser: tag sections are skipped by
// bracket depth, a word is a move only after a move-number dot, and a game
// ends after the move that a result, a comment, a "*", the next game's "["
// or the end of the file follows; after max_ply + 1 moves; at a move that
// cannot be translated or is not legal (no record is written for it); or
// when the game would outgrow the undo stack.
//
// Files. The input, plain or compressed (book/collection.h), is read
// through one fixed window, pgn_window: the look-ahead after a move needs
// at most 7 characters beyond the blanks and line ends that follow it, so a
// collection of any size, a pipe or a FIFO is read in bounded memory
// without seeking (a polyglot book's entries are held in memory until the
// end, as they must be to be weighed and sorted). The book goes to a
// temporary file in the target's folder through book_write_buffer; only
// when every record,
// the sync and the close succeeded is it renamed over the target, so a
// compile that fails or is interrupted leaves the old book as it was. An
// output that already exists as something other than a regular file (a
// device, a FIFO) is written in place. An output that is the input under
// another name (a link, a path of its own) is refused before anything is
// written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

namespace book {

constexpr int PGN_TOKEN_SIZE = 24;  // a longer move word is cut to 23 characters
constexpr size_t PGN_WINDOW_SIZE = size_t(1) << 20;
constexpr size_t BOOK_WRITE_BUFFER_SIZE = size_t(64) << 10;

// The input as the scanner sees it: bytes [pos, end) of pgn_window have been
// read and not yet scanned.
struct PgnInput {
    int fd = -1;
    size_t pos = 0;
    size_t end = 0;
    bool at_end = false;  // read() has reported the end of the input (or failed)
    int error = 0;        // errno of a failed read; 0 when none failed
    bool compressed = false;  // read through the decompression of book/collection.h
    char message[160] = {};   // why a compressed collection cannot be read, when error says too little
};

extern std::array<char, PGN_WINDOW_SIZE> pgn_window;
extern std::array<unsigned char, BOOK_WRITE_BUFFER_SIZE> book_write_buffer;
// Largest read() request, PGN_WINDOW_SIZE by default; tests make it small so
// that window refills fall everywhere.
extern size_t pgn_read_limit;

// True when the whole input was read and the book written; false, with a
// line that says why, when a file cannot be opened, when input and output
// are one file, when the input holds no game, or when reading or writing
// failed: the old book is then kept. (An empty output name is refused with
// no line.)
bool compile_pgn_book(const char* input_name, const char* output_name, int max_ply);

// Makes `count` bytes (at most 16) available from in.pos unless the input
// ends first; false when fewer are there.
bool fill_window(PgnInput& in, size_t count);

// The next byte of the input, or EOF at its end.
inline int next_char(PgnInput& in) {
    if (in.pos == in.end && !fill_window(in, 1)) return EOF;
    return static_cast<unsigned char>(pgn_window[in.pos++]);
}

// Whether the text after a move ends the game: fewer than 3 bytes left, only
// blanks and line ends left, or a result, "*", "{" or "[" next. It consumes
// the blanks and line ends after the move, which the scanner would skip there
// anyway, and nothing else.
bool game_end_ahead(PgnInput& in);

}  // namespace book
