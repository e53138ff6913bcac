#!/usr/bin/env bash
# Book-compiler benchmark: compiles pgn-extract's eco.pgn, repeated COPIES
# times in one file (default 20, about 40000 short games), to ply 20 with the
# engine's "makebookpgn" and reports games per second, as the engine
# measures the compile and as the wall clock sees the whole run, for:
#   srg       the engine's own book from the plain file,
#   bin       a polyglot book (output book.bin) from the plain file,
#   srg zst   the engine's own book from the file compressed with zstd
#             (when zstd is installed), with the ratio of its speed to the
#             plain file's.
# When polyglot is installed (apt-get install polyglot) it compiles the same
# file in the same run with `polyglot make-book -pgn F -bin B -max-ply 21`
# (21 half-moves, as the engine's ply 20 takes), the ratios of the engine's
# wall-clock figures to polyglot's are printed, and the two .bin books are
# compared. Each program runs ROUNDS times (default 3), alternating, and its
# best time counts.
#
# Then the online-database dialect (tests/pgn_dialects/online.pgn: a clock
# comment after every move, evaluations, "12... Nf6" after each comment),
# repeated DIALECT_COPIES times (default 1000, 63000 games, 111 MB), and
# the plain form of the same games: the engine's games per second on each
# (srg, to ply 20) beside make-book's on the online file, with the two
# goals: the engine at least 4 times make-book's speed on the online file,
# and within 1.5 times its own speed on the plain form.
#
# With BIG_GB=n it then compiles n gigabytes of eco.pgn copies from a pipe
# into /dev/null and prints the engine's peak resident size, which must not
# grow with the input.
#
# usage: bench-book.sh [BUILD_DIR] (default build); COPIES=n, ROUNDS=n, DIALECT_COPIES=n, BIG_GB=n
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
zst=""
if command -v zstd >/dev/null; then
    zstd -q -c "$work/games.pgn" >"$work/games.pgn.zst"
    zst=games.pgn.zst
fi

now() { date +%s.%N; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
declare -A best_wall best_compile
games=0
# run NAME INPUT OUTPUT: one compile by the engine, its best times kept
run() {
    local start end summary seconds
    start=$(now)
    (cd "$work" && printf 'makebookpgn\n%s\n%s\n20\nexit\n' "$2" "$3" | "$engine" >"$work/compile.log")
    end=$(now)
    summary=$(grep -o 'Successfully parsed [0-9]* games in [0-9.e+-]* seconds' "$work/compile.log") ||
        { echo "compile of $2 into $3 failed:"; tail -n 20 "$work/compile.log"; exit 1; }
    games=$(echo "$summary" | awk '{print $3}')
    seconds=$(echo "$summary" | awk '{print $6}')
    best_wall[$1]=$(smaller "${best_wall[$1]:-}" "$(elapsed "$start" "$end")")
    best_compile[$1]=$(smaller "${best_compile[$1]:-}" "$seconds")
}
best_polyglot=""
for ((r = 0; r < rounds; r++)); do
    run srg games.pgn book.srg
    run bin games.pgn book.bin
    [ -z "$zst" ] || run "srg zst" "$zst" zst.srg
    if [ -n "$polyglot" ]; then
        start=$(now)
        (cd "$work" && "$polyglot" make-book -pgn games.pgn -bin polyglot.bin -max-ply 21 >"$work/polyglot.log" 2>&1)
        end=$(now)
        best_polyglot=$(smaller "$best_polyglot" "$(elapsed "$start" "$end")")
    fi
done

records=$((($(stat -c %s "$work/book.srg") - 23) / 16))
entries=$(($(stat -c %s "$work/book.bin") / 16))
echo "games: $games  srg records: $records  bin entries: $entries  best of $rounds runs"
kinds=(srg bin)
[ -z "$zst" ] || kinds+=("srg zst")
for kind in "${kinds[@]}"; do
    awk -v k="$kind" -v g="$games" -v s="${best_compile[$kind]}" -v w="${best_wall[$kind]}" 'BEGIN {
        printf "engine %-8s %8.0f games/s (compile %.3f s)  %8.0f games/s (wall %.3f s, with start-up and exit)\n",
            k ":", (s > 0 ? g / s : 0), s, g / w, w
    }'
