// Reading standard input: blank-delimited words for the console, lines for
// the xboard protocol. Both readers share stdin, so the rest of the line
// that held the console's "xboard" is the protocol's first line. Every
// reader flushes standard output before it reads.
#pragma once

#include <string>

namespace frontends {

constexpr size_t WORD_LIMIT = 255;  // longer words are cut, their rest dropped
constexpr size_t LINE_LIMIT = 255;  // longer lines likewise, line end included

// False at the end of input, when no word is left.
bool read_word(std::string& word);
// False at the end of input, when no character is left. The line end is kept
// when it fits; characters beyond `limit` are dropped. A "\r\n" line end
// reads as "\n" (words end at either, as at any blank).
bool read_line(std::string& line, size_t limit = LINE_LIMIT);
// Both read text as C strings: a NUL byte ends the word or line there.

enum class NumberRead { NUMBER, NOT_A_NUMBER, END_OF_INPUT };
// One integer as "%i" reads it: blanks skipped, an optional sign, then
// hexadecimal after 0x, octal after a leading 0, decimal otherwise. Only the
// number is taken; the next character stays unread, so "10zz" leaves "zz"
// for the next word and a word that is no number stays whole. Values beyond
// int are clamped.
NumberRead read_c_integer(int& value);
// Ends the process as "exit" does: the exit actions run, status 0. xboard's
// "quit" ends it the same way.
[[noreturn]] void end_of_input();

// Null in the engine. When set, end_of_input() calls it first; it must not
// return (the fuzz targets throw from it to get control back at the end of
// their input instead of losing the process).
extern void (*session_end_hook)();

}  // namespace frontends
