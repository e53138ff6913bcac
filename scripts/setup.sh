#!/usr/bin/env bash
# Installs what building and running the engine needs on a Debian machine,
# with --cross what the Windows and ARM64 cross builds need, and with
# --tests what the tests need (the cross builds' packages included). The
# cross builds are Windows, ARM64 and WebAssembly; with --web what the
# browser page needs (scripts/web.sh).
# Packages already present are left alone; apt-get runs only when something
# is missing.
set -euo pipefail

# libarchive-dev and zlib1g-dev let the book compiler read compressed
# collections (the engine builds without them).
packages=(g++ cmake make python3 pgn-extract libarchive-dev zlib1g-dev)
# The cross builds and what runs their programs here, for the default book
# and the tests: Windows (mingw-w64 with posix threads, its zlib, wine) and
# ARM64 Linux (the aarch64 cross compiler, qemu-user-static); groff renders
# the man page as the Windows archive's MANUAL.txt.
cross_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 g++-aarch64-linux-gnu qemu-user-static groff-base)
# The WebAssembly build: emscripten, whose JavaScript optimizer needs acorn
# (node-acorn); its programs run under Node.js.
cross_packages+=(emscripten node-acorn)
if [[ "${1:-}" == "--cross" ]]; then
  packages+=("${cross_packages[@]}")
fi
# --web: what the page (scripts/web.sh) needs: the WebAssembly build.
if [[ "${1:-}" == "--web" ]]; then
  packages+=(emscripten node-acorn)
fi
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev xboard xvfb xauth fairymax polyglot pychess clang libclang-rt-14-dev)
  # the page's browser tests (web/test/browser.mjs) drive Debian's Chromium
  packages+=(chromium)
  # the Debian packages' checks (tests/scripts/install_deb.sh)
  packages+=(lintian dpkg-dev groff-base)
  # the compressed-collection tests pack their fixtures with these
  packages+=(zstd bzip2 xz-utils zip)
  # the judge of the mates the engine announces (tests/scripts/announced_mates.sh)
  packages+=(stockfish)
  packages+=("${cross_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm may come from elsewhere than Debian's packages (a bundled
# npm conflicts with Debian's): only a missing command asks for them.
if [[ "${1:-}" == "--tests" || "${1:-}" == "--cross" || "${1:-}" == "--web" ]]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
# The UCI client test's npm packages (node-uci, chess.js), into its own
# folder from its lock file.
if [[ "${1:-}" == "--tests" ]]; then
  client="$(cd "$(dirname "$0")/.." && pwd)/tests/uci_client"
  if [[ ! -f "$client/node_modules/node-uci/package.json" || ! -f "$client/node_modules/chess.js/package.json" ]]; then
    (cd "$client" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
fi
