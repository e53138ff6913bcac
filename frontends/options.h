// The engine's options, each declared once in one table: its name in each
// front end that has it, its kind, range, the value a GUI is shown as its
// default and the functions that set it. UCI's "option name" lines and its
// setoption, xboard's "feature option=" lines, its "option NAME=VALUE" and
// its "st"/"sd", the settings file's keys and the console's commands are
// written and read from the table; the words of a refusal come from here
// too, and each front end only adds its own frame ("info string ...",
// "Error (bad option): ...", the console's "Invalid syntax").
//
// Where a row applies is its names: a UCI option where it has a `name`
// (also an xboard option where `xboard` is OPTION), a settings key where it
// has a `settings_key`, a console command where it has a `console_word`
// (also xboard's command where `xboard` is COMMAND). The strength's settings
// key and console word stand for the protocols' three strength options.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/text.h"

namespace frontends {

// CHECK, SPIN, STRING and BUTTON are UCI's kinds. LEVEL_OR_RATING is one
// whole number that sets the whole strength (see set_strength).
enum class OptionKind : uint8_t { CHECK, SPIN, STRING, BUTTON, LEVEL_OR_RATING };

// What xboard has of a row: nothing, its option (a feature and "option
// NAME=VALUE"), or the console's word as a command of its own.
enum class XboardUse : uint8_t { NONE, OPTION, COMMAND };

struct Option {
    const char* name = nullptr;  // UCI's and xboard's option name
    XboardUse xboard = XboardUse::NONE;
    const char* settings_key = nullptr;  // "#KEY VALUE" in the settings file
    const char* console_word = nullptr;  // "WORD VALUE" at the console
    const char* console_help = nullptr;  // after the word in the console's help; nullptr: not listed
    OptionKind kind = OptionKind::SPIN;
    long long min = 0, max = 0;  // SPIN
    const char* unit = "";       // after the range in a refusal: " MB", " ms" or ""
    // CHECK (0 or 1) and SPIN: the value shown as the default.
    long long (*shown)() = nullptr;
    // CHECK and SPIN: applies n (already checked against the kind and the
    // range); false, with the words of why, when it cannot be applied.
    bool (*set)(long long n, std::string& why) = nullptr;
    // STRING: the value shown as the default, and the setter of a value.
    const char* (*shown_text)() = nullptr;
    bool (*set_text)(const std::string& value, std::string& why) = nullptr;
    // BUTTON.
    void (*press)() = nullptr;
    // The settings file, read before the table and the book exist: takes
    // the value as the file gives it (the start-up uses it), printing its
    // refusal, if any, under the file's name `file`; true when the key now
    // stands set. The value without the key, at the end of the reading.
    bool (*start_with)(std::string_view value, const char* file) = nullptr;
    void (*start_default)() = nullptr;
};

// Every row, in the order the protocols list their options.
std::span<const Option> options();

// The UCI option of that name in any case (UCI's reading), or null.
const Option* find_option_any_case(std::string_view name);
// The option offered by xboard of exactly that name, or null.
const Option* find_xboard_option(std::string_view name);
// The row of exactly that settings key, console word or xboard command, or null.
const Option* find_settings_key(std::string_view key);
const Option* find_console_word(std::string_view word);
const Option* find_xboard_command(std::string_view word);

// UCI's line of the option: "option name Hash type spin default 4 min 1 max 4096".
std::string uci_option_line(const Option& o);
// xboard's feature of the option: "feature option=\"Skill Level -spin 20 0 20\"".
std::string xboard_option_line(const Option& o);

// setoption's value as UCI gives it: "true"/"false" in any case for a
// check, a whole number in range for a spin, any text for a string;
// false, with the words of why, when it is refused or cannot be applied.
bool set_option_from_uci(const Option& o, const std::string& value, std::string& why);
// xboard's value: a whole number, 0 or 1 for a check, in range for a spin
// (a number beyond int read as int's bound); false when it is refused
// (xboard words the refusal itself).
bool set_option_from_xboard(const Option& o, std::string_view value);
// The value after xboard's command: a number as "%d" reads it (the rest of
// the line after it ignored, beyond int read as int's bound), in range;
// false when it is refused.
bool set_command_from_xboard(const Option& o, util::TextCursor& args);
// The word after the console's command: a number as "%d" reads it, in range
// (beyond int refused), for a spin; a level or a rating for the strength;
// false when it is refused (the console says "Invalid syntax").
bool set_option_from_console(const Option& o, std::string_view word);

// The strength of play, as the console's "strength" command and the
// settings file's STRENGTH key take it: a whole number from
// search::SKILL_LEVEL_MIN to SKILL_LEVEL_MAX is a skill level (the top one
// is full strength), one from search::STRENGTH_RATING_MIN to
// STRENGTH_RATING_MAX a rating to play at (either puts the other setting
// back at its top). Anything else is refused (false) and the strength stays
// as it was.
bool set_strength(std::string_view value);

// The settings file: every "#" starts a setting, the next word is its key
// and the value is the word after it (a string's is the rest of the line);
// everything else is commentary. A key the table does not know is passed
// over; a key the file does not give takes its default, and so does one it
// gives only values of that are refused (but a book name too long for its
// buffer leaves no book). Reads the settings file `file_name`; the line
// printed names it as given.
void load_settings(const char* file_name);
// Reads the first settings file of the places settings.h lists; the line
// printed names it SETTINGS_FILE_NAME wherever it was found.
void load_found_settings();

// The values of the options that only UCI has, back at their defaults (a
// UCI session starts with them).
void reset_uci_options();

// The values the options set that live here (the table's size, the book,
// the strength, the limits and the lines live with the modules that use
// them).
extern bool own_book;
extern bool ponder_option;  // only says the GUI may send "go ponder"
extern long long move_overhead_ms;
extern int multi_pv;
// The largest table the Hash option may ask for, in megabytes: the option's
// maximum (4096) in the engine; the fuzz targets lower it.
extern int hash_ceiling_mb;

}  // namespace frontends
