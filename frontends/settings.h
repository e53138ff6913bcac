// The values the settings file sets (frontends/options.h reads it), and
// where the engine finds its files, so that an installed engine started by a
// GUI in a folder of its own choosing still has its settings and book:
//   1. the working folder;
//   2. the user's folder, $XDG_CONFIG_HOME/sorrelgrange (an absolute
//      $XDG_CONFIG_HOME only), else ~/.config/sorrelgrange; on Windows
//      %APPDATA%\sorrelgrange (util/platform.h);
//   3. the data folder of the installation the executable belongs to, found
//      from the executable's own path: ../share/sorrelgrange beside bin/,
//      ../share/games/sorrelgrange beside games/, and data/ beside it
//      anywhere else (a build folder). $SORRELGRANGE_DATA_DIR, when set,
//      names this folder instead (empty: none).
// The settings file is the first of these that holds one as a regular file
// (a folder or a FIFO of that name is passed over, with a line). A book name
// without a folder is looked for beside the settings file that named it,
// then in the same places; a name with a folder (a slash, on Windows also a
// backslash or a drive) is used as it is written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "search/strength.h"
#include "search/tt.h"

namespace frontends {

using search::DEFAULT_TT_MEGABYTES;
constexpr char DEFAULT_BOOK_FILE_NAME[] = "iccf10k.srg";
// A book name as long as a path may be (the settings file's value is the
// rest of its line, blanks inside it kept); a longer one is refused.
constexpr int BOOK_FILE_NAME_SIZE = 4096;
constexpr const char* SETTINGS_FILE_NAME = "sorrelgrange_5_00.ini";
// The settings file's key of the table size, which the start-up's refusal
// of a size names too.
constexpr const char* TABLE_SIZE_KEY = "TRANSPOSITION_TABLE_MEMORY_MB";
constexpr const char* DATA_DIR_VARIABLE = "SORRELGRANGE_DATA_DIR";
// When set, the seed (a decimal number) of every game's choices at the
// weakened levels, so that tests see the same moves in every run.
constexpr const char* STRENGTH_SEED_VARIABLE = "SORRELGRANGE_STRENGTH_SEED";

extern char book_file_name[BOOK_FILE_NAME_SIZE];
// The strength every front end plays at: the settings file, the console's
// "strength" and the protocols' options set it (frontends/options.h).
extern search::Strength play_strength;
// The folder of the settings file that open_found_settings_file found, when
// it was not the working folder's; empty otherwise.
extern std::string settings_folder;

// A table size that cannot be used (0, negative, beyond int or beyond the
// machine's memory) is refused with one line, print_table_size_refused, and
// the default size is used: the engine starts all the same.
void print_table_size_refused(std::string_view megabytes);
// The settings file `file_name`, open, or nullptr. A name that is no
// regular file (a folder, a FIFO) is passed over with a line.
std::FILE* open_settings_file(const char* file_name);
// The first settings file of the places above, open, or nullptr; its folder
// in settings_folder.
std::FILE* open_found_settings_file();
// The file to open for the book `name`: the first of the places above that
// holds it as a regular file, else `name` itself (read as it is written).
std::string find_book(const char* name);

}  // namespace frontends
