#!/usr/bin/env bash
# release.sh windows|aarch64|web [BUILD_DIR]
# Makes a release archive from this checkout on a Debian machine: installs
# the cross compiler and the emulator that compiles the default book (wine,
# qemu-aarch64) when missing, cross-builds in BUILD_DIR (default
# build-windows/ or build-aarch64/) and runs cpack there:
#   windows:  sorrelgrange-<version>-windows-x86_64.zip
#   aarch64:  sorrelgrange-<version>-linux-aarch64.tar.gz and
#             sorrelgrange_<version>_arm64.deb
#   web:      sorrelgrange-<version>-web.zip, the page with the WebAssembly
#             engine (scripts/web.sh builds it in build-wasm/page): a folder
#             that any static file host serves as it is, no special header
# The archives' names are printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  windows) toolchain=x86_64-w64-mingw32 ;;
  aarch64) toolchain=aarch64-linux-gnu ;;
  web)
    bash "$root/scripts/web.sh" --build-only
    version=$(sed -n 's/^project(sorrelgrange VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    name=sorrelgrange-$version-web
    python3 - "$root/build-wasm/page" "$root/build-wasm/$name.zip" "$name" "$root/README.md" <<'PY'
import os, sys, zipfile
page, archive, name, readme = sys.argv[1:]
note = ("Sorrelgrange in a browser\n\n"
        "Put this folder on any static web host (or serve it locally, for example with\n"
        "  python3 -m http.server --directory %s\n"
        "and open http://127.0.0.1:8000/). No special header is needed: the engine runs on\n"
        "one thread, without SharedArrayBuffer. Opened as a file (file://) the page cannot\n"
        "start its worker: it needs a web server, even a local one.\n\n"
        "licenses/ holds the licences of the board (cm-chessboard) and of chess.js.\n") % name
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(name + "/README.txt", note)
    z.write(readme, name + "/README.md")
    for folder, _, files in sorted(os.walk(page)):
        for f in sorted(files):
            path = os.path.join(folder, f)
            z.write(path, os.path.join(name, os.path.relpath(path, page)))
print(archive)
PY
    exit 0 ;;
  *) echo "usage: release.sh windows|aarch64|web [BUILD_DIR]" >&2; exit 2 ;;
esac
build=${2:-$root/build-$1}
bash "$root/scripts/setup.sh" --cross
echo "== Configuring $build ($toolchain)"
# The folder may be the test script's too: everything the release needs is
# set, whatever an earlier run cached there.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSORRELGRANGE_TESTS=OFF -DSORRELGRANGE_SANITIZE=OFF \
  -DSORRELGRANGE_ASSERTIONS=OFF -DSORRELGRANGE_ARCHIVE_LAYOUT=ON -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$toolchain.cmake" >/dev/null
echo "== Building (the default book is compiled by the new engine under its emulator)"
cmake --build "$build" -j"$(nproc)"
[[ -s "$build/data/iccf10k.srg" ]] || { echo "release: no default book in $build/data" >&2; exit 1; }
echo "== Packing"
(cd "$build" && cpack) | grep 'generated' | sed 's/^CPack: - package: //; s/ generated\.$//'
