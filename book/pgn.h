// The PGN-to-book compiler: replays every game of a collection and writes
// one record {key before the move, move} per move up to a ply limit. An
// output name ending in ".bin" (in any case) gets a polyglot book instead,
// gathered from the same moves (book/polyglot_build.h) and weighed by the
// results of the games' Result tags; it is written only when at least one
// entry is kept.
//
// The scanner reads PGN as collections are downloaded: a game is its tag
// section and its movetext up to a result ("1-0", "0-1", "1/2-1/2", "*"),
// the next tag section or the end of the input. Tag values may hold escaped
// quotes and brackets. In the movetext, brace comments (across lines,
// holding anything but "}"), ";" comments to the end of the line, "%" lines,
// variations in parentheses nested to any depth, NAGs ("$14") and move
// suffixes ("!", "?!", also written straight after the move) are passed
// over, as are move numbers in every form ("12.", "12...", "12 ..."); blanks
// are spaces, tabs, form feeds and line ends of every kind. A "[" outside a
// comment starts the next game, wherever it stands.
//
// A game is replayed from its FEN tag when it has one, else from the initial
// position; a game whose Variant tag names another game than standard chess,
// or whose FEN cannot be set up, is skipped. A game's records end after
// max_ply + 1 moves; at a move that cannot be translated or is not legal
// (one line for the game, no record for that move); or when the game would
// outgrow the undo stack. The last word of an input that ends with it is not
// taken (the file may have been cut inside it). The closing lines count the
// games that ended early and those skipped.
//
// Files. The input, plain or compressed (book/collection.h), is read
// through one fixed window, so a collection of any size, a pipe or a FIFO is
// read in bounded memory (a polyglot book's entries are held in memory until
// the end, as they must be to be weighed and sorted). Input that holds more
// than PGN_NUL_LIMIT NUL bytes is no text (/dev/zero, a binary file): the
// compile ends there. The book goes to a temporary file in the target's
// folder through book_write_buffer; only when every record, the sync and the
// close succeeded is it renamed over the target, so a compile that fails or
// is interrupted leaves the old book as it was, and a signal that ends the
// process removes the temporary file. An output that already exists as
// something other than a regular file (a device, a FIFO) is written in
// place. An output that is the input under another name (a link, a path of
// its own), or an existing file that is not a book (book/book.h's
// file_holds_a_book: a collection, notes), is refused before a game is read.
#pragma once

#include <array>
#include <cstddef>

#include "book/collection.h"

namespace book {

constexpr int PGN_TOKEN_SIZE = 24;  // a longer move word is cut to 23 characters
constexpr size_t BOOK_WRITE_BUFFER_SIZE = size_t(64) << 10;
// PGN holds no NUL byte; a few (a damaged download) are passed over, more
// mean that the input is no text.
constexpr int PGN_NUL_LIMIT = 64;

extern std::array<unsigned char, BOOK_WRITE_BUFFER_SIZE> book_write_buffer;

// True when the whole input was read and the book written; false, with a
// line that says why, when a file cannot be opened, when input and output
// are one file, when the input holds no game or is no text, or when reading
// or writing failed: the old book is then kept. (An empty output name is
// refused with no line.)
bool compile_pgn_book(const char* input_name, const char* output_name, int max_ply);

}  // namespace book
