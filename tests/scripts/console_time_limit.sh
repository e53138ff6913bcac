#!/usr/bin/env bash
# The console's "st" and "sd" words: after the book, "st 1" then "on" gets a
# move from the deadline abort (no final statistics), and "sd 3" then "on"
# one after exactly three finished iterations. The run folder holds the
# default book, as the README's run command prepares it.
set -euo pipefail
build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
bash "$repo/scripts/make-run-dir.sh" "$build/sorrelgrange" "$build/data" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/data/iccf10k.srg" "$build/data/sorrelgrange_5_00.ini" "$work"
# A middlegame at move 12: past the book's reach (game ply above 20).
echo 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 12' >"$work/middle.fen"
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/out"; exit 1; }

cd "$work"
start=$(date +%s)
printf 'load\nmiddle.fen\nst 1\non\noff\nexit\n' | "$build/sorrelgrange" >out
elapsed=$(($(date +%s) - start))
grep -q '^Opening book iccf10k.srg loaded!$' out || fail "book not loaded"
grep -q "^Computer's move: [a-h][1-8][a-h][1-8]$" out || fail "no computer's move after st 1"
grep -q '^Bfact:' out && fail "the search ran to its depth limit instead of the deadline"
grep -q '^ply  time    nodes   qnodes    total    score  pv$' out || fail "no report header"
# The deadline is one second; the clock is read only now and then, so allow
# a generous margin: a missing deadline would take hours.
((elapsed < 30)) || fail "st 1 took ${elapsed}s"

printf 'load\nmiddle.fen\nsd 3\non\noff\nexit\n' | "$build/sorrelgrange" >out
lines=$(grep -cE '^ [1-9]  ' out || true)
[[ $lines == 3 ]] || fail "sd 3 printed $lines iteration lines"
grep -q '^Bfact: ' out || fail "no statistics after sd 3"
grep -q "^Computer's move: " out || fail "no computer's move after sd 3"

# In the initial position the book answers without a search.
printf 'on\noff\nexit\n' | "$build/sorrelgrange" >out
grep -qE 'Choosing move [0-9]+ from 2014 possible moves in book\.$' out || fail "no book move"
grep -q '^ply  time' out && fail "searched although the book had a move"
grep -q "^Computer's move: " out || fail "no computer's move from the book"
echo "ok (st 1 answered in ${elapsed}s)"
