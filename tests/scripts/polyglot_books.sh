#!/usr/bin/env bash
# Polyglot books as Debian's polyglot make-book writes them, read by the
# engine. For eco.pgn and the fixture collection (tests/sessions/uci/
# polyglot_book.files/fixture.pgn), each made at two ply limits:
# - every position the book leads to (walked from the initial position along
#   its entries) gets from `sorrelgrange-book probe` exactly the entries an
#   independent reader finds (pychess's polyglot key, a plain scan of the
#   file): the moves and weights, in the file's order; the positions its
#   entries lead to outside it get none;
# - under UCI (BookFile, position fen, go) each of these positions is answered
#   from the book: "book move i of n" with n the number of entries, and the
#   i-th entry as the best move; from the initial position every entry of the
#   fixture book is chosen in 200 tries;
# - `stats` counts the file's entries and its distinct keys;
# - a truncated, an unsorted and a garbage copy are refused with their lines.
#
# usage: polyglot_books.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: polyglot_books.sh BUILD_DIR}" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
tool=$build/sorrelgrange-book
engine=$build/sorrelgrange
die() { echo "FAIL: $*"; exit 1; }
# shellcheck source=../e2e/packages.sh
source "$repo/tests/e2e/packages.sh"
need_commands polyglot_books polyglot=polyglot pgn-extract=pgn-extract
python=/usr/bin/python3
"$python" -c 'import pychess.Utils.lutils.LBoard' 2>/dev/null || need_commands polyglot_books pychess=pychess
"$python" -c 'import pychess.Utils.lutils.LBoard' 2>/dev/null || die "pychess cannot be imported by $python"
[ -x "$tool" ] && [ -x "$engine" ] || die "no sorrelgrange-book or engine in $build"
eco=$(dpkg -L pgn-extract | grep '/eco\.pgn$' | head -1)
[ -f "$eco" ] || die "pgn-extract's eco.pgn not found"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$repo/tests/sessions/uci/polyglot_book.files/fixture.pgn" fixture.pgn
polyglot make-book -pgn "$eco" -bin eco8.bin -max-ply 8 >/dev/null 2>&1
polyglot make-book -pgn "$eco" -bin eco16.bin -max-ply 16 >/dev/null 2>&1
polyglot make-book -pgn fixture.pgn -bin fixture6.bin -max-ply 6 -min-game 1 >/dev/null 2>&1
polyglot make-book -pgn fixture.pgn -bin fixture12.bin -max-ply 12 -min-game 1 >/dev/null 2>&1

for book in eco8.bin eco16.bin fixture6.bin fixture12.bin; do
    BOOK=$book TOOL=$tool ENGINE=$engine "$python" - <<'PY' || die "$book: the engine's reading differs (above)"
import os, struct, subprocess, sys
from collections import OrderedDict
from pychess.Utils.lutils.LBoard import LBoard
from pychess.Utils.lutils.lmove import parsePolyglot

book, tool, engine = os.environ["BOOK"], os.environ["TOOL"], os.environ["ENGINE"]
data = open(book, "rb").read()
entries = OrderedDict()
for i in range(0, len(data), 16):
    key, move, weight, learn = struct.unpack(">QHHI", data[i:i + 16])
    entries.setdefault(key, []).append((move, weight))

def board(fen):
    b = LBoard()
    b.applyFen(fen)
    return b

