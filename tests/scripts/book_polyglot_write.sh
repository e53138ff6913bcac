#!/usr/bin/env bash
# Polyglot books written by "makebookpgn" (an output name ending in .bin),
# against Debian's `polyglot make-book`, run here on the same collections:
# - the fixture collection (results of every kind, a Result tag missing,
#   transpositions, castles on both wings, en passant, promotions, a
#   repetition, moves of the losing side, equal weights met in an order
#   that is not the moves' order), pgn-extract's eco.pgn, eco.pgn 20 times
#   (where 1. e4 passes 16384 games and its position's counts are halved)
#   and a generated collection of halvings: at two ply limits each, the
#   engine's book and make-book's are compared entry by entry (key, move,
#   weight, learn) and must be the same file. The engine's ply limit N
#   takes the moves at plies 0 to N, as for .srg books: make-book's
#   -max-ply N+1.
# - the console's lines for a .bin compile;
# - what the compile does to the user's files, as for .srg books: the
#   collection as output under another name refused, a folder or /dev/full
#   as output reported, a file-size limit and a collection that makes no
#   entry keep the old book, the permissions of a replaced book kept, no
#   temporary file left.
#
# usage: book_polyglot_write.sh BUILD_DIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: book_polyglot_write.sh BUILD_DIR}" && pwd)
engine="$build/sorrelgrange"
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
[ -x "$polyglot" ] || { echo "polyglot is missing (scripts/setup.sh --tests installs it)"; exit 1; }
eco=/usr/share/pgn-extract/eco.pgn
[ -f "$eco" ] || eco=$(dpkg -L pgn-extract | grep '/eco\.pgn$' | head -n 1)
fixture="$here/../sessions/book/makebookpgn_polyglot.files/games.pgn"

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# compile INPUT OUTPUT PLY: the engine's lines after the ply prompt, up to
# the verdict, into result.txt (time figures blanked)
compile() {
    local status=0
    printf 'makebookpgn\n%s\n%s\n%s\nexit\n' "$1" "$2" "$3" | "$engine" >session.log 2>&1 || status=$?
    [ "$status" = 0 ] || { fail "makebookpgn $1 $2: the engine ended with status $status"; cat session.log; }
    sed -n '/^Extract to ply: /,/^\(Finished!\|Error in compilation!\)$/p' session.log |
        sed -e 's/^Extract to ply: //' -e 's/in [0-9.e+-]* seconds/in T seconds/' -e '/^$/d' >result.txt
}
expect() {  # what, expected lines...
    local what=$1
    shift
    if ! printf '%s\n' "$@" | diff -u - result.txt >diff.txt; then
        fail "$what: unexpected output"
        cat diff.txt
    fi
}

# same_entries ENGINE_BOOK POLYGLOT_BOOK WHAT: entry by entry
same_entries() {
    python3 - "$1" "$2" "$3" <<'EOF' || failed=1
import struct, sys
def entries(name):
    data = open(name, "rb").read()
    if len(data) % 16:
        sys.exit("%s: %s is %d bytes, not whole entries" % (sys.argv[3], name, len(data)))
    return [struct.unpack(">QHHI", data[i:i + 16]) for i in range(0, len(data), 16)]
def text(e):
    square = lambda s: "abcdefgh"[s & 7] + str((s >> 3) + 1)
    key, move, weight, learn = e
    return "%016x %s%s%s weight %d learn %d" % (key, square(move >> 6 & 63), square(move & 63),
                                                 " nbrq"[move >> 12 & 7].strip(), weight, learn)
ours, theirs = entries(sys.argv[1]), entries(sys.argv[2])
if not theirs:
    sys.exit("%s: polyglot wrote no entry" % sys.argv[3])
shown = 0
for i in range(max(len(ours), len(theirs))):
    a = ours[i] if i < len(ours) else None
    b = theirs[i] if i < len(theirs) else None
    if a != b:
        if shown == 0:
            print("FAIL: %s: %d entries, polyglot %d; first differences:" % (sys.argv[3], len(ours), len(theirs)))
        print("  entry %d: engine %s, polyglot %s" % (i, text(a) if a else "none", text(b) if b else "none"))
        shown += 1
        if shown == 10:
            break
if shown:
    sys.exit(1)
if open(sys.argv[1], "rb").read() != open(sys.argv[2], "rb").read():
    sys.exit("FAIL: %s: the files differ" % sys.argv[3])
EOF
}

