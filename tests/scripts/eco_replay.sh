#!/usr/bin/env bash
# Compiles pgn-extract's eco.pgn (about 2000 opening lines) into a book with
# the real engine, checks every record against an independent replay of the
# games (tests/replay/replay.mjs, chess.js), then starts the engine with that
# book and checks that the computer plays its first move from it, and that
# the book holds every move of the collection up to ply 20.
#
# usage: eco_replay.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: eco_replay.sh BUILD_DIR}" && pwd)
engine="$build/sorrelgrange"
here=$(cd "$(dirname "$0")" && pwd)
replay="$here/../replay"
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

source "$here/../replay/node_packages.sh"

eco=/usr/share/pgn-extract/eco.pgn
if [ ! -f "$eco" ]; then
    apt_install pgn-extract
    eco=$(dpkg -L pgn-extract | grep '/eco\.pgn$' | head -n 1)
fi
node_packages "$replay" chess.js

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/compile" "$work/play"

# 1. Compile to ply 20 at the console prompt
(cd "$work/compile" && printf 'makebookpgn\n%s\neco.srg\n20\nexit\n' "$eco" | "$engine" >"$work/compile.log")
grep -q '^Finished!$' "$work/compile.log" || { echo "compile did not finish:"; tail -n 20 "$work/compile.log"; exit 1; }

# 2. Play from it: the book is the default name in the engine's folder
cp "$work/compile/eco.srg" "$work/play/iccf10k.srg"
(cd "$work/play" && printf 'sd 1\non\nexit\n' | "$engine" >"$work/play.log")

# 3. Replay every game and compare
node "$replay/replay.mjs" "$eco" "$work/compile/eco.srg" 20 "$work/compile.log" "$work/play.log"

# 4. Every game of the collection is read to its end or to ply 20: 20,507
#    records (a pinned knight in C57's Leonhardt variation is no exception).
records=$((($(stat -c %s "$work/compile/eco.srg") - 23) / 16))
[ "$records" -eq 20507 ] || { echo "eco.pgn at ply 20 gave $records records, expected 20507"; exit 1; }
