// Reading standard input: blank-delimited words for the console, lines for
// the xboard protocol. Both readers share stdin, so the rest of the line
// that held the console's "xboard" is the protocol's first line.
#pragma once

#include <string>

namespace frontends {

constexpr size_t WORD_LIMIT = 255;  // longer words are cut, their rest dropped
constexpr size_t LINE_LIMIT = 255;  // longer lines likewise, line end included

// False at the end of input, when no word is left.
bool read_word(std::string& word);
// False at the end of input, when no character is left. The line end is kept
// when it fits.
bool read_line(std::string& line);
// Ends the process as "exit" does: the exit actions run, status 0. xboard's
// "quit" ends it the same way.
[[noreturn]] void end_of_input();

// Null in the engine. When set, end_of_input() calls it first; it must not
// return (the fuzz targets throw from it to get control back at the end of
// their input instead of losing the process).
extern void (*session_end_hook)();

}  // namespace frontends
