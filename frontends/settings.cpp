#include "frontends/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "search/strength.h"
#include "search/tt.h"
#include "util/platform.h"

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

// The folders after the working one, in the order they are asked.
void later_places(std::string (&places)[2]) {
    places[0] = util::user_settings_folder();
    places[1] = installation_folder();
}

}  // namespace

void print_table_size_refused(std::string_view megabytes) {
    std::printf("%s %.*s cannot be allocated - using the default %d MB.\n", TABLE_SIZE_KEY, int(megabytes.size()),
                megabytes.data(), DEFAULT_TT_MEGABYTES);
}

std::FILE* open_settings_file(const char* file_name) {
    std::FILE* f = util::open_regular_file(file_name, "r");
    if (f == nullptr) {
        const util::FileInfo info = util::file_info(file_name);
        if (info.exists && !info.regular) std::printf("%s is not a regular file - passed over.\n", file_name);
    }
    return f;
}

std::FILE* open_found_settings_file() {
    settings_folder.clear();
    // The working folder's file is opened by its bare name, as it always was.
    std::FILE* f = open_settings_file(SETTINGS_FILE_NAME);
    std::string places[2];
    if (f == nullptr) later_places(places);
    for (const std::string& place : places) {
        if (f != nullptr || place.empty()) continue;
        f = open_settings_file((place + "/" + SETTINGS_FILE_NAME).c_str());
        if (f != nullptr) settings_folder = place;
    }
    return f;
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
