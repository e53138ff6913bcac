#include "frontends/options.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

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

using K = OptionKind;
const Option OPTIONS[] = {
    {"Hash", K::SPIN, false, HASH_MIN_MB, HASH_MAX_MB, " MB", hash_shown, set_hash, nullptr, nullptr, nullptr},
    {"OwnBook", K::CHECK, false, 0, 1, "", own_book_shown, set_own_book, nullptr, nullptr, nullptr},
    {"BookFile", K::STRING, false, 0, 0, "", nullptr, nullptr, book_shown, set_book, nullptr},
    {"Clear Hash", K::BUTTON, false, 0, 0, "", nullptr, nullptr, nullptr, nullptr, clear_hash},
    {"Move Overhead", K::SPIN, false, 0, MOVE_OVERHEAD_MAX_MS, " ms", overhead_shown, set_overhead, nullptr, nullptr,
     nullptr},
    {"Ponder", K::CHECK, false, 0, 1, "", ponder_shown, set_ponder, nullptr, nullptr, nullptr},
    {"MultiPV", K::SPIN, false, 1, search::MULTI_PV_LIMIT, "", multi_pv_shown, set_multi_pv, nullptr, nullptr,
     nullptr},
    {"UCI_LimitStrength", K::CHECK, true, 0, 1, "", limit_shown, set_limit, nullptr, nullptr, nullptr},
    {"UCI_Elo", K::SPIN, true, search::STRENGTH_RATING_MIN, search::STRENGTH_RATING_MAX, "", elo_shown, set_elo,
     nullptr, nullptr, nullptr},
    {"Skill Level", K::SPIN, true, search::SKILL_LEVEL_MIN, search::SKILL_LEVEL_MAX, "", skill_shown, set_skill,
     nullptr, nullptr, nullptr},
};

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
        if (same_word(name, o.name)) return &o;
    return nullptr;
}

const Option* find_xboard_option(std::string_view name) {
    for (const Option& o : OPTIONS)
        if (o.in_xboard && name == o.name) return &o;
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

void reset_uci_options() {
    own_book = true;
    ponder_option = false;
    multi_pv = 1;
    move_overhead_ms = MOVE_OVERHEAD_DEFAULT_MS;
}

}  // namespace frontends
