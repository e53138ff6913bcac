// Reading words and whole numbers out of a line of text, as the C library's
// "%s" and "%d" conversions read them: blanks (isspace) are skipped first.
#pragma once

#include <cctype>
#include <climits>
#include <string_view>

namespace util {

struct TextCursor {
    std::string_view text;
    size_t pos = 0;

    void skip_blanks() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    // One blank-delimited word; empty when the text has ended.
    std::string_view word() {
        skip_blanks();
        const size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        return text.substr(start, pos - start);
    }
    // An optional sign and decimal digits; false, and nothing read, when
    // there are none. Values beyond about 4.6e17 in size stop growing
    // there, which every caller's bounds (int or smaller) treat alike.
    bool number(long long& out) {
        skip_blanks();
        size_t p = pos;
        bool negative = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
        if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return false;
        long long v = 0;
        for (; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); ++p)
            if (v < LLONG_MAX / 20) v = v * 10 + (text[p] - '0');
        pos = p;
        out = negative ? -v : v;
        return true;
    }
    // True when the text is one number and nothing else (blanks before it
    // allowed), as a program's argument is read.
    bool whole_number(long long& out) { return number(out) && pos == text.size(); }
    // The same as number(long long&), clamped to int.
    bool number(int& out) {
        long long v = 0;
        if (!number(v)) return false;
        out = int(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
        return true;
    }
};

}  // namespace util
