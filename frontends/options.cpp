#include "frontends/options.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "book/book.h"
#include "frontends/game.h"
#include "frontends/settings.h"
#include "search/driver.h"
#include "search/strength.h"
#include "search/tt.h"
#include "util/text.h"

namespace frontends {

namespace {

constexpr int HASH_MIN_MB = 1;
constexpr int HASH_MAX_MB = 4096;
constexpr long long MOVE_OVERHEAD_DEFAULT_MS = 30;
constexpr long long MOVE_OVERHEAD_MAX_MS = 5000;
// "st" and "sd" take N from 1 up: a depth of 0 runs no iteration, and the
// turn would find no move.
constexpr long long LIMIT_MIN = 1;

}  // namespace

bool own_book = true;
bool ponder_option = false;
long long move_overhead_ms = MOVE_OVERHEAD_DEFAULT_MS;
int multi_pv = 1;
int hash_ceiling_mb = HASH_MAX_MB;

namespace {

// printf into a string, %s reading its text up to a NUL as printf does.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

// The table shows its size as it is, within the option's range.
long long hash_shown() {
    const int mb = search::tt_megabytes;
    return mb < HASH_MIN_MB ? HASH_MIN_MB : (mb > HASH_MAX_MB ? HASH_MAX_MB : mb);
}
bool set_hash(long long n, std::string& why) {
    if (n <= hash_ceiling_mb && search::tt_resize(int(n))) return true;
    why = formatted("Hash: %lld MB cannot be allocated, the table stays at %d MB", n, search::tt_megabytes);
    return false;
}

const char* book_shown() { return book_file_name; }
// The book replaced by the file's, or no book, and why.
bool set_book(const std::string& value, std::string& why) {
    const book::BookRead result = book::book_replace(find_book(value.c_str()).c_str());
    if (result == book::BookRead::LOADED) return true;
    why = book::book_read_message(result, value.c_str(), book::BookMessageForm::PROTOCOL);
    return false;
}

void clear_hash() { search::tt_clear(); }

// The defaults UCI shows for its own options are the ones a session starts
// with; the strength is shown as the settings file left it (full strength
// without one).
long long own_book_shown() { return 1; }
bool set_own_book(long long n, std::string&) {
    own_book = n != 0;
    return true;
}
long long ponder_shown() { return 0; }
bool set_ponder(long long n, std::string&) {
    ponder_option = n != 0;
    return true;
}
long long overhead_shown() { return MOVE_OVERHEAD_DEFAULT_MS; }
bool set_overhead(long long n, std::string&) {
    move_overhead_ms = n;
    return true;
}
long long multi_pv_shown() { return 1; }
bool set_multi_pv(long long n, std::string&) {
    multi_pv = int(n);
    return true;
}
long long limit_shown() { return play_strength.limit_strength ? 1 : 0; }
bool set_limit(long long n, std::string&) {
    play_strength.limit_strength = n != 0;
    return true;
}
long long elo_shown() { return play_strength.strength_rating; }
bool set_elo(long long n, std::string&) {
    play_strength.strength_rating = int(n);
    return true;
}
long long skill_shown() { return play_strength.skill_level; }
bool set_skill(long long n, std::string&) {
    play_strength.skill_level = int(n);
    return true;
}

// The settings file's table size: the leading decimal digits, as atoi reads
// them (none read as 0), for the start-up to allocate (which refuses what it
// cannot have, with the same line); a value beyond int is refused here
// rather than wrapped.
bool start_with_megabytes(std::string_view value, const char*) {
    long long v = 0;
    if (!util::TextCursor{value}.number(v)) v = 0;
    if (v > INT_MAX || v < INT_MIN) {
        print_table_size_refused(value);
        return false;
    }
    search::tt_megabytes = int(v);
    return true;
}
void start_with_default_megabytes() { search::tt_megabytes = DEFAULT_TT_MEGABYTES; }

// The settings file's book name, for the start-up to find and open. One
// longer than the buffer leaves no book rather than some other one.
bool start_with_book(std::string_view value, const char* file) {
    if (value.size() >= BOOK_FILE_NAME_SIZE) {
        std::printf("The book name in %s is longer than %d characters: playing without a book.\n", file,
                    BOOK_FILE_NAME_SIZE - 1);
        book_file_name[0] = '\0';
        return true;
    }
    std::memcpy(book_file_name, value.data(), value.size());
    book_file_name[value.size()] = '\0';
    return true;
}
void start_with_default_book() { start_with_book(DEFAULT_BOOK_FILE_NAME, ""); }

// A refused strength in the settings file is passed over without a word.
bool start_with_strength(std::string_view value, const char*) { return set_strength(value); }
void start_at_full_strength() { play_strength = search::FULL_STRENGTH; }

bool set_seconds(long long n, std::string&) {
    set_seconds_per_move(int(n));
    return true;
}
bool set_depth(long long n, std::string&) {
    set_fixed_depth(int(n));
    return true;
}

using K = OptionKind;
using X = XboardUse;
// Kept as written, so that the rows read as a table.
// clang-format off
const Option OPTIONS[] = {
    {.name = "Hash", .settings_key = TABLE_SIZE_KEY, .kind = K::SPIN, .min = HASH_MIN_MB, .max = HASH_MAX_MB,
     .unit = " MB", .shown = hash_shown, .set = set_hash, .start_with = start_with_megabytes,
     .start_default = start_with_default_megabytes},
    {.name = "OwnBook", .kind = K::CHECK, .max = 1, .shown = own_book_shown, .set = set_own_book},
    {.name = "BookFile", .settings_key = "OPENING_BOOK_FILENAME", .kind = K::STRING, .shown_text = book_shown,
     .set_text = set_book, .start_with = start_with_book, .start_default = start_with_default_book},
    {.name = "Clear Hash", .kind = K::BUTTON, .press = clear_hash},
    {.name = "Move Overhead", .kind = K::SPIN, .max = MOVE_OVERHEAD_MAX_MS, .unit = " ms", .shown = overhead_shown,
     .set = set_overhead},
    {.name = "Ponder", .kind = K::CHECK, .max = 1, .shown = ponder_shown, .set = set_ponder},
    {.name = "MultiPV", .kind = K::SPIN, .min = 1, .max = search::MULTI_PV_LIMIT, .shown = multi_pv_shown,
     .set = set_multi_pv},
    {.name = "UCI_LimitStrength", .xboard = X::OPTION, .kind = K::CHECK, .max = 1, .shown = limit_shown,
     .set = set_limit},
    {.name = "UCI_Elo", .xboard = X::OPTION, .kind = K::SPIN, .min = search::STRENGTH_RATING_MIN,
     .max = search::STRENGTH_RATING_MAX, .shown = elo_shown, .set = set_elo},
    {.name = "Skill Level", .xboard = X::OPTION, .kind = K::SPIN, .min = search::SKILL_LEVEL_MIN,
     .max = search::SKILL_LEVEL_MAX, .shown = skill_shown, .set = set_skill},
    // The three strength options above as one value
    {.settings_key = "STRENGTH", .console_word = "strength",
     .console_help = "N\t\t\tPlays weaker: skill level 0-20 (20 full), or a rating", .kind = K::LEVEL_OR_RATING,
     .start_with = start_with_strength, .start_default = start_at_full_strength},
    // N seconds a move, or N plies (frontends/game.h)
    {.xboard = X::COMMAND, .console_word = "st", .kind = K::SPIN, .min = LIMIT_MIN, .max = INT_MAX, .set = set_seconds},
    {.xboard = X::COMMAND, .console_word = "sd", .kind = K::SPIN, .min = LIMIT_MIN, .max = INT_MAX, .set = set_depth},
};
// clang-format on

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::span<const Option> options() { return OPTIONS; }

const Option* find_option_any_case(std::string_view name) {
    for (const Option& o : OPTIONS)
        if (o.name != nullptr && same_word(name, o.name)) return &o;
    return nullptr;
}

const Option* find_xboard_option(std::string_view name) {
    for (const Option& o : OPTIONS)
        if (o.xboard == XboardUse::OPTION && name == o.name) return &o;
    return nullptr;
}

const Option* find_settings_key(std::string_view key) {
    for (const Option& o : OPTIONS)
        if (o.settings_key != nullptr && key == o.settings_key) return &o;
    return nullptr;
}

const Option* find_console_word(std::string_view word) {
    for (const Option& o : OPTIONS)
        if (o.console_word != nullptr && word == o.console_word) return &o;
    return nullptr;
}

const Option* find_xboard_command(std::string_view word) {
    for (const Option& o : OPTIONS)
        if (o.xboard == XboardUse::COMMAND && word == o.console_word) return &o;
    return nullptr;
}

std::string uci_option_line(const Option& o) {
    switch (o.kind) {
        case K::CHECK: return formatted("option name %s type check default %s", o.name, o.shown() ? "true" : "false");
        case K::SPIN:
            return formatted("option name %s type spin default %lld min %lld max %lld", o.name, o.shown(), o.min,
                             o.max);
        case K::STRING: return formatted("option name %s type string default %s", o.name, o.shown_text());
        case K::BUTTON: return formatted("option name %s type button", o.name);
        case K::LEVEL_OR_RATING: break;  // no protocol option
    }
    return "";
}

std::string xboard_option_line(const Option& o) {
    if (o.kind == K::CHECK) return formatted("feature option=\"%s -check %lld\"", o.name, o.shown());
    return formatted("feature option=\"%s -spin %lld %lld %lld\"", o.name, o.shown(), o.min, o.max);
}

bool set_option_from_uci(const Option& o, const std::string& value, std::string& why) {
    switch (o.kind) {
        case K::CHECK:
            if (same_word(value, "true")) return o.set(1, why);
            if (same_word(value, "false")) return o.set(0, why);
            why = formatted("%s must be true or false, not \"%s\"", o.name, value.c_str());
            return false;
        case K::SPIN: {
            long long n = 0;
            if (util::TextCursor{value}.whole_number(n) && n >= o.min && n <= o.max) return o.set(n, why);
            why = formatted("%s must be %lld to %lld%s, not \"%s\"", o.name, o.min, o.max, o.unit, value.c_str());
            return false;
        }
        case K::STRING: return o.set_text(value, why);
        case K::BUTTON: o.press(); return true;
        case K::LEVEL_OR_RATING: break;  // no protocol option
    }
    return false;
}

bool set_option_from_xboard(const Option& o, std::string_view value) {
    util::TextCursor in{value};
    int n = 0;
    if (!in.number(n) || in.pos != value.size() || n < o.min || n > o.max) return false;
    std::string why;
    return o.set(n, why);
}

bool set_command_from_xboard(const Option& o, util::TextCursor& args) {
    int n = 0;
    if (!args.number(n) || n < o.min || n > o.max) return false;
    std::string why;
    return o.set(n, why);
}

bool set_option_from_console(const Option& o, std::string_view word) {
    if (o.kind == K::LEVEL_OR_RATING) return set_strength(word);
    long long n = 0;
    if (!util::TextCursor{word}.number(n) || n < o.min || n > o.max) return false;
    std::string why;
    return o.set(n, why);
}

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

namespace {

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

// Reads the open settings file `f` (nullptr: there is none), printing the
// start-up line with `shown_name`.
void read_settings(std::FILE* f, const char* shown_name) {
    bool set[std::size(OPTIONS)] = {};
    if (f == nullptr) {
        std::printf("No %s file found - setting INI keys to default values.\n", shown_name);
    } else {
        std::printf("%s found. Loading engine attributes.\n", shown_name);
        std::string key, value;
        int c;
        while ((c = std::getc(f)) != EOF) {
            if (c != '#') continue;
            // A "#" without both words after it is an incomplete setting: ignored.
            if (!read_word(f, key)) break;
            const Option* o = find_settings_key(key);
            if (!(o != nullptr && o->kind == K::STRING ? read_rest_of_line(f, value) : read_word(f, value))) break;
            if (o != nullptr && o->start_with(value, shown_name)) set[o - OPTIONS] = true;
        }
        std::fclose(f);
    }
    for (const Option& o : OPTIONS)
        if (o.settings_key != nullptr && !set[&o - OPTIONS]) o.start_default();
}

}  // namespace

void load_settings(const char* file_name) { read_settings(open_settings_file(file_name), file_name); }

void load_found_settings() { read_settings(open_found_settings_file(), SETTINGS_FILE_NAME); }

void reset_uci_options() {
    own_book = true;
    ponder_option = false;
    multi_pv = 1;
    move_overhead_ms = MOVE_OVERHEAD_DEFAULT_MS;
}

}  // namespace frontends
