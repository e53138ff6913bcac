// The engine's options, each declared once in one table: its name, kind,
// range, the value a GUI is shown as its default, where it is offered and
// the function that sets it. UCI's "option name" lines and its setoption,
// xboard's "feature option=" lines and its "option NAME=VALUE" are written
// and read from the table; the words of a refusal come from here too, and
// each protocol only adds its own frame ("info string ...", "Error (bad
// option): ...").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace frontends {

enum class OptionKind : uint8_t { CHECK, SPIN, STRING, BUTTON };

struct Option {
    const char* name;
    OptionKind kind;
    bool in_xboard;       // offered in xboard's feature list as well as by UCI
    long long min, max;   // SPIN
    const char* unit;     // after the range in a refusal: " MB", " ms" or ""
    // CHECK (0 or 1) and SPIN: the value shown as the default.
    long long (*shown)();
    // CHECK and SPIN: applies n (already checked against the kind and the
    // range); false, with the words of why, when it cannot be applied.
    bool (*set)(long long n, std::string& why);
    // STRING: the value shown as the default, and the setter of a value.
    const char* (*shown_text)();
    bool (*set_text)(const std::string& value, std::string& why);
    // BUTTON.
    void (*press)();
};

// Every option, in the order the protocols list them.
std::span<const Option> options();

// The option of that name in any case (UCI's reading), or null.
const Option* find_option_any_case(std::string_view name);
// The option offered by xboard of exactly that name, or null.
const Option* find_xboard_option(std::string_view name);

// UCI's line of the option: "option name Hash type spin default 4 min 1 max 4096".
std::string uci_option_line(const Option& o);
// xboard's feature of the option: "feature option=\"Skill Level -spin 20 0 20\"".
std::string xboard_option_line(const Option& o);

// setoption's value as UCI gives it: "true"/"false" in any case for a
// check, a whole number in range for a spin, any text for a string;
// false, with the words of why, when it is refused or cannot be applied.
bool set_option_from_uci(const Option& o, const std::string& value, std::string& why);
// xboard's value: a whole number, 0 or 1 for a check, in range for a spin;
// false when it is refused (xboard words the refusal itself).
bool set_option_from_xboard(const Option& o, std::string_view value);

// The values of the options that only UCI has, back at their defaults (a
// UCI session starts with them).
void reset_uci_options();

// The values the options set that live here (the table's size, the book,
// the strength and the lines live with the modules that use them).
extern bool own_book;
extern bool ponder_option;  // only says the GUI may send "go ponder"
extern long long move_overhead_ms;
extern int multi_pv;
// The largest table the Hash option may ask for, in megabytes: the option's
// maximum (4096) in the engine; the fuzz targets lower it.
extern int hash_ceiling_mb;

}  // namespace frontends
