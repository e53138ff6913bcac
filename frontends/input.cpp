#include "frontends/input.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace frontends {

bool read_word(std::string& word) {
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
    return !word.empty();
}

bool read_line(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (line.size() < LINE_LIMIT) line.push_back(char(c));
        if (c == '\n') break;
    }
    return any;
}

void (*session_end_hook)() = nullptr;

void end_of_input() {
    if (session_end_hook != nullptr) session_end_hook();
    std::fflush(stdout);
    std::exit(0);
}

}  // namespace frontends
