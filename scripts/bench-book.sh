#!/usr/bin/env bash
# Book-compiler benchmark: compiles pgn-extract's eco.pgn, repeated COPIES
# times in one file (default 20, about 40000 short games), to ply 20 with the
# engine's "makebookpgn" and reports games per second, as the engine
# measures the compile and as the wall clock sees the whole run. When
# polyglot is installed (apt-get install polyglot) it compiles the same file
# in the same run with `polyglot make-book -pgn F -bin B -max-ply 20`, and the
# ratio of the two wall-clock figures is printed. Each program runs ROUNDS
# times (default 3), alternating, and its best time counts.
#
# With BIG_GB=n it then compiles n gigabytes of eco.pgn copies from a pipe
# into /dev/null and prints the engine's peak resident size, which must not
# grow with the input.
#
# usage: bench-book.sh [BUILD_DIR] (default build); COPIES=n, ROUNDS=n, BIG_GB=n
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
engine="$build/sorrelgrange"
copies=${COPIES:-20}
rounds=${ROUNDS:-3}
[ -x "$engine" ] || { echo "no engine at $engine (build it first)"; exit 1; }

eco=/usr/share/pgn-extract/eco.pgn
if [ ! -f "$eco" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q pgn-extract >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q pgn-extract >/dev/null; }
fi
polyglot=$(command -v polyglot || { [ -x /usr/games/polyglot ] && echo /usr/games/polyglot; } || true)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < copies; i++)); do cat "$eco"; done >"$work/games.pgn"

now() { date +%s.%N; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
best_engine="" best_compile="" best_polyglot=""
for ((r = 0; r < rounds; r++)); do
    start=$(now)
    (cd "$work" && printf 'makebookpgn\ngames.pgn\nbook.srg\n20\nexit\n' | "$engine" >"$work/compile.log")
    end=$(now)
    summary=$(grep -o 'Successfully parsed [0-9]* games in [0-9.e+-]* seconds' "$work/compile.log") ||
        { echo "compile failed:"; tail -n 20 "$work/compile.log"; exit 1; }
    games=$(echo "$summary" | awk '{print $3}')
    seconds=$(echo "$summary" | awk '{print $6}')
    best_engine=$(smaller "$best_engine" "$(elapsed "$start" "$end")")
    best_compile=$(smaller "$best_compile" "$seconds")
    if [ -n "$polyglot" ]; then
        start=$(now)
        (cd "$work" && "$polyglot" make-book -pgn games.pgn -bin polyglot.bin -max-ply 20 >"$work/polyglot.log" 2>&1)
        end=$(now)
        best_polyglot=$(smaller "$best_polyglot" "$(elapsed "$start" "$end")")
    fi
done

records=$((($(stat -c %s "$work/book.srg") - 23) / 16))
awk -v g="$games" -v s="$best_compile" -v w="$best_engine" -v r="$records" -v n="$rounds" 'BEGIN {
    printf "games: %d  records: %d  best of %d runs: compile %.3f s, wall %.3f s\n", g, r, n, s, w
    printf "engine:   %8.0f games/s (compile)  %8.0f games/s (wall, with start-up and exit)\n",
        (s > 0 ? g / s : 0), g / w
}'
if [ -n "$polyglot" ]; then
    awk -v g="$games" -v w="$best_engine" -v p="$best_polyglot" 'BEGIN {
        printf "polyglot: %8.0f games/s (wall: %.3f s, make-book -max-ply 20)\n", g / p, p
        printf "engine / polyglot, games per second by the wall clock: %.2f\n", p / w
    }'
else
    echo "polyglot: not installed (apt-get install polyglot), no comparison"
fi

if [ -n "${BIG_GB:-}" ]; then
    copies_big=$((BIG_GB * (1 << 30) / $(stat -c %s "$eco")))
    start=$(now)
    peak_kb=$(python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, pass_fds=(7,),
               input=b"makebookpgn\n/dev/fd/7\n/dev/null\n20\nexit\n")
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$engine" 7< <(for ((i = 0; i < copies_big; i++)); do cat "$eco"; done))
    end=$(now)
    awk -v n="$copies_big" -v per="$((games / copies))" -v g="$BIG_GB" -v kb="$peak_kb" -v t="$(elapsed "$start" "$end")" 'BEGIN {
        printf "%d GB from a pipe (%d copies, %d games): %.1f s, peak resident size %.1f MB\n",
            g, n, n * per, t, kb / 1024
    }'
fi