done
if [ -n "$zst" ]; then
    cmp -s "$work/zst.srg" "$work/book.srg" || echo "the .zst input gave another book!"
    awk -v p="${best_compile[srg]}" -v z="${best_compile[srg zst]}" -v pw="${best_wall[srg]}" -v zw="${best_wall[srg zst]}" 'BEGIN {
        printf ".pgn.zst / plain, games per second: %.2f (compile), %.2f (wall)\n", (z > 0 ? p / z : 0), pw / zw
    }'
else
    echo "zstd: not installed (apt-get install zstd), no compressed input"
fi
if [ -n "$polyglot" ]; then
    awk -v g="$games" -v p="$best_polyglot" -v s="${best_wall[srg]}" -v b="${best_wall[bin]}" 'BEGIN {
        printf "polyglot:       %8.0f games/s (wall %.3f s, make-book -max-ply 21)\n", g / p, p
        printf "engine / polyglot, games per second by the wall clock: srg %.2f, bin %.2f\n", p / s, p / b
    }'
    if cmp -s "$work/book.bin" "$work/polyglot.bin"; then
        echo "the engine's .bin book and polyglot's are the same file"
    else
        echo "the engine's .bin book differs from polyglot's!"
    fi
else
    echo "polyglot: not installed (apt-get install polyglot), no comparison"
fi

# ---- The online-database dialect beside its plain form
dialects="$root/tests/pgn_dialects"
dialect_copies=${DIALECT_COPIES:-1000}
for ((i = 0; i < dialect_copies; i++)); do cat "$dialects/online.pgn"; done >"$work/online.pgn"
for ((i = 0; i < dialect_copies; i++)); do cat "$dialects/plain.pgn"; done >"$work/plain.pgn"
best_online_polyglot=""
for ((r = 0; r < rounds; r++)); do
    run online online.pgn online.srg
    run "online plain" plain.pgn plain.srg
    if [ -n "$polyglot" ]; then
        start=$(now)
        (cd "$work" && "$polyglot" make-book -pgn online.pgn -bin online_polyglot.bin -max-ply 21 >"$work/polyglot.log" 2>&1)
        end=$(now)
        best_online_polyglot=$(smaller "$best_online_polyglot" "$(elapsed "$start" "$end")")
    fi
done
dialect_games=$games
cmp -s "$work/online.srg" "$work/plain.srg" || echo "the online dialect gave another book than its plain form!"
echo "online dialect: $dialect_games games, $(($(stat -c %s "$work/online.pgn") >> 20)) MB; plain form $(($(stat -c %s "$work/plain.pgn") >> 20)) MB"
for kind in online "online plain"; do
    awk -v k="$kind" -v g="$dialect_games" -v s="${best_compile[$kind]}" -v w="${best_wall[$kind]}" 'BEGIN {
        printf "engine %-13s %8.0f games/s (compile %.3f s)  %8.0f games/s (wall %.3f s)\n", k ":", (s > 0 ? g / s : 0), s, g / w, w
    }'
done
awk -v o="${best_wall[online]}" -v p="${best_wall[online plain]}" 'BEGIN {
    printf "online / plain form, time by the wall clock: %.2f (goal: at most 1.50) %s\n", o / p, (o / p <= 1.5 ? "ok" : "MISSED")
}'
if [ -n "$polyglot" ]; then
    awk -v g="$dialect_games" -v p="$best_online_polyglot" -v o="${best_wall[online]}" -v c="${best_compile[online]}" 'BEGIN {
        printf "polyglot online:      %8.0f games/s (wall %.3f s, make-book -max-ply 21)\n", g / p, p
        printf "engine / polyglot on the online file, games per second by the wall clock: %.2f (goal: at least 4) %s\n",
            p / o, (p / o >= 4 ? "ok" : "MISSED")
        printf "  (by the engine'"'"'s own compile time, without its start-up and exit: %.2f)\n", p / c
    }'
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
