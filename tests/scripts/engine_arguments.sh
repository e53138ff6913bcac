#!/usr/bin/env bash
# The engine's command line: a GUI starts it without arguments (the session
# tests do too); "--help" prints a usage text and "--version" the version,
# each on standard output with exit status 0 and before any start-up line;
# anything else is one line on standard error and exit status 2, with
# nothing on standard output and nothing read from standard input.
#
# usage: engine_arguments.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: engine_arguments.sh BUILD_DIR}" && pwd)
engine=$build/sorrelgrange
[ -x "$engine" ] || { echo "missing $engine"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# run <expected status> <expected stdout> <expected stderr> <arguments...>
run() {
    local status_expected=$1 out_expected=$2 err_expected=$3
    shift 3
    local status=0
    # Input that would show if it were read: the console would print its prompt.
    printf 'd\nexit\n' | "$engine" "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
    local what="arguments: $*"
    [ "$status" = "$status_expected" ] || { echo "FAIL ($what): exit status $status, not $status_expected"; failed=1; }
    if ! diff -u <(printf '%s' "$out_expected") "$tmp/out" >"$tmp/diff"; then
        echo "FAIL ($what): standard output"; cat "$tmp/diff"; failed=1
    fi
    if ! diff -u <(printf '%s' "$err_expected") "$tmp/err" >"$tmp/diff"; then
        echo "FAIL ($what): standard error"; cat "$tmp/diff"; failed=1
    fi
}

USAGE='usage: sorrelgrange [--help | --version]

A chess engine. Without arguments it plays at its console prompt (type
"help" there); a chess GUI starts it the same way, as an xboard (CECP)
or a UCI engine. Its settings file sorrelgrange_5_00.ini and its opening book
are read from the working folder, the user'"'"'s settings folder or its
installation'"'"'s data folder.

  --help     this text
  --version  the engine'"'"'s version
'

run 0 "$USAGE" "" --help
# The second line names the processor kernels in use, which depend on the
# machine and the build: its form; never an instruction set this processor
# lacks; and in a native x86-64 build with the kernels, each kernel of a set
# the processor has.
kernels=$("$engine" --version | sed -n 2p)
[[ "$kernels" =~ ^Kernels:\ (none\ \(plain\ code\ on\ every\ path\)|[a-z\ ]+\ \((avx2|popcnt)\)(,\ [a-z\ ]+\ \((avx2|popcnt)\))*)$ ]] ||
    { echo "FAIL (--version): second line \"$kernels\""; failed=1; }
expected_kernels=""
for set in avx2 popcnt; do
    if ! grep -qw "$set" /proc/cpuinfo; then
        [[ "$kernels" == *"($set)"* ]] && { echo "FAIL (--version): $set named without the processor's $set"; failed=1; }
    elif [[ $(uname -m) == x86_64 && -f "$build/CMakeCache.txt" ]] && ! grep -q '^SORRELGRANGE_KERNELS:BOOL=OFF' "$build/CMakeCache.txt"; then
        [[ $set == avx2 ]] && expected_kernels+=", captures (avx2), move selection (avx2)"
        [[ $set == popcnt ]] && expected_kernels+=", pawn shape (popcnt), perft count (popcnt)"
    fi
done
if [[ -n "$expected_kernels" && "$kernels" != "Kernels: ${expected_kernels#, }" ]]; then
    echo "FAIL (--version): \"$kernels\", expected \"Kernels: ${expected_kernels#, }\""; failed=1
fi
run 0 $'Sorrelgrange 5.05 QX\n'"$kernels"$'\n' "" --version
run 2 "" $'sorrelgrange: unexpected argument "-h" (try --help)\n' -h
run 2 "" $'sorrelgrange: unexpected argument "--HELP" (try --help)\n' --HELP
run 2 "" $'sorrelgrange: unexpected argument "xboard" (try --help)\n' xboard
run 2 "" $'sorrelgrange: unexpected argument "" (try --help)\n' ""
run 2 "" $'sorrelgrange: unexpected argument "extra" (try --help)\n' --help extra
run 2 "" $'sorrelgrange: unexpected argument "--help" (try --help)\n' --version --help
run 2 "" $'sorrelgrange: unexpected argument "a" (try --help)\n' a b

# Without arguments the console starts and reads its input.
printf 'exit\n' | "$engine" >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" = 0 ] || { echo "FAIL (no arguments): exit status $status"; failed=1; }
grep -q '^Sorrelgrange> ' "$tmp/out" || { echo "FAIL (no arguments): no prompt"; cat "$tmp/out"; failed=1; }
[ -s "$tmp/err" ] && { echo "FAIL (no arguments): standard error not empty"; cat "$tmp/err"; failed=1; }

[ "$failed" = 0 ] && echo "engine arguments: all cases as expected"
exit "$failed"
