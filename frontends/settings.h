// The settings file: every "#" starts a setting, the next two words are its
// key and value; everything else is commentary.
#pragma once

#include <string_view>

namespace frontends {

constexpr int DEFAULT_TT_MEGABYTES = 4;
constexpr const char* DEFAULT_BOOK_FILE_NAME = "iccf10k.srg";
constexpr int BOOK_FILE_NAME_SIZE = 64;
constexpr const char* SETTINGS_FILE_NAME = "sorrelgrange_5_00.ini";

extern char book_file_name[BOOK_FILE_NAME_SIZE];

void load_settings(const char* file_name);
// Returns false when a value was refused (a book name of 64 characters or more
// or a table size that does not fit an int); the setting is then left alone.
bool apply_setting(std::string_view key, std::string_view value, bool use_default);

}  // namespace frontends
