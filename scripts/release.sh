#!/usr/bin/env bash
# release.sh windows|aarch64 [BUILD_DIR]
# Makes a release archive from this checkout on a Debian machine: installs
# the cross compiler and the emulator that compiles the default book (wine,
# qemu-aarch64) when missing, cross-builds in BUILD_DIR (default
# build-windows/ or build-aarch64/) and runs cpack there:
#   windows:  sorrelgrange-<version>-windows-x86_64.zip
#   aarch64:  sorrelgrange-<version>-linux-aarch64.tar.gz and
#             sorrelgrange_<version>_arm64.deb
# The archives' names are printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  windows) toolchain=x86_64-w64-mingw32 ;;
  aarch64) toolchain=aarch64-linux-gnu ;;
  *) echo "usage: release.sh windows|aarch64 [BUILD_DIR]" >&2; exit 2 ;;
esac
build=${2:-$root/build-$1}
bash "$root/scripts/setup.sh" --cross
echo "== Configuring $build ($toolchain)"
# The folder may be the test script's too: everything the release needs is
# set, whatever an earlier run cached there.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSORRELGRANGE_TESTS=OFF -DSORRELGRANGE_SANITIZE=OFF \
  -DSORRELGRANGE_ARCHIVE_LAYOUT=ON -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$toolchain.cmake" >/dev/null
echo "== Building (the default book is compiled by the new engine under its emulator)"
cmake --build "$build" -j"$(nproc)"
[[ -s "$build/data/iccf10k.srg" ]] || { echo "release: no default book in $build/data" >&2; exit 1; }
echo "== Packing"
(cd "$build" && cpack) | grep 'generated' | sed 's/^CPack: - package: //; s/ generated\.$//'
