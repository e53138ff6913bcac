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
run 0 $'Sorrelgrange 5.05 QX\n' "" --version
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
