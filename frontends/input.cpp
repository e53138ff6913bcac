#include "frontends/input.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "util/platform.h"

namespace frontends {

namespace {

// Whatever the engine has written reaches the reader before the engine
// waits for its next input: a GUI that waits for the engine's first line
// (the banner) before it speaks would otherwise wait for ever on a pipe.
// Where the search shares this thread, it runs until input is there.
void flush_before_reading() {
    std::fflush(stdout);
    util::wait_for_input();
}

}  // namespace

bool read_word(std::string& word) {
    flush_before_reading();
    word.clear();
    int c;
    do c = std::getchar();
    while (c != EOF && std::isspace(c));
    while (c != EOF && !std::isspace(c)) {
        if (word.size() < WORD_LIMIT) word.push_back(char(c));
        c = std::getchar();
    }
    // The blank that ended the word stays unread, as "%s" leaves it.
    if (c != EOF) std::ungetc(c, stdin);
    const bool any = !word.empty();
    if (const size_t nul = word.find('\0'); nul != std::string::npos) word.resize(nul);
    return any;
}

bool read_line(std::string& line, size_t limit) {
    flush_before_reading();
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        // A line that ends in "\r\n" (as GUIs on Windows send them) reads
        // as one that ends in "\n".
        if (c == '\r') {
            const int next = std::getchar();
            if (next == '\n')
                c = next;
            else if (next != EOF)
                std::ungetc(next, stdin);
        }
        if (line.size() < limit) line.push_back(char(c));
        if (c == '\n') break;
    }
    if (const size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    return any;
}

NumberRead read_c_integer(int& value) {
    flush_before_reading();
    int c;
    do c = std::getchar();
    while (c != EOF && std::isspace(c));
    if (c == EOF) return NumberRead::END_OF_INPUT;

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getchar();
    }
    int base = 10;
    bool digits = false;
    if (c == '0') {
        digits = true;  // "0" alone, and "0x" with no hex digit after it, read as 0
        base = 8;
        c = std::getchar();
        if (c == 'x' || c == 'X') {
            base = 16;
            c = std::getchar();
        }
    }
    long long v = 0;
    for (;; c = std::getchar()) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        if (d >= base) break;
        digits = true;
        if (v <= INT_MAX) v = v * base + d;
    }
    if (c != EOF) std::ungetc(c, stdin);
    if (!digits) return c == EOF ? NumberRead::END_OF_INPUT : NumberRead::NOT_A_NUMBER;
    if (negative) v = -v;
    value = int(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
    return NumberRead::NUMBER;
}

void (*session_end_hook)() = nullptr;

void end_of_input() {
    if (session_end_hook != nullptr) session_end_hook();
    std::fflush(stdout);
    std::exit(0);
}

}  // namespace frontends
