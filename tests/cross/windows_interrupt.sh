#!/usr/bin/env bash
# Ctrl+C in the console of the Windows build (wine turns a SIGINT into the
# console's Ctrl+C event) while the book compiler waits for more games: the
# process ends, the old book stays as it was and no temporary file is left
# beside it. A book compiled to the end earlier in the same session stays in
# place: only the replace under way is undone.
#
# usage: windows_interrupt.sh BUILD_DIR/emulated   (the launchers of a Windows build)
set -u
emulated=$(cd "${1:?usage: windows_interrupt.sh BUILD_DIR/emulated}" && pwd)
build=$(cd "$emulated/.." && pwd)
run="$build/target-run"
exe="$build/sorrelgrange.exe"
[ -x "$run" ] && [ -f "$exe" ] || { echo "not a Windows build: $build"; exit 1; }
eco=/usr/share/pgn-extract/eco.pgn
[ -f "$eco" ] || { echo "missing $eco (apt-get install pgn-extract)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
cd "$work" || exit 1

# The old book, and the book the first compile of the session writes.
cp "$eco" games.pgn
printf 'makebookpgn games.pgn old.srg 8\nmakebookpgn games.pgn first.srg 12\nexit\n' | "$run" "$exe" >books.log 2>&1
[ "$(grep -c '^Finished!$' books.log)" = 2 ] || { echo "the books were not compiled: $(tail -3 books.log)"; exit 1; }
cp old.srg old.copy
cp first.srg first.copy
printf 'makebookpgn games.pgn first.srg 8\nexit\n' | "$run" "$exe" >/dev/null 2>&1
cmp -s first.srg old.copy || { echo "first.srg was not replaced by the book of 8 plies"; exit 1; }

# The session: first.srg compiled to the end (12 plies again), then old.srg
# from a pipe that stays open, so the compile waits with its temporary file.
mkfifo endless.fifo
printf 'makebookpgn games.pgn first.srg 12\nmakebookpgn\nendless.fifo\nold.srg\n20\n' >commands.txt
# (a background job of this shell would ignore SIGINT: env gives it back)
env --default-signal=INT "$run" "$exe" <commands.txt >interrupted.log 2>&1 &
pid=$!
# (opened for reading and writing, so that nothing here waits on the engine)
exec 3<>endless.fifo
cat games.pgn >&3
for i in $(seq 200); do
    ls | grep -q '^old\.srg\.tmp-' && break
    sleep 0.05
done
ls | grep -q '^old\.srg\.tmp-' || fail "the compile of old.srg never started writing: $(tail -3 interrupted.log)"
kill -s INT "$pid"
# (the engine is not waited for if it goes on: the pipe is closed after a while)
for i in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
    fail "Ctrl+C did not end the engine"
    kill -9 "$pid"
fi
wait "$pid" 2>/dev/null
exec 3>&-
grep -q '^Finished!$' interrupted.log || fail "the compile of first.srg did not finish: $(tail -3 interrupted.log)"
grep -q 'Games parsed' interrupted.log || fail "the compile of old.srg read no game"
cmp -s old.srg old.copy || fail "Ctrl+C: the old book changed"
cmp -s first.srg first.copy || fail "Ctrl+C: the book compiled before it is not the book of 12 plies"
[ "$(ls | grep -c tmp-)" = 0 ] || fail "Ctrl+C: a temporary file was left: $(ls | grep tmp-)"

[ $failed = 0 ] && echo "windows_interrupt: all checks passed"
exit $failed
