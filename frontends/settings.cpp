#include "frontends/settings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "search/tt.h"
#include "util/text.h"

namespace frontends {

char book_file_name[BOOK_FILE_NAME_SIZE] = "iccf10k.srg";

namespace {

constexpr std::string_view KEYS[2] = {"TRANSPOSITION_TABLE_MEMORY_MB", "OPENING_BOOK_FILENAME"};

// One blank-delimited word, as "%s" reads it; false at end of file.
bool read_word(std::FILE* f, std::string& word) {
    word.clear();
    int c;
    do c = std::getc(f);
    while (c != EOF && std::isspace(c));
    while (c != EOF && !std::isspace(c)) {
        word.push_back(char(c));
        c = std::getc(f);
    }
    if (c != EOF) std::ungetc(c, f);
    const bool any = !word.empty();
    // The word is text: a NUL byte ends it.
    if (const size_t nul = word.find('\0'); nul != std::string::npos) word.resize(nul);
    return any;
}

// The leading decimal digits, as atoi reads them (none read as 0); values
// beyond int are refused rather than wrapped.
bool to_megabytes(std::string_view value, int& out) {
    long long v = 0;
    if (!util::TextCursor{value}.number(v)) v = 0;
    if (v > INT_MAX || v < INT_MIN) return false;
    out = int(v);
    return true;
}

}  // namespace

bool apply_setting(std::string_view key, std::string_view value, bool use_default) {
    if (key == KEYS[0]) {
        if (use_default) {
            search::tt_megabytes = DEFAULT_TT_MEGABYTES;
            return true;
        }
        int mb = 0;
        if (!to_megabytes(value, mb)) return false;
        search::tt_megabytes = mb;
        return true;
    }
    if (key == KEYS[1]) {
        if (use_default) value = DEFAULT_BOOK_FILE_NAME;
        if (value.size() >= BOOK_FILE_NAME_SIZE) return false;
        std::memcpy(book_file_name, value.data(), value.size());
        book_file_name[value.size()] = '\0';
        return true;
    }
    return true;
}

void load_settings(const char* file_name) {
    bool found[2] = {false, false};
    std::FILE* f = std::fopen(file_name, "r");
    if (f == nullptr) {
        std::printf("No %s file found - setting INI keys to default values.\n", file_name);
    } else {
        std::printf("%s found. Loading engine attributes.\n", file_name);
        std::string key, value;
        int c;
        while ((c = std::getc(f)) != EOF) {
            if (c != '#') continue;
            // A "#" without both words after it is an incomplete setting: ignored.
            if (!read_word(f, key) || !read_word(f, value)) break;
            for (int k = 0; k < 2; ++k) {
                if (key == KEYS[k] && apply_setting(key, value, false)) found[k] = true;
            }
        }
        std::fclose(f);
    }
    for (int k = 0; k < 2; ++k)
        if (!found[k]) apply_setting(KEYS[k], "", true);
}

}  // namespace frontends
