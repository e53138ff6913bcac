#!/usr/bin/env bash
# Speed benchmark of the search and the move generator, measured side by
# side in one run:
#   - sorrelgrange-bench 6 (time and nodes per second),
#   - sorrelgrange-perft of the initial position at depth 6 and of Kiwipete
#     at depth 5,
# for this tree (a Release build in build-speed/) and for baseline commits
# (default e10e14f, the last commit before the first speed work, and
# caf1155, the last before the second) built from `git archive` in a
# temporary folder, and Debian's Stockfish ("go perft")
# on the same positions when /usr/games/stockfish is installed
# (apt-get install stockfish). Each figure is the best of REPEAT runs
# (default 1); the engines run in turn, so a machine that slows down
# mid-run slows both. Stockfish's time is its whole run less its start-up
# (an empty run, measured the same way).
#
# usage: bench-speed.sh [BASELINE_REV ... | --no-baseline]
#        REPEAT=n  runs per figure;  CALLGRIND=1 adds instruction counts of
#        sorrelgrange-bench 4 under valgrind (steady on a shared machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -eq 0 ]]; then set -- e10e14f caf1155; fi
[[ "$1" == "--no-baseline" ]] && set --
baseline_revs=("$@")
# The speed-up each default baseline is to be beaten by, bench 6.
declare -A goal=([e10e14f]=3.5 [caf1155]=1.5)
repeat=${REPEAT:-1}
jobs=${JOBS:-2}
stockfish=/usr/games/stockfish
start_fen='rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
kiwipete='r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_release() {  # source-dir build-dir
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DSORRELGRANGE_TESTS=OFF \
        -DSORRELGRANGE_ECO_PGN=/nonexistent >/dev/null
    cmake --build "$2" -j"$jobs" --target sorrelgrange-bench sorrelgrange-perft >/dev/null
}

echo "Building this tree (Release) ..."
build_release "$root" "$root/build-speed"
declare -A dir=([current]=$root/build-speed)
runs=(current)
for rev in "${baseline_revs[@]}"; do
    echo "Building $rev (Release) in a temporary folder ..."
    mkdir -p "$work/src-$rev"
    git -C "$root" archive "$rev" | tar -x -C "$work/src-$rev"
    build_release "$work/src-$rev" "$work/build-$rev"
    dir[$rev]=$work/build-$rev
    runs+=("$rev")
done

now() { date +%s.%N; }
# Wall seconds of one command, its output kept in $work/out.
timed() {
    local t0 t1
    t0=$(now)
    "$@" >"$work/out" 2>&1
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else printf "-" }'; }

sf_run() {  # fen depth
    printf 'position fen %s\ngo perft %s\nquit\n' "$1" "$2" | "$stockfish"
}
sf_empty() { printf 'quit\n' | "$stockfish"; }

declare -A t
check_nodes() {  # label expected
    local n
    n=$(sed -n 's/^Nodes\( searched\)\?: \([0-9]*\).*/\2/p' "$work/out" | tail -n 1)
    if [[ "$n" != "$2" ]]; then
        echo "$1: $n nodes, expected $2" >&2
        exit 1
    fi
}

for ((r = 0; r < repeat; r++)); do
    for who in "${runs[@]}"; do
        d=${dir[$who]}
        t[$who.bench]=$(best "$(timed "$d/sorrelgrange-bench" 6)" "${t[$who.bench]:-}")
        check_nodes "$who bench 6" 7358185
        t[$who.perft6]=$(best "$(timed "$d/sorrelgrange-perft" "$start_fen" 6)" "${t[$who.perft6]:-}")
        check_nodes "$who perft initial 6" 119060324
        t[$who.kiwi5]=$(best "$(timed "$d/sorrelgrange-perft" "$kiwipete" 5)" "${t[$who.kiwi5]:-}")
        check_nodes "$who perft Kiwipete 5" 193690690
    done
    if [[ -x "$stockfish" ]]; then
        t[sf.empty]=$(best "$(timed sf_empty)" "${t[sf.empty]:-}")
        t[sf.perft6]=$(best "$(timed sf_run "$start_fen" 6)" "${t[sf.perft6]:-}")
        check_nodes "stockfish perft initial 6" 119060324
        t[sf.kiwi5]=$(best "$(timed sf_run "$kiwipete" 5)" "${t[sf.kiwi5]:-}")
        check_nodes "stockfish perft Kiwipete 5" 193690690
    fi
done

nps() { awk -v s="$1" 'BEGIN { printf "%.2f M", 7358185 / s / 1e6 }'; }
# One row: a label, then this tree's figure and each baseline's, each
# baseline's followed by its time over this tree's.
row() {  # label key [format-function]
    local line
    line=$(printf '%-24s %10s' "$1" "$(${3:-echo} "${t[current.$2]}")")
    for rev in "${baseline_revs[@]}"; do
        line+=$(printf ' %10s' "$(${3:-echo} "${t[$rev.$2]}")")
        [[ -z "${3:-}" ]] && line+=$(printf ' %6s' "x$(ratio "${t[$rev.$2]}" "${t[current.$2]}")") || line+=$(printf ' %6s' "")
    done
    echo "$line"
}
echo
echo "Best of $repeat run(s), wall seconds (bench: 7,358,185 nodes; perft: 119,060,324 and 193,690,690 leaves)"
header=$(printf '%-24s %10s' "" "this tree")
for rev in "${baseline_revs[@]}"; do header+=$(printf ' %10s %6s' "$rev" ""); done
echo "$header"
row "bench 6 (s)" bench
row "bench 6 nodes/s" bench nps
row "perft initial 6 (s)" perft6
row "perft Kiwipete 5 (s)" kiwi5
for rev in "${baseline_revs[@]}"; do
    echo "bench 6 speed-up against $rev: $(ratio "${t[$rev.bench]}" "${t[current.bench]}")${goal[$rev]:+ (goal: ${goal[$rev]})}"
done
if [[ -x "$stockfish" ]]; then
    sf6=$(awk -v a="${t[sf.perft6]}" -v b="${t[sf.empty]}" 'BEGIN { printf "%.3f", a - b }')
    sfk=$(awk -v a="${t[sf.kiwi5]}" -v b="${t[sf.empty]}" 'BEGIN { printf "%.3f", a - b }')
    echo
    echo "Stockfish (start-up of ${t[sf.empty]} s taken off)"
    echo "perft initial 6:  stockfish $sf6 s   this tree / stockfish: $(ratio "${t[current.perft6]}" "$sf6") (goal: 1.5 or less)"
    echo "perft Kiwipete 5: stockfish $sfk s   this tree / stockfish: $(ratio "${t[current.kiwi5]}" "$sfk") (goal: 1.5 or less)"
else
    echo
    echo "$stockfish not installed: no Stockfish figures (apt-get install stockfish)"
fi

if [[ "${CALLGRIND:-0}" == 1 ]] && command -v valgrind >/dev/null; then
    echo
    echo "Instructions of sorrelgrange-bench 4 (callgrind)"
    for who in "${runs[@]}"; do
        valgrind --tool=callgrind --callgrind-out-file="$work/cg.$who" "${dir[$who]}/sorrelgrange-bench" 4 >/dev/null 2>"$work/cg.log"
        ir=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$work/cg.$who")
        t[$who.ir]=$ir
        printf '%-10s %16s\n' "$who" "$ir"
    done
    for rev in "${baseline_revs[@]}"; do
        echo "ratio $rev / this tree: $(ratio "${t[$rev.ir]}" "${t[current.ir]}")"
    done
fi
