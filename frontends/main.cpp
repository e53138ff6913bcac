// The engine is started without arguments (as every GUI starts it); the two
// a person may try at a shell answer and exit, anything else is refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontends/console.h"
#include "frontends/settings.h"
#include "frontends/version.h"
#include "util/cpu.h"
#include "util/platform.h"

namespace {

void print_usage() {
    std::printf(
        "usage: sorrelgrange [--help | --version]\n"
        "\n"
        "A chess engine. Without arguments it plays at its console prompt (type\n"
        "\"help\" there); a chess GUI starts it the same way, as an xboard (CECP)\n"
        "or a UCI engine. Its settings file %s and its opening book\n"
        "are read from the working folder, the user's settings folder or its\n"
        "installation's data folder.\n"
        "\n"
        "  --help     this text\n"
        "  --version  the engine's version\n",
        frontends::SETTINGS_FILE_NAME);
}

bool is_option(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "--version") == 0; }

}  // namespace

int main(int argc, char** argv) {
    util::use_binary_standard_streams();
    util::use_utf8_arguments(argc, argv);
    // An exit, not a return: in a WebAssembly build main() has returned to
    // the event loop long before, at its first wait for input.
    if (argc == 1) std::exit(frontends::run_console());
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        print_usage();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Sorrelgrange %s\n%s\n", frontends::VERSION, util::cpu::kernels_line().c_str());
        return 0;
    }
    // The first word that is no option, or the one after an option.
    const char* word = is_option(argv[1]) ? argv[2] : argv[1];
    std::fprintf(stderr, "sorrelgrange: unexpected argument \"%s\" (try --help)\n", word);
    return 2;
}