def text(fen, move):
    """The engine's coordinates for a polyglot move: castles as the king's two squares."""
    b = board(fen)
    frm, to, promo = move >> 6 & 63, move & 63, move >> 12 & 7
    sq = lambda s: "abcdefgh"[s % 8] + str(s // 8 + 1)
    placement = fen.split()[0]
    rows = [r for r in placement.split("/")][::-1]
    def piece(s):
        row, f = rows[s // 8], 0
        for c in row:
            if c.isdigit():
                f += int(c)
                continue
            if f == s % 8:
                return c
            f += 1
        return "."
    if piece(frm) in "Kk" and frm in (4, 60) and to in (frm + 3, frm - 4):
        to = frm + 2 if to == frm + 3 else frm - 2
    return sq(frm) + sq(to) + ("" if promo == 0 else "nbrq"[promo - 1])

# The positions the book leads to, breadth first from the initial position.
start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
seen, queue, positions, outside = {start}, [start], [], []
while queue and len(positions) < 300:
    fen = queue.pop(0)
    b = board(fen)
    if b.hash not in entries:
        outside.append(fen)
        continue
    positions.append(fen)
    for move, _ in entries[b.hash]:
        nb = board(fen)
        nb.applyMove(parsePolyglot(nb, move))
        nfen = nb.asFen()
        if nfen not in seen:
            seen.add(nfen)
            queue.append(nfen)
if len(positions) < 10:
    sys.exit("%s: only %d positions reached" % (book, len(positions)))

failed = 0
# 1. The tool lists the entries, in file order.
for fen in positions:
    expected = [(text(fen, m), w) for m, w in entries[board(fen).hash]]
    out = subprocess.run([tool, "probe", book, fen], capture_output=True, text=True)
    lines = out.stdout.splitlines()
    got = [(l.split()[0], int(l.split()[2])) for l in lines[1:]]
    head = "%s: polyglot book, %d move%s for this position" % (book, len(expected), "" if len(expected) == 1 else "s")
    if out.returncode != 0 or not lines or lines[0] != head or got != expected:
        print("probe %s %s:\n  expected %s\n  got %s%s" % (book, fen, expected, out.stdout, out.stderr))
        failed = 1

# ... and nothing for the positions its moves lead to that it does not hold.
for fen in outside[:100]:
    out = subprocess.run([tool, "probe", book, fen], capture_output=True, text=True)
    if out.returncode != 0 or out.stdout != "%s: polyglot book, no moves for this position\n" % book:
        print("probe %s %s: expected no moves, got %s%s" % (book, fen, out.stdout, out.stderr))
        failed = 1

# 2. UCI plays them: "book move i of n", the i-th entry.
p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1, cwd=os.getcwd())
def send(line):
    p.stdin.write(line + "\n")
    p.stdin.flush()
def answer():
    info = None
    for line in p.stdout:
        if line.startswith("info string book move"):
            info = line.split()
        if line.startswith("bestmove"):
            return info, line.split()[1]
    sys.exit("the engine ended")
send("uci")
send("setoption name BookFile value " + os.path.abspath(book))
def probe(fen):
    send("position fen " + fen)
    send("go depth 1")
    return answer()
for fen in positions:
    expected = [text(fen, m) for m, _ in entries[board(fen).hash]]
    info, best = probe(fen)
    if info is None or int(info[6]) != len(expected) or expected[int(info[4]) - 1] != best:
        print("UCI %s %s: expected one of %s, got %s %s" % (book, fen, expected, info, best))
        failed = 1
if book.startswith("fixture"):
    chosen = set(probe(start)[1] for _ in range(200))
    expected = set(text(start, m) for m, w in entries[board(start).hash] if w > 0)
    if chosen != expected:
        print("UCI %s: 200 tries chose %s, the entries are %s" % (book, sorted(chosen), sorted(expected)))
        failed = 1
send("quit")
p.wait()

# 3. stats
out = subprocess.run([tool, "stats", book], capture_output=True, text=True).stdout
expected = "%s: polyglot book\nentries: %d\npositions: %d\n" % (book, len(data) // 16, len(entries))
if out != expected:
    print("stats %s: expected\n%sgot\n%s" % (book, expected, out))
    failed = 1
print("%s: %d positions as the file has them, %d outside it" % (book, len(positions), min(len(outside), 100)))
sys.exit(failed)
PY
done

# Damaged copies: refused by the tool with their lines, status 1.
head -c 1000 eco8.bin >truncated.bin
"$python" -c '
import sys
d = open("eco8.bin", "rb").read()
e = [d[i:i + 16] for i in range(0, len(d), 16)]
e[10], e[20] = e[20], e[10]
open("unsorted.bin", "wb").write(b"".join(e))'
# (a PGN file given as a book, one byte longer when it is a whole number of entries)
cp fixture.pgn garbage.bin
[ $(($(stat -c %s garbage.bin) % 16)) != 0 ] || echo >>garbage.bin
refused() {  # book, expected line
    local status=0
    "$tool" stats "$1" >out.txt 2>err.txt || status=$?
    [ "$status" = 1 ] || die "stats $1: status $status, not 1"
    [ "$(cat err.txt)" = "$2" ] || die "stats $1: \"$(cat err.txt)\", not \"$2\""
}
refused truncated.bin "sorrelgrange-book: truncated.bin: not a polyglot book: 1000 bytes are not a whole number of entries"
refused unsorted.bin "sorrelgrange-book: unsorted.bin: not a polyglot book: its keys are out of order at entry 11"
garbage_bytes=$(stat -c %s garbage.bin)
refused garbage.bin "sorrelgrange-book: garbage.bin: not a polyglot book: $garbage_bytes bytes are not a whole number of entries"
echo "polyglot books: every position as the files have it; damaged copies refused"
