#!/usr/bin/env bash
# The same games in every dialect of tests/pgn_dialects (written by its
# generate.mjs) give the same books, byte for byte, .srg and .bin, at two ply
# limits: plain movetext, an online database's export (clock and evaluation
# comments), an annotated collection (NAGs, suffixes, nested variations,
# comments, ";" and "%" lines), and CR LF with a byte order mark, tabs and
# odd tag values. Besides:
# - the .bin books equal `polyglot make-book`'s for the dialects it reads
#   (all but the one with the byte order mark);
# - each dialect cleaned by `pgn-extract -C -N -V` gives the same books (the
#   annotated one without its ";" comments, which pgn-extract 19.04 does not
#   read);
# - the console counts every game of the file, and the book of the online
#   export holds for the initial position exactly the games' first moves;
# - setup.pgn: the tails of games from their FEN give records found in the
#   whole games' book, and the console counts the games skipped (two of
#   other variants, one whose FEN cannot be set up).
#
# usage: book_dialects.sh BUILD_DIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: book_dialects.sh BUILD_DIR}" && pwd)
engine="$build/sorrelgrange"
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
pgn_extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
for tool in "$polyglot" "$pgn_extract"; do
    [ -x "$tool" ] || { echo "$tool is missing (scripts/setup.sh --tests installs it)"; exit 1; }
done
fixtures="$here/../pgn_dialects"
games=$(grep -c '^\[Event ' "$fixtures/plain.pgn")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# compile INPUT OUTPUT PLY: the console's closing lines into OUTPUT.log
compile() {
    printf 'makebookpgn\n%s\n%s\n%s\nexit\n' "$1" "$2" "$3" | "$engine" >"$2.session"
    grep -q '^Finished!$' "$2.session" || { fail "$1 into $2: the compile did not finish"; tail -n 5 "$2.session"; }
    sed -n '/^Successfully parsed/,/^$/p' "$2.session" | sed 's/ in [0-9.e+-]* seconds/ in T seconds/' >"$2.log"
}

for dialect in plain online annotated crlf; do
    cp "$fixtures/$dialect.pgn" .
    sed 's/ ; Notes.*$//' "$dialect.pgn" | "$pgn_extract" -s -C -N -V -o "clean_$dialect.pgn" 2>/dev/null
    for ply in 15 60; do
        for kind in srg bin; do
            compile "$dialect.pgn" "${dialect}_$ply.$kind" "$ply"
            compile "clean_$dialect.pgn" "clean_${dialect}_$ply.$kind" "$ply"
            cmp -s "${dialect}_$ply.$kind" "plain_$ply.$kind" || fail "$dialect, ply $ply: another .$kind book than the plain games'"
            cmp -s "clean_${dialect}_$ply.$kind" "${dialect}_$ply.$kind" ||
                fail "$dialect, ply $ply: the .$kind book of pgn-extract's cleaned file differs"
            grep -q "^Successfully parsed $games games in T seconds.$" "${dialect}_$ply.$kind.log" ||
                fail "$dialect, ply $ply: not $games games: $(head -n 1 "${dialect}_$ply.$kind.log")"
            [ "$(wc -l <"${dialect}_$ply.$kind.log")" = 3 ] || fail "$dialect: lines beside the summary: $(cat "${dialect}_$ply.$kind.log")"
        done
        if [ "$dialect" != crlf ]; then
            "$polyglot" make-book -pgn "$dialect.pgn" -bin "make-book_${dialect}_$ply.bin" -max-ply $((ply + 1)) >/dev/null 2>&1
            cmp -s "make-book_${dialect}_$ply.bin" "${dialect}_$ply.bin" || fail "$dialect, ply $ply: make-book's .bin differs"
        fi
    done
done
[ "$(stat -c %s plain_15.bin)" -gt 160 ] || fail "the .bin book of the fixture holds too few entries to tell anything"

# The initial position's records in the online export's book: the first
# move of every game that has one, in the games' order.
python3 - "$fixtures/plain.pgn" online_15.srg <<'PY' || fail "the online export's book holds other first moves than its games"
import re, struct, sys
games = open(sys.argv[1]).read().split("\n\n[")
firsts = [m.group(1) for g in games if (m := re.search(r"\n1\. (\S+)", g))]
book = open(sys.argv[2], "rb").read()[23:]
records = [struct.unpack_from("<QQ", book, i) for i in range(0, len(book), 16)]
initial = [move for key, move in records if key == records[0][0]]
files = "abcdefgh"
def square(s): return files[s % 8] + str(s // 8 + 1)
played = [square(m & 0xFF) + square(m >> 8 & 0xFF) for m in initial]
assert len(played) == len(firsts), (len(played), len(firsts))
# A first move's destination is the SAN's square (the fixture has no castling there)
for coordinate, san in zip(played, firsts):
    assert coordinate[2:] == re.sub(r"[+#]", "", san)[-2:], (coordinate, san)
PY

# Games from a FEN, and games that are skipped
cp "$fixtures/setup.pgn" .
compile plain.pgn whole.srg 900
compile setup.pgn setup.srg 900
setup_games=$(grep -c '^\[Event ' setup.pgn)
printf '%s\n' "Successfully parsed $setup_games games in T seconds." "2 games skipped: another variant than standard chess." \
    "1 game skipped: a FEN tag that cannot be set up." "Book IO Version: 3.00" "" | diff -u - setup.srg.log ||
    fail "setup.pgn: other closing lines"
python3 - whole.srg setup.srg <<'PY' || fail "setup.pgn: records of the FEN games that the whole games do not hold"
import sys
def records(name):
    data = open(name, "rb").read()[23:]
    return [data[i:i + 16] for i in range(0, len(data), 16)]
whole = set(records(sys.argv[1]))
tail = records(sys.argv[2])
assert len(tail) > 100, len(tail)
missing = [r.hex() for r in tail if r not in whole]
assert not missing, missing[:5]
PY

[ "$failed" = 0 ] && echo "book dialects: every dialect gives the plain games' books"
exit "$failed"
