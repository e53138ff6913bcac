#!/usr/bin/env bash
# Every "score mate N" the engine announces over UCI is a forced mate, as an
# analysis GUI meets it: one engine process, "go depth 5", "7" and "9" on
# each ending in turn (king and queen, king and rook, two bishops, bishop
# and knight), so that each search meets the table entries of the ones
# before it. Each announced mate is checked with Stockfish (/usr/games/
# stockfish) searched deep enough to see every mate the engine can: the
# announced N may not be shorter than the mate Stockfish finds. Skipped
# without Stockfish; tests/unit/announced_mates_test.cpp checks the same
# with a brute-force mate search in every build.
#
# usage: announced_mates.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: announced_mates.sh BUILD_DIR}" && pwd)
stockfish=${STOCKFISH:-/usr/games/stockfish}
if [[ ! -x "$stockfish" ]]; then
  echo "skipped: no Stockfish at $stockfish (apt-get install stockfish)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PYTHONPATH=$(cd "$(dirname "$0")/.." && pwd) python3 - "$build/sorrelgrange" "$stockfish" "$work" <<'PY'
import subprocess
import sys

from chess_rules import Board

engine, stockfish, work = sys.argv[1:4]
ENDINGS = [
    # The three where bounds kept as scores once showed mates one move too
    # short, or none at all.
    "8/8/8/8/8/3K4/3R4/1k6 w - - 24 13",
    "8/8/8/8/8/2K5/4R3/1k6 w - - 28 15",
    "2k5/8/3BK3/N7/8/8/8/8 w - - 34 18",
    # King and queen.
    "8/8/7Q/8/K7/8/8/3k4 w - - 0 1",
    "8/8/8/4k3/8/8/8/4K2Q w - - 0 1",
    "7k/8/8/8/8/8/8/K5Q1 w - - 0 1",
    "8/8/8/8/8/5k2/8/1Q2K3 w - - 0 1",
    "8/8/8/3k4/8/8/2Q5/7K b - - 0 1",
    # King and rook.
    "8/8/8/8/4k3/8/8/R3K3 w - - 0 1",
    "k7/8/1K6/8/8/8/8/7R w - - 0 1",
    "1k6/8/1K6/8/8/8/8/7R b - - 0 1",
    "8/8/8/8/8/8/3k4/R6K w - - 0 1",
    "8/3k4/8/8/8/8/8/4K2R b - - 0 1",
    # Two bishops.
    "k7/8/1K6/8/8/8/3BB3/8 w - - 0 1",
    "8/8/8/8/8/2k5/8/2BBK3 w - - 0 1",
    "7k/8/5K2/8/8/3B4/3B4/8 w - - 0 1",
    # Bishop and knight.
    "7k/8/4NK2/8/8/8/8/6B1 w - - 0 1",
    "k7/8/1K6/8/3N4/8/8/5B2 w - - 0 1",
    "8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1",
    "k7/2K5/8/1N6/8/8/8/6B1 w - - 0 1",
    "1k6/8/2K5/8/2N5/8/8/B7 b - - 0 1",
]
for fen in ENDINGS:
    Board(fen)  # a legal position, or the engine would keep the one before
DEPTHS = [5, 7, 9]
CHECK_DEPTH = 24  # Stockfish's depth: far beyond the mates of a depth-9 search


class Uci:
    def __init__(self, command):
        self.proc = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work, text=True)
        self.send("uci")
        self.until("uciok")

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def until(self, word):
        lines = []
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            lines.append(line)
            if line.split()[:1] == [word]:
                return lines
        raise SystemExit(f"{word} never came")

    def search(self, fen, depth):
        """The mate scores (moves, negative when mated) of every info line, with their lines."""
        self.send(f"position fen {fen}")
        self.send(f"go depth {depth}")
        mates = []
        for line in self.until("bestmove"):
            w = line.split()
            if w[:1] == ["info"] and "score" in w and w[w.index("score") + 1] == "mate":
                mates.append((int(w[w.index("score") + 2]), line))
        return mates

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=30)


ours = Uci(engine)
ours.send("setoption name OwnBook value false")
judge = Uci(stockfish)
judge.send("setoption name Threads value 1")
truth = {}


def true_mate(fen):
    """Stockfish's mate (moves, negative when mated), None when it finds none."""
    if fen not in truth:
        judge.send("ucinewgame")
        judge.send(f"position fen {fen}")
        judge.send(f"go depth {CHECK_DEPTH}")
        mate = None
        for line in judge.until("bestmove"):
            w = line.split()
            if w[:1] == ["info"] and "score" in w and "upperbound" not in w \
                    and "lowerbound" not in w:
                i = w.index("score")
                mate = int(w[i + 2]) if w[i + 1] == "mate" else None
        truth[fen] = mate
    return truth[fen]


failures = []
announced = 0
for fen in ENDINGS:
    for depth in DEPTHS:
        for n, line in ours.search(fen, depth):
            announced += 1
            real = true_mate(fen)
            # A mate in n moves is there when Stockfish mates in n or fewer
            # (or is mated in n or fewer, for a negative n).
            if real is None or (real > 0) != (n > 0) or abs(real) > abs(n):
                failures.append(f"{fen}, go depth {depth}: mate {n} announced, Stockfish: "
                                f"{'no mate' if real is None else f'mate {real}'}\n  {line}")
ours.close()
judge.close()
print(f"{announced} mates announced on {len(ENDINGS)} endings at depths {DEPTHS}; {len(failures)} false")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
