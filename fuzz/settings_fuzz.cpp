// The settings file: any bytes as sorrelgrange_5_00.ini. The book name must
// stay a terminated text within its buffer, and a key the file never names
// keeps its default.
#include <cstring>
#include <string>

#include "frontends/options.h"
#include "frontends/settings.h"
#include "fuzz/fuzz_support.h"
#include "search/tt.h"

// Feeds arbitrary bytes through the settings loader and checks the two globals it fills. Each
// input is loaded over marker values, so a field the loader skips shows up. A second load, of a
// missing file, must then bring both defaults back over whatever the first one left.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_work_dir();
    fuzz::init_engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int saved_megabytes = search::tt_megabytes;
    // The fill leaves no stray zero behind the first byte, so a name copied without its terminator
    // runs to the end of the buffer and strnlen returns the full size.
    std::memset(frontends::book_file_name, 'X', sizeof frontends::book_file_name);
    frontends::book_file_name[0] = '\0';
    search::tt_megabytes = -12345;
    fuzz::write_file("s.ini", text);
    frontends::load_settings("s.ini");

    fuzz::require(strnlen(frontends::book_file_name, frontends::BOOK_FILE_NAME_SIZE) < size_t(frontends::BOOK_FILE_NAME_SIZE),
                  "the book name is not terminated within its buffer");
    // The key is searched for anywhere in the input, so the default is demanded only when the
    // loader cannot have met the key at all.
    if (text.find("OPENING_BOOK_FILENAME") == std::string_view::npos)
        fuzz::require(std::strcmp(frontends::book_file_name, frontends::DEFAULT_BOOK_FILE_NAME) == 0,
                      "the book name lost its default");
    if (text.find("TRANSPOSITION_TABLE_MEMORY_MB") == std::string_view::npos)
        fuzz::require(search::tt_megabytes == frontends::DEFAULT_TT_MEGABYTES, "the table size lost its default");
    fuzz::require(search::tt_megabytes != -12345, "the table size was left unset");
    // A missing file gives the defaults.
    frontends::load_settings("missing.ini");
    fuzz::require(std::strcmp(frontends::book_file_name, frontends::DEFAULT_BOOK_FILE_NAME) == 0 &&
                      search::tt_megabytes == frontends::DEFAULT_TT_MEGABYTES,
                  "a missing file must give the defaults");
    // The global outlives this call, so the next input starts from the same table size.
    search::tt_megabytes = saved_megabytes;
    return 0;
}
