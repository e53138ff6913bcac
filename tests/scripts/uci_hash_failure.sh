#!/usr/bin/env bash
# "setoption name Hash" that cannot be allocated (the address space is
# limited with ulimit -v) keeps the old table, says so in an info string and
# plays on; a size that fits replaces the table. Through the real executable.
#
# usage: uci_hash_failure.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: uci_hash_failure.sh BUILD_DIR}" && pwd)
engine=$build/sorrelgrange
if grep -qE '__(asan|tsan|msan)_init' "$engine"; then
    # The sanitizers reserve terabytes of address space at start-up.
    # Status 77: ctest reports the test as skipped (SKIP_RETURN_CODE), and
    # the line before it says why.
    echo "skipped: a sanitizer build reserves more address space at start-up than the limit this test sets"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The input stays open until the bestmove has come: its end would stop the
# search.
mkfifo input
(ulimit -v 1000000 && exec "$engine" <input >output) &
engine_pid=$!
exec 3>input
printf 'uci\nsetoption name Hash value 4000\nsetoption name Hash value 16\nsetoption name Hash value 3000\n' >&3
printf 'position startpos moves e2e4\ngo depth 3\n' >&3
for _ in $(seq 600); do
    grep -q '^bestmove ' output && break
    kill -0 "$engine_pid" 2>/dev/null || break
    sleep 0.1
done
printf 'quit\n' >&3 || true
exec 3>&-
status=0
wait "$engine_pid" || status=$?
out=$(cat output)
[[ $status == 0 ]] || { echo "FAIL: exit status $status"; echo "$out"; exit 1; }
echo "$out" | grep -E '^(info string|bestmove)'
expected='info string Hash: 4000 MB cannot be allocated, the table stays at 4 MB
info string Hash: 3000 MB cannot be allocated, the table stays at 16 MB'
actual=$(grep '^info string' <<<"$out")
if [[ "$actual" != "$expected" ]]; then
    echo "FAIL: expected"
    echo "$expected"
    exit 1
fi
grep -q '^info depth 3 .* pv ' <<<"$out" || { echo "FAIL: no search after the refused sizes"; exit 1; }
grep -q '^bestmove ' <<<"$out" || { echo "FAIL: no bestmove"; exit 1; }
echo "uci_hash_failure: refused sizes kept the table, the engine played on"
