#!/usr/bin/env bash
# What "makebookpgn" does to the user's files, through the real engine:
# - the same file as input and output (by its name, a symbolic link, a hard
#   link, another path) is refused and the collection stays as it was;
# - /dev/full as output, and a folder the engine may not write in, report
#   the compile as failed, and so does a folder as input;
# - a compile that fails halfway (a file-size limit) or is killed (its input
#   a FIFO that never ends) leaves the old book byte for byte; one ended by
#   SIGINT, SIGTERM or SIGHUP also leaves no temporary file;
# - /dev/zero as input ends the compile; an output that exists and is not a
#   book (notes, a collection) is refused and stays as it was;
# - a book reached through a symbolic link is replaced where the link points,
#   with its permissions; a FIFO and a pipe as input give the same book as
#   the file; the book the running engine has loaded may be rebuilt;
# - a link to a book not written yet gets the book where it points;
# - an output that cannot be opened (a folder, a missing or read-only folder)
#   is reported with the reason;
# - memory stays bounded on an input of 192 MB from a pipe.
#
# usage: book_files.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: book_files.sh BUILD_DIR}" && pwd)
engine="$build/sorrelgrange"
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# One game of 21 records at ply 20 (C57, Leonhardt variation), and a
# collection of 400 copies of it, 131 KB of book.
cat >games.pgn <<'EOF'
[Event "two knights defence"]
[Variation "Fegatello attack, Leonhardt variation"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Nxd5 6. Nxf7 Kxf7 7. Qf3+
Ke6 8. Nc3 Nb4 9. Qe4 c6 10. a3 Na6 11. d4 Nc7 *

EOF
for i in $(seq 400); do cat games.pgn; done >many.pgn
cp games.pgn games.orig

# compile INPUT OUTPUT: the engine's lines after the ply prompt, up to the
# final result line, into result.txt (time figures blanked).
# The engine must end normally (status 0, after "exit"): a crash or a
# sanitizer report at exit fails the case.
compile() {
    local status=0
    printf 'makebookpgn\n%s\n%s\n20\nexit\n' "$1" "$2" | "${runner[@]}" "$engine" >session.log 2>&1 || status=$?
    [ "$status" = 0 ] || { fail "makebookpgn $1 $2: the engine ended with status $status"; cat session.log; }
    sed -n '/^Extract to ply: /,/^\(Finished!\|Error in compilation!\)$/p' session.log |
        sed -e 's/^Extract to ply: //' -e 's/in [0-9.e+-]* seconds/in T seconds/' -e '/^$/d' >result.txt
}
runner=()
expect() {  # what, expected lines...
    local what=$1
    shift
    if ! printf '%s\n' "$@" | diff -u - result.txt >diff.txt; then
        fail "$what: unexpected output"
        cat diff.txt
    fi
}
refused_same() {  # input, output
    compile "$1" "$2"
    expect "$1 into $2" "$1 and $2 are the same file: nothing written." "Error in compilation!"
    cmp -s games.pgn games.orig || fail "$1 into $2: the collection changed"
    cp games.orig games.pgn
}

# 1. The same file, under four names
ln -s games.pgn link.pgn
ln games.pgn hard.pgn
mkdir sub
refused_same games.pgn games.pgn
refused_same games.pgn link.pgn
refused_same link.pgn games.pgn
refused_same games.pgn hard.pgn
refused_same games.pgn sub/../games.pgn
refused_same games.pgn "$work/games.pgn"
[ -z "$(ls -A sub)" ] && [ "$(ls | grep -c tmp-)" = 0 ] || fail "same file: a file was left behind"

# A folder is no collection: it cannot be opened as one, nothing is written
compile sub folder.srg
expect "a folder as input" "Cannot read sub: Is a directory." "Error in compilation!"
[ ! -e folder.srg ] || fail "a folder as input: a book was written"

# 2. A good compile, for reference: 21 records
compile games.pgn book.srg
expect "games.pgn into book.srg" "Games parsed: 1" "Successfully parsed 1 games in T seconds." \
    "Book IO Version: 3.00" "Finished!"
[ "$(stat -c %s book.srg)" = $((23 + 21 * 16)) ] || fail "book.srg is not 21 records"
cp book.srg one.srg

# 3. /dev/full takes nothing: the compile stops at the first write that
#    fails (when the write buffer is first full), no summary
compile many.pgn /dev/full
games=$(grep -c '^Games parsed: ' result.txt || true)
[ "$games" -lt 400 ] || fail "/dev/full: the compile went on after the failed write"
lines=()
for ((i = 1; i <= games; i++)); do lines+=("Games parsed: $i"); done
expect "many.pgn into /dev/full" "${lines[@]}" \
    "Cannot write /dev/full: No space left on device. The book was not written." "Error in compilation!"

# 4. A folder the engine may not write in (as root, the engine runs as nobody)
mkdir locked
chmod 555 locked
# (from a copy in the work folder, which nobody may reach wherever the build is)
if [ "$(id -u)" = 0 ]; then runner=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
cp "$engine" engine-copy
saved_engine=$engine
engine=$work/engine-copy
compile games.pgn locked/book.srg
engine=$saved_engine
runner=()
expect "games.pgn into a read-only folder" \
    "Cannot write locked/book.srg: Permission denied. The book was not written." "Error in compilation!"
[ -z "$(ls -A locked)" ] || fail "read-only folder: something was written"

# 4b. Outputs that cannot be opened say why; no name compiles nothing, silently
mkdir -p empty
ln -s nowhere/book.srg lost.srg
cases=(
    "empty|Cannot write empty: Is a directory. The book was not written."
    "no/such/book.srg|Cannot write no/such/book.srg: No such file or directory. The book was not written."
    "lost.srg|Cannot write lost.srg: No such file or directory. The book was not written."
    "|"
)
for case in "${cases[@]}"; do
    output=${case%%|*}
    line=${case#*|}
    compile games.pgn "$output"
    if [ -n "$line" ]; then
        expect "games.pgn into '$output'" "$line" "Error in compilation!"
    else
        expect "games.pgn into no name" "Error in compilation!"
    fi
done
[ -z "$(ls -A empty)" ] && [ ! -e no ] && [ ! -e nowhere ] && [ -L lost.srg ] && [ "$(ls | grep -c tmp-)" = 0 ] ||
    fail "outputs that cannot be opened: a file was written or the link replaced"
rm lost.srg

# 5. A compile over the existing book that fails halfway: the file-size limit
#    (64 blocks) is passed after about 2000 records
cp one.srg old.srg
chmod 640 old.srg
(
    ulimit -f 64
    compile many.pgn old.srg
    exit "$failed"
) || failed=1
grep -qx 'Cannot write old.srg: File too large. The book was not written.' result.txt ||
    fail "file-size limit: no write error reported"
tail -n 1 result.txt | grep -qx 'Error in compilation!' || fail "file-size limit: not reported as failed"
cmp -s old.srg one.srg || fail "file-size limit: the old book changed"
[ "$(ls | grep -c tmp-)" = 0 ] || fail "file-size limit: the temporary file was left"

# 6. A compile killed while it waits for more input: the old book stays
mkfifo endless.fifo
printf 'makebookpgn\nendless.fifo\nold.srg\n20\n' >commands.txt
"$engine" <commands.txt >killed.log 2>&1 &
pid=$!
# (opened for reading and writing, so that nothing here waits on the engine)
exec 3<>endless.fifo
timeout 20 cat many.pgn >&3 || true
for i in $(seq 100); do
    ls | grep -q '^old\.srg\.tmp-' && break
    sleep 0.05
done
ls | grep -q '^old\.srg\.tmp-' || fail "killed compile: the compile never started writing"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
exec 3>&-
cmp -s old.srg one.srg || fail "killed compile: the old book changed"
rm -f old.srg.tmp-*

# 6b. A compile interrupted the same way by SIGINT, SIGTERM or SIGHUP (a
#     closed terminal): the old book stays and the temporary file is removed
#     (a background job of this shell would ignore SIGINT: env gives it back)
for signal in INT TERM HUP; do
    env --default-signal=INT "$engine" <commands.txt >killed.log 2>&1 &
    pid=$!
    exec 3<>endless.fifo
    timeout 20 cat many.pgn >&3 || true
    for i in $(seq 100); do
        ls | grep -q '^old\.srg\.tmp-' && break
        sleep 0.05
    done
    ls | grep -q '^old\.srg\.tmp-' || fail "SIG$signal: the compile never started writing"
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" 2>/dev/null || status=$?
    exec 3>&-
    [ "$status" -gt 128 ] || fail "SIG$signal: the engine ended with status $status, not by the signal"
    cmp -s old.srg one.srg || fail "SIG$signal: the old book changed"
    [ "$(ls | grep -c tmp-)" = 0 ] || fail "SIG$signal: the temporary file was left: $(ls | grep tmp-)"
    rm -f old.srg.tmp-*
done

# 6c. Input that is no text ends the compile with a line; the old book stays
compile /dev/zero old.srg
expect "/dev/zero as input" "Cannot read /dev/zero: it is no text (it holds NUL bytes, which PGN has none of). The book was not written." \
    "Error in compilation!"
cmp -s old.srg one.srg || fail "/dev/zero as input: the old book changed"

# 6d. An output that exists and is not a book (the collection's notes, another
#     collection) is refused before a game is read, and stays as it was
printf 'remember: 1. e4\n' >notes.txt
cp notes.txt notes.orig
for output in notes.txt many.pgn; do
    cp "$output" before.copy
    compile games.pgn "$output"
    expect "$output as output" "$output exists and is not a book: it was not replaced. The book was not written." \
        "Error in compilation!"
    cmp -s "$output" before.copy || fail "$output as output: it changed"
done
[ "$(ls | grep -c tmp-)" = 0 ] || fail "non-book output: a temporary file was left"

# 7. The new book replaces the old one where a link points, with its mode
ln -s old.srg current.srg
compile many.pgn current.srg
tail -n 1 result.txt | grep -qx 'Finished!' || fail "through a link: the compile failed"
[ -L current.srg ] || fail "through a link: the link was replaced"
[ "$(stat -c %s old.srg)" = $((23 + 400 * 21 * 16)) ] || fail "through a link: old.srg is not the new book"
[ "$(stat -c %a old.srg)" = 640 ] || fail "through a link: permissions $(stat -c %a old.srg), not 640"

# 7b. A link to a book not written yet (relative to the link's folder, also
#     through a second link in another folder): the book is created where
#     the last link points, and the links stay links
ln -s sub/target.srg dangling.srg
mkdir links
ln -s ../sub/chained.srg links/inner.srg
ln -s links/inner.srg outer.srg
for link in dangling.srg outer.srg; do
    compile games.pgn "$link"
    tail -n 1 result.txt | grep -qx 'Finished!' || fail "dangling link $link: the compile failed"
done
[ -L dangling.srg ] && [ -L outer.srg ] && [ -L links/inner.srg ] || fail "dangling link: a link was replaced"
cmp -s sub/target.srg one.srg || fail "dangling link: sub/target.srg is not the book"
cmp -s sub/chained.srg one.srg || fail "dangling links: sub/chained.srg is not the book"
[ "$(ls sub links | grep -c tmp-)" = 0 ] || fail "dangling link: a temporary file was left"
rm -f sub/target.srg sub/chained.srg

# 8. A FIFO and a pipe as input
mkfifo games.fifo
timeout 20 cat many.pgn >games.fifo &
compile games.fifo fifo.srg
wait || true
cmp -s fifo.srg old.srg || fail "FIFO input: another book"
printf 'makebookpgn\n/dev/fd/5\npipe.srg\n20\nexit\n' | "$engine" 5< <(cat many.pgn) >pipe.log
cmp -s pipe.srg old.srg || fail "pipe input: another book"

# 9. Rebuilding the book the running engine has loaded: it keeps playing
#    from the book it read at start-up (one record for the initial
#    position), the next start reads the new one (400)
mkdir own
cp one.srg own/iccf10k.srg
(cd own && printf 'makebookpgn\n../many.pgn\niccf10k.srg\n20\nsd 1\non\nexit\n' | "$engine" >rebuild.log)
grep -q '^Finished!$' own/rebuild.log || fail "own book: the compile failed"
grep -q 'Choosing move 1 from 1 possible moves in book\.$' own/rebuild.log || fail "own book: not the book read at start-up"
(cd own && printf 'sd 1\non\nexit\n' | "$engine" >restart.log)
grep -q 'Choosing move [0-9]* from 400 possible moves in book\.$' own/restart.log || fail "own book: not rebuilt"

# 10. Memory stays bounded on a large input from a pipe: 96 MB of text
#     between games, a game whose tag holds 96 MB, then one more game. The
#     engine's peak resident size (its 4 MB table and 1 MB read window
#     included) must stay far below the input's size.
big_input() {
    head -c $((96 << 20)) /dev/zero | tr '\0' 'x'
    printf '[Event "'
    head -c $((96 << 20)) /dev/zero | tr '\0' 'y'
    printf '"]\n1. e4 *\n'
    cat games.pgn
}
peak_kb=$(python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, pass_fds=(7,),
               input=b"makebookpgn\n/dev/fd/7\nbig.srg\n20\nexit\n")
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$engine" 7< <(big_input))
[ "$(stat -c %s big.srg)" = $((23 + 22 * 16)) ] || fail "large input: not the 22 records of its two games"
echo "large input: peak $peak_kb KB"; [ "$peak_kb" -lt 65536 ] || fail "large input: peak resident size $peak_kb KB"

[ "$failed" = 0 ] && echo "book files: every case as expected"
exit "$failed"
