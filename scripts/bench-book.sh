#!/usr/bin/env bash
# Book-compiler benchmark: compiles pgn-extract's eco.pgn, repeated COPIES
# times in one file (default 20, about 40000 short games), to ply 20 with the
# engine's "makebookpgn" and reports games per second, as the engine
# measures the compile and as the wall clock sees the whole run.
#
# usage: bench-book.sh [BUILD_DIR] (default build); COPIES=n to change the size
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
engine="$build/sorrelgrange"
copies=${COPIES:-20}
[ -x "$engine" ] || { echo "no engine at $engine (build it first)"; exit 1; }

eco=/usr/share/pgn-extract/eco.pgn
if [ ! -f "$eco" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q pgn-extract >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q pgn-extract >/dev/null; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < copies; i++)); do cat "$eco"; done >"$work/games.pgn"

start=$(date +%s.%N)
(cd "$work" && printf 'makebookpgn\ngames.pgn\nbook.srg\n20\nexit\n' | "$engine" >"$work/compile.log")
end=$(date +%s.%N)

summary=$(grep -o 'Successfully parsed [0-9]* games in [0-9.e+-]* seconds' "$work/compile.log") ||
    { echo "compile failed:"; tail -n 20 "$work/compile.log"; exit 1; }
games=$(echo "$summary" | awk '{print $3}')
seconds=$(echo "$summary" | awk '{print $6}')
records=$((($(stat -c %s "$work/book.srg") - 23) / 16))
awk -v g="$games" -v s="$seconds" -v w0="$start" -v w1="$end" -v r="$records" 'BEGIN {
    printf "games: %d  records: %d  compile: %.3f s  wall: %.3f s\n", g, r, s, w1 - w0
    printf "games per second: %.0f (compile)  %.0f (wall, with start-up and exit)\n",
        (s > 0 ? g / s : 0), g / (w1 - w0)
}'
