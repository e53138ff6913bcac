#!/usr/bin/env bash
# Polyglot book benchmark: a synthetic polyglot book of MB megabytes (default
# 100: 6.25 million entries of random keys, sorted, with entries for the
# initial position and the position after 1. e4 among them) against no book,
# side by side. For each it times, over ROUNDS runs (default 5; best and
# median printed):
#   start-up   from starting the engine to its "uciok" (settings read, table
#              allocated, book opened and its order checked);
#   book move  from "go depth 1" to "bestmove" in the initial position and
#              after 1. e4 (with the big book a move from it; without one, a
#              depth-1 search).
# Each run is a fresh engine; the book is in the page cache after it is
# written, as a book in use is.
#
# usage: bench-bigbook.sh [BUILD_DIR] (default build); MB=n, ROUNDS=n
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
engine="$build/sorrelgrange"
[ -x "$engine" ] || { echo "no engine at $engine (build it first)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

MB=${MB:-100} ROUNDS=${ROUNDS:-5} ENGINE=$engine WORK=$work python3 - <<'PY'
import os, random, statistics, struct, subprocess, time

work, engine = os.environ["WORK"], os.environ["ENGINE"]
entries = int(os.environ["MB"]) * 1000000 // 16
rounds = int(os.environ["ROUNDS"])

# The book: random keys, and the two positions' entries (polyglot keys of the
# initial position and of 1. e4; moves e2e4, d2d4 and e7e5, c7c5).
INITIAL, AFTER_E4 = 0x463b96181691fc9c, 0x823c9b50fd114196
def move(frm, to):
    return frm << 6 | to
known = [(INITIAL, move(12, 28), 10), (INITIAL, move(11, 27), 5), (AFTER_E4, move(52, 36), 8), (AFTER_E4, move(50, 34), 4)]
t0 = time.perf_counter()
rng = random.Random(20261230)
keys = sorted(rng.getrandbits(64) for _ in range(entries - len(known)))
book = os.path.join(work, "big.bin")
known.sort()
with open(book, "wb") as f:
    buf = bytearray()
    k = 0
    for key in keys:
        while k < len(known) and known[k][0] <= key:
            buf += struct.pack(">QHHI", known[k][0], known[k][1], known[k][2], 0)
            k += 1
        buf += struct.pack(">QHHI", key, move(6, 21), 1, 0)
        if len(buf) >= 1 << 22:
            f.write(buf)
            buf.clear()
    for key, m, w in known[k:]:
        buf += struct.pack(">QHHI", key, m, w, 0)
    f.write(buf)
size = os.path.getsize(book)
print("book: %d entries, %.1f MB, written in %.1f s" % (size // 16, size / 1e6, time.perf_counter() - t0))

def folder(name, book_name):
    d = os.path.join(work, name)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "sorrelgrange_5_00.ini"), "w") as f:
        f.write("#OPENING_BOOK_FILENAME %s\n" % book_name)
    return d

def run(cwd):
    env = dict(os.environ, SORRELGRANGE_DATA_DIR="", XDG_CONFIG_HOME=cwd)
    t = time.perf_counter()
    p = subprocess.Popen([engine], cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    def until(prefix):
        for line in p.stdout:
            if line.startswith(prefix):
                return line
        raise SystemExit("the engine ended before " + prefix)
    p.stdin.write("uci\n"); p.stdin.flush()
    until("uciok")
    start_up = time.perf_counter() - t
    moves = []
    for position in ("position startpos", "position startpos moves e2e4"):
        p.stdin.write(position + "\n")
        t = time.perf_counter()
        p.stdin.write("go depth 1\n"); p.stdin.flush()
        best = until("bestmove")
        moves.append((time.perf_counter() - t, best.split()[1]))
    p.stdin.write("quit\n"); p.stdin.flush()
    p.wait()
    return start_up, moves

cases = [("no book", folder("none", "none.srg")), ("%d MB polyglot" % round(size / 1e6), folder("big", book))]
results = {name: [] for name, _ in cases}
for _ in range(rounds):
    for name, cwd in cases:
        results[name].append(run(cwd))
ms = lambda xs: "best %6.2f ms  median %6.2f ms" % (1000 * min(xs), 1000 * statistics.median(xs))
for name, _ in cases:
    r = results[name]
    print("%-16s %-22s %s" % (name, "start-up", ms([x[0] for x in r])))
    for i, label in enumerate(("move, initial", "move, after 1. e4")):
        played = sorted(set(x[1][i][1] for x in r))
        print("%-16s %-22s %s  played %s" % (name, label, ms([x[1][i][0] for x in r]), " ".join(played)))
PY
