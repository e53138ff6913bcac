#!/usr/bin/env bash
# The tools refuse bad arguments: a FEN that cannot be read or played, a
# missing or bad depth, and extra words each give a line on what is wrong
# (where there is one), the usage line on standard error, nothing on standard
# output, and exit status 2. Good arguments still print their listing.
#
# usage: tool_arguments.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: tool_arguments.sh BUILD_DIR}" && pwd)
perft=$build/sorrelgrange-perft
bench=$build/sorrelgrange-bench
book=$build/sorrelgrange-book
[ -x "$perft" ] && [ -x "$bench" ] && [ -x "$book" ] || { echo "missing tools in $build"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

KINGS="4k3/8/8/8/8/8/8/4K3 w - - 0 1"
PERFT_USAGE='usage: sorrelgrange-perft "<FEN>" <depth 0..126> [--bench]'
BENCH_USAGE='usage: sorrelgrange-bench [depth 1..64]'
BOOK_USAGE='usage: sorrelgrange-book probe BOOK "<FEN>" | stats BOOK'

# refused <expected stderr> <tool> <arguments...>
refused() {
    local expected=$1
    shift
    local status=0
    "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
    local what="${*:2}"
    [ "$status" = 2 ] || { echo "FAIL ($what): exit status $status, not 2"; failed=1; }
    [ -s "$tmp/out" ] && { echo "FAIL ($what): standard output not empty:"; cat "$tmp/out"; failed=1; }
    if ! diff -u <(printf '%s\n' "$expected") "$tmp/err" >"$tmp/diff"; then
        echo "FAIL ($what): standard error"
        cat "$tmp/diff"
        failed=1
    fi
}

refused "sorrelgrange-perft: the FEN needs 4 to 6 fields: \"garbage\"
$PERFT_USAGE" "$perft" garbage 3
refused "sorrelgrange-perft: cannot read the FEN: \"4k3/8/8/8/8/8/4K3 w - - 0 1\"
$PERFT_USAGE" "$perft" "4k3/8/8/8/8/8/4K3 w - - 0 1" 3
refused "sorrelgrange-perft: cannot read the FEN: \"4k3/8/8/8/8/8/8/4K3 w - z9 0 1\"
$PERFT_USAGE" "$perft" "4k3/8/8/8/8/8/8/4K3 w - z9 0 1" 3
refused "sorrelgrange-perft: the side to move must be w or b: \"4k3/8/8/8/8/8/8/4K3 x - - 0 1\"
$PERFT_USAGE" "$perft" "4k3/8/8/8/8/8/8/4K3 x - - 0 1" 3
refused "sorrelgrange-perft: the FEN is no playable position: \"8/8/8/8/8/8/8/4K3 w - - 0 1\"
$PERFT_USAGE" "$perft" "8/8/8/8/8/8/8/4K3 w - - 0 1" 3
refused "sorrelgrange-perft: the FEN is no playable position: \"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1\"
$PERFT_USAGE" "$perft" "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1" 1
refused "$PERFT_USAGE" "$perft"
refused "$PERFT_USAGE" "$perft" "$KINGS"
for depth in x 3x -1 127 ""; do
    refused "sorrelgrange-perft: bad depth: \"$depth\"
$PERFT_USAGE" "$perft" "$KINGS" "$depth"
done
refused "sorrelgrange-perft: unexpected argument: \"extra\"
$PERFT_USAGE" "$perft" "$KINGS" 2 extra
refused "sorrelgrange-perft: unexpected argument: \"--bench\"
$PERFT_USAGE" "$perft" "$KINGS" 2 --bench --bench
for args in "x" "0" "65" "3x" "-1" "5 extra" "5 5"; do
    # shellcheck disable=SC2086
    refused "$BENCH_USAGE" "$bench" $args
done
refused "$BENCH_USAGE" "$bench" ""

# The book tool: a command and its words, a FEN as perft reads it; a book
# that cannot be read is no usage error (status 1, its line).
printf '[Book IO Version: 3.00]' >"$tmp/empty.srg"
refused "$BOOK_USAGE" "$book"
refused "$BOOK_USAGE" "$book" probe
refused "$BOOK_USAGE" "$book" probe "$tmp/empty.srg"
refused "$BOOK_USAGE" "$book" stats
refused "sorrelgrange-book: unknown command: \"dump\"
$BOOK_USAGE" "$book" dump "$tmp/empty.srg"
refused "sorrelgrange-book: unexpected argument: \"extra\"
$BOOK_USAGE" "$book" probe "$tmp/empty.srg" "$KINGS" extra
refused "sorrelgrange-book: unexpected argument: \"extra\"
$BOOK_USAGE" "$book" stats "$tmp/empty.srg" extra
refused "sorrelgrange-book: the FEN needs 4 to 6 fields: \"garbage\"
$BOOK_USAGE" "$book" probe "$tmp/empty.srg" garbage
refused "sorrelgrange-book: the FEN is no playable position: \"8/8/8/8/8/8/8/4K3 w - - 0 1\"
$BOOK_USAGE" "$book" probe "$tmp/empty.srg" "8/8/8/8/8/8/8/4K3 w - - 0 1"
# A book that cannot be read: the line says why (status 1). A FIFO and
# /dev/zero are no such things to a Windows program under wine.
mkdir -p "$tmp/folder.bin"
mkfifo "$tmp/fifo.bin"
cases=("missing.bin:does not exist" "folder.bin:is a folder")
[ "$(head -c 2 "$book")" = "#!" ] && grep -q '\.exe"' "$book" ||
    cases+=("fifo.bin:is a FIFO, not a book file" "/dev/zero:is a device, not a book file")
for case in "${cases[@]}"; do
    file=${case%%:*}
    [ "${file#/}" = "$file" ] && file=$tmp/$file
    status=0
    "$book" stats "$file" >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" = 1 ] && [ ! -s "$tmp/out" ] && [ "$(cat "$tmp/err")" = "sorrelgrange-book: $file: ${case#*:}" ] ||
        { echo "FAIL: book stats of $file: status $status"; cat "$tmp/err"; failed=1; }
done

# Good arguments print as before.
out=$("$perft" "$KINGS" 1 2>&1) || { echo "FAIL: perft with good arguments: status $?"; failed=1; }
expected='e1f1: 1
e1d1: 1
e1e2: 1
e1f2: 1
e1d2: 1

Nodes searched: 5'
[ "$out" = "$expected" ] || { echo "FAIL: perft with good arguments printed:"; echo "$out"; failed=1; }
out=$("$perft" "$KINGS" 0 --bench 2>&1) || { echo "FAIL: perft --bench: status $?"; failed=1; }
grep -qx 'Nodes searched: 1' <<<"$out" && grep -q '^Time: [0-9]* ms  NPS: ' <<<"$out" ||
    { echo "FAIL: perft --bench printed:"; echo "$out"; failed=1; }
out=$("$bench" 1 2>&1) || { echo "FAIL: bench 1: status $?"; failed=1; }
[ "$(grep -cE "^ ?[0-9]+  " <<<"$out")" = 10 ] && grep -q '^Nodes: [0-9]*  Time: ' <<<"$out" ||
    { echo "FAIL: bench 1 printed:"; echo "$out"; failed=1; }

out=$("$book" stats "$tmp/empty.srg" 2>&1) || { echo "FAIL: book stats: status $?"; failed=1; }
[ "$out" = "$tmp/empty.srg: .srg book
entries: 0
positions: 0" ] || { echo "FAIL: book stats printed:"; echo "$out"; failed=1; }
out=$("$book" probe "$tmp/empty.srg" "$KINGS" 2>&1) || { echo "FAIL: book probe: status $?"; failed=1; }
[ "$out" = "$tmp/empty.srg: .srg book, no moves for this position" ] ||
    { echo "FAIL: book probe printed:"; echo "$out"; failed=1; }

[ "$failed" = 0 ] && echo "tool arguments: every case as expected"
exit "$failed"
