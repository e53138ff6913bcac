#include "frontends/settings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "search/strength.h"
#include "search/tt.h"
#include "util/platform.h"
#include "util/text.h"

namespace frontends {

char book_file_name[BOOK_FILE_NAME_SIZE];
search::Strength play_strength;

namespace {
// The default book until a settings file is read (which sets a name in any
// case): set before main, while nothing reads it yet.
const bool default_book_named = (std::strcpy(book_file_name, DEFAULT_BOOK_FILE_NAME), true);
}  // namespace
std::string settings_folder;

namespace {

constexpr int KEY_COUNT = 3;
constexpr std::string_view KEYS[KEY_COUNT] = {"TRANSPOSITION_TABLE_MEMORY_MB", "OPENING_BOOK_FILENAME", "STRENGTH"};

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

// The rest of the line after the blanks (line ends too) that come first,
// without the blanks that end it: a book name may hold blanks.
bool read_rest_of_line(std::FILE* f, std::string& value) {
    if (!read_word(f, value)) return false;
    int c;
    while ((c = std::getc(f)) != EOF && c != '\n' && c != '\r') value.push_back(char(c));
    if (c != EOF) std::ungetc(c, f);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    if (const size_t nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
    return true;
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

bool set_strength(std::string_view value) {
    long long n = 0;
    util::TextCursor in{value};
    if (!in.number(n) || in.pos != value.size()) return false;
    // The value sets the whole strength: the other setting back at its top.
    if (n >= search::SKILL_LEVEL_MIN && n <= search::SKILL_LEVEL_MAX) {
        play_strength = {false, search::STRENGTH_RATING_MAX, int(n)};
        return true;
    }
    if (n >= search::STRENGTH_RATING_MIN && n <= search::STRENGTH_RATING_MAX) {
        play_strength = {true, int(n), search::SKILL_LEVEL_MAX};
        return true;
    }
    return false;
}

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
    if (key == KEYS[2]) {
        if (!use_default) return set_strength(value);
        play_strength = search::FULL_STRENGTH;
        return true;
    }
    return true;
}

namespace {

// Reads the open settings file `f` (nullptr: there is none), printing the
// start-up line with `shown_name`.
void read_settings(std::FILE* f, const char* shown_name) {
    bool found[KEY_COUNT] = {};
    if (f == nullptr) {
        std::printf("No %s file found - setting INI keys to default values.\n", shown_name);
    } else {
        std::printf("%s found. Loading engine attributes.\n", shown_name);
        std::string key, value;
        int c;
        while ((c = std::getc(f)) != EOF) {
            if (c != '#') continue;
            // A "#" without both words after it is an incomplete setting: ignored.
            if (!read_word(f, key) || !(key == KEYS[1] ? read_rest_of_line(f, value) : read_word(f, value))) break;
            for (int k = 0; k < KEY_COUNT; ++k) {
                if (key != KEYS[k]) continue;
                if (apply_setting(key, value, false)) {
                    found[k] = true;
                } else if (k == 0) {
                    print_table_size_refused(value);
                } else if (k == 1) {
                    // No other book than the one asked for
                    std::printf("The book name in %s is longer than %d characters: playing without a book.\n",
                                shown_name, BOOK_FILE_NAME_SIZE - 1);
                    book_file_name[0] = '\0';
                    found[k] = true;
                }
            }
        }
        std::fclose(f);
    }
    for (int k = 0; k < KEY_COUNT; ++k)
        if (!found[k]) apply_setting(KEYS[k], "", true);
}

// The installation's data folder, from the path of the running executable
// (links resolved, so a link on the PATH leads to the real installation).
std::string installation_folder() {
    if (std::string chosen; util::environment_variable(DATA_DIR_VARIABLE, chosen)) return chosen;
    const std::string path = util::executable_path();
    if (path.empty()) return "";
    // The executable's folder and, above it, its parent.
    const std::string dir = path.substr(0, util::last_path_separator(path));
    const size_t up = util::last_path_separator(dir);
    const std::string parent = up == std::string::npos ? "" : dir.substr(0, up);
    const std::string base = dir.substr(up + 1);
    if (base == "bin") return parent + "/share/sorrelgrange";
    if (base == "games") return parent + "/share/games/sorrelgrange";
    return dir + "/data";
}

// The settings file `path`, open, or nullptr. A name there that is no
// regular file (a folder, a FIFO) is passed over with a line, and the
// lookup goes on.
std::FILE* open_settings(const std::string& path) {
    std::FILE* f = util::open_regular_file(path.c_str(), "r");
    if (f == nullptr) {
        const util::FileInfo info = util::file_info(path.c_str());
        if (info.exists && !info.regular) std::printf("%s is not a regular file - passed over.\n", path.c_str());
    }
    return f;
}

// The folders after the working one, in the order they are asked.
void later_places(std::string (&places)[2]) {
    places[0] = util::user_settings_folder();
    places[1] = installation_folder();
}

}  // namespace

void print_table_size_refused(std::string_view megabytes) {
    std::printf("%s %.*s cannot be allocated - using the default %d MB.\n", KEYS[0].data(), int(megabytes.size()),
                megabytes.data(), DEFAULT_TT_MEGABYTES);
}

void load_settings(const char* file_name) { read_settings(open_settings(file_name), file_name); }

void load_found_settings() {
    settings_folder.clear();
    // The working folder's file is opened by its bare name, as it always was.
    std::FILE* f = open_settings(SETTINGS_FILE_NAME);
    std::string places[2];
    if (f == nullptr) later_places(places);
    for (const std::string& place : places) {
        if (f != nullptr || place.empty()) continue;
        f = open_settings(place + "/" + SETTINGS_FILE_NAME);
        if (f != nullptr) settings_folder = place;
    }
    read_settings(f, SETTINGS_FILE_NAME);
}

std::string find_book(const char* name) {
    if (name[0] == '\0' || util::names_a_folder(name)) return name;
    if (!settings_folder.empty() && util::is_regular_file((settings_folder + "/" + name).c_str()))
        return settings_folder + "/" + name;
    if (util::is_regular_file(name)) return name;
    std::string places[2];
    later_places(places);
    for (const std::string& place : places) {
        if (!place.empty() && util::is_regular_file((place + "/" + name).c_str())) return place + "/" + name;
    }
    return name;
}

}  // namespace frontends
