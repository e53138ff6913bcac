#!/usr/bin/env bash
# make-run-dir.sh ENGINE DIR
# Prepares a folder to run the engine in: the default opening book
# iccf10k.srg, compiled by the engine's own PGN compiler from pgn-extract's
# opening collection (unless a book is already there), and a settings file
# that names it (unless one is already there). ENGINE_RUNNER, when set, is
# the command that runs ENGINE (the emulator of a cross build's target-run).
set -euo pipefail
engine=$(realpath "$1")
runner=()
if [[ -n "${ENGINE_RUNNER:-}" ]]; then runner=("$ENGINE_RUNNER"); fi
dir=$2
here=$(cd "$(dirname "$0")/.." && pwd)
eco=${ECO_PGN:-/usr/share/pgn-extract/eco.pgn}
book_plies=${BOOK_PLIES:-20}

mkdir -p "$dir"
cd "$dir"
if [[ ! -f sorrelgrange_5_00.ini ]]; then
  cp "$here/data/sorrelgrange_5_00.ini" .
fi
if [[ ! -s iccf10k.srg ]]; then
  if [[ ! -f "$eco" ]]; then
    echo "make-run-dir: $eco is missing (apt-get install pgn-extract)" >&2
    exit 1
  fi
  # The compiler runs at the console prompt; a scratch folder keeps this
  # start-up from reading a half-written book.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  (cd "$scratch" && printf 'makebookpgn\n%s\n%s\n%s\nexit\n' "$eco" "$scratch/book.srg" "$book_plies" | "${runner[@]}" "$engine" >compile.log)
  if ! grep -q '^Finished!' "$scratch/compile.log"; then
    echo "make-run-dir: compiling the book failed:" >&2
    cat "$scratch/compile.log" >&2
    exit 1
  fi
  mv "$scratch/book.srg" iccf10k.srg
  echo "Compiled iccf10k.srg from $eco ($(grep -o 'parsed [0-9]* games' "$scratch/compile.log"))"
fi