# 1. The engine's books are make-book's
cp "$fixture" fixture.pgn
cp "$eco" eco.pgn
for i in $(seq 20); do cat "$eco"; done >eco20.pgn
python3 - <<'EOF'
# Halvings: 1. e4 passes 16384 games twice (won, lost and drawn games mixed)
# while the other first moves have a few games each, some of which a
# halving drops below three; Black's replies pass it once.
def game(result, moves):
    return '[Event "halving"]\n[Result "%s"]\n\n%s %s\n\n' % (result, moves, result)
games = [game("1/2-1/2", "1. d4 d5")] * 5 + [game("1-0", "1. c4 e5")] * 4 + [game("0-1", "1. b3 e5")] * 3
results = ["1-0", "0-1", "1/2-1/2", "1-0", "*"]
games += [game(results[i % 5], "1. e4 e5 2. Nf3" if i % 3 else "1. e4 c5 2. Nf3") for i in range(33000)]
games += [game("1/2-1/2", "1. d4 Nf6")] * 2 + [game("1-0", "1. c4 c5")] * 2
open("halving.pgn", "w").write("".join(games))
EOF
for case in fixture.pgn:3 fixture.pgn:20 eco.pgn:4 eco.pgn:20 eco20.pgn:20 halving.pgn:0 halving.pgn:3; do
    pgn=${case%%:*}
    ply=${case#*:}
    compile "$pgn" engine.bin "$ply"
    tail -n 1 result.txt | grep -qx 'Finished!' || { fail "$pgn to ply $ply: the compile failed"; cat result.txt; continue; }
    "$polyglot" make-book -pgn "$pgn" -bin polyglot.bin -max-ply $((ply + 1)) >polyglot.log 2>&1 ||
        { fail "$pgn: polyglot make-book failed"; cat polyglot.log; continue; }
    same_entries engine.bin polyglot.bin "$pgn to ply $ply"
done

# 2. The console's lines
compile fixture.pgn lines.bin 20
lines=()
for i in $(seq 26); do lines+=("Games parsed: $i"); done
expect "fixture.pgn into lines.bin" "${lines[@]}" "Successfully parsed 26 games in T seconds." \
    "Polyglot book: 25 entries." "Finished!"
[ "$(stat -c %s lines.bin)" = $((25 * 16)) ] || fail "lines.bin is not 25 entries"
cp lines.bin good.bin

# 3. The user's files
cp fixture.pgn games.pgn
ln -s games.pgn link.bin
ln games.pgn hard.bin
for output in link.bin hard.bin "$work/link.bin"; do
    compile games.pgn "$output" 20
    expect "games.pgn into $output" "games.pgn and $output are the same file: nothing written." "Error in compilation!"
    cmp -s games.pgn fixture.pgn || fail "games.pgn into $output: the collection changed"
done
mkdir folder.bin
compile games.pgn folder.bin 20
expect "games.pgn into a folder" "Cannot write folder.bin: Is a directory. The book was not written." \
    "Error in compilation!"
ln -s /dev/full full.bin
compile games.pgn full.bin 20
expect "games.pgn into /dev/full" "${lines[@]}" \
    "Cannot write full.bin: No space left on device. The book was not written." "Error in compilation!"
# The old book stays: a file-size limit passed (8 KB, half of eco.pgn's
# book; the engine's output goes through a pipe, which has no limit), two
# games (too few for an entry), no game at all
cp good.bin old.bin
chmod 640 old.bin
(
    ulimit -f 8
    printf 'makebookpgn\neco.pgn\nold.bin\n20\nexit\n' | "$engine"
) | grep -a '^Cannot write\|^Error in\|^Finished' >result.txt || true
expect "file-size limit" "Cannot write old.bin: File too large. The book was not written." "Error in compilation!"
head -n 10 fixture.pgn >two.pgn
printf '[Event "two"]\n\n1. e4 e5 *\n\n' >>two.pgn
compile two.pgn old.bin 20
expect "two games" "Games parsed: 1" "Games parsed: 2" \
    "No move of two.pgn was played in 3 games: the book was not written." "Error in compilation!"
printf 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n' >position.fen
compile position.fen old.bin 20
expect "a FEN file" "No games found in position.fen: the book was not written." "Error in compilation!"
cmp -s old.bin good.bin || fail "the old book changed"
compile eco.pgn old.bin 20
tail -n 1 result.txt | grep -qx 'Finished!' || fail "eco.pgn over old.bin: the compile failed"
[ "$(stat -c %a old.bin)" = 640 ] || fail "replaced book: permissions $(stat -c %a old.bin), not 640"
[ "$(ls | grep -c tmp-)" = 0 ] || fail "a temporary file was left"

[ "$failed" = 0 ] && echo "polyglot books: every case as expected"
exit "$failed"
