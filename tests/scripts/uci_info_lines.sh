#!/usr/bin/env bash
# What an analysis GUI reads from the engine, through the real executable
# over pipes:
#  1. the first line arrives at once with no input at all (a GUI that waits
#     for the engine to speak first, as Scid's game mode does);
#  2. searches stopped at many moments, with MultiPV 1 and 3 and on a clock:
#     "nodes" never decreases within a search and "nps" is nodes * 1000 /
#     time; a line, or the progress lines ("currmove", "nodes ... time"),
#     comes at least every PROGRESS_BOUND_MS; a currmove is a legal move of
#     the position; the last line shown (multipv 1) starts with the bestmove
#     and its second move is the ponder move; MultiPV 3 shows three lines per
#     iteration, best first, and a stop shows them again as one set: the
#     lines the cut iteration found, then the earlier depth's other lines.
# Prints the figures it measures. The bounds are generous, as the machine is
# shared: the figures show how well the one-second goal is met.
#
# usage: uci_info_lines.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: uci_info_lines.sh BUILD_DIR}" && pwd)
tests=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PYTHONPATH="$tests" python3 - "$build/sorrelgrange" "$work" <<'PY'
import re
import sys
import time

from chess_rules import Board
from uci_pipe import Engine

engine, work = sys.argv[1], sys.argv[2]
FIRST_LINE_BOUND_MS = 1000
PROGRESS_BOUND_MS = 2500  # the goal is one line a second
failures = []


# 1. The first line, with no input
e = Engine(engine, work)
with e.cond:
    e.cond.wait_for(lambda: e.lines, timeout=10)
first_ms = (e.lines[0][0] - e.start) * 1000 if e.lines else float("inf")
print(f"first line after {first_ms:.0f} ms with no input")
if first_ms > FIRST_LINE_BOUND_MS:
    failures.append(f"the first line took {first_ms:.0f} ms")
e.ask("uci", "uciok")


def field(words, name):
    return words[words.index(name) + 1] if name in words else None


def score_value(words):
    """The score of an info line as one number: a mate in n above every
    centipawn score, a mate against below."""
    kind, value = words[words.index("score") + 1], int(words[words.index("score") + 2])
    if kind == "mate":
        return 1000000 - value if value > 0 else -1000000 - value
    return value


def check_search(label, board, lines, multipv):
    """Faults of the lines of one search, ending with its bestmove."""
    faults = []
    best = lines[-1][1].split()
    shown = None  # the last line shown for multipv 1
    last_nodes = 0
    gaps = []
    sets = []  # the sets of lines shown, each from its multipv 1: [(multipv, depth, score)]
    for (t, text), (t_next, _) in zip(lines, lines[1:]):
        gaps.append((t_next - t) * 1000)
    for t, text in lines[:-1]:
        words = text.split()
        if words[:1] != ["info"] or "string" in words[:2]:
            continue
        nodes, ms, nps = field(words, "nodes"), field(words, "time"), field(words, "nps")
        if nodes is not None:
            nodes, ms, nps = int(nodes), int(ms), int(nps)
            if nodes < last_nodes:
                faults.append(f"nodes went down from {last_nodes} to {nodes}: {text}")
            last_nodes = nodes
            if nps != nodes * 1000 // max(ms, 1):
                faults.append(f"nps is not nodes * 1000 / time: {text}")
        if "currmove" in words:
            move = field(words, "currmove")
            if move not in board.legal_moves() or int(field(words, "currmovenumber")) < 1:
                faults.append(f"currmove {move} is not a legal move here: {text}")
        if "pv" in words:
            k = int(field(words, "multipv") or 1)
            pv = words[words.index("pv") + 1 :]
            if k == 1:
                shown = pv
            if "score" in words:
                if k == 1 or not sets:
                    sets.append([])
                sets[-1].append((k, int(field(words, "depth")), score_value(words)))
    if shown is None or shown[0] != best[1]:
        faults.append(f"the last line shown ({' '.join(shown or ['none'])}) does not start with {best[1]}")
    elif len(best) == 4 and (len(shown) < 2 or shown[1] != best[3]):
        faults.append(f"ponder {best[3]} is not the second move of the last line shown ({' '.join(shown)})")
    elif len(best) == 2 and len(shown) >= 2:
        faults.append(f"no ponder although the last line shown has a second move ({' '.join(shown)})")
    if multipv > 1:
        # Every set shows lines 1 to k, best first: an iteration's, or, when
        # a stop cut one short, the lines it found and then the earlier
        # depth's lines of the other moves (each depth's best first).
        for got in sets:
            ks = [k for k, _, _ in got]
            if ks != list(range(1, multipv + 1)):
                faults.append(f"a set of depth {got[0][1]} shows lines {ks}, not 1 to {multipv}")
            depths = [d for _, d, _ in got]
            if depths != sorted(depths, reverse=True) or depths[0] - depths[-1] > 1:
                faults.append(f"a set mixes depths {depths}")
            for depth in set(depths):
                scores = [v for _, d, v in got if d == depth]
                if scores != sorted(scores, reverse=True):
                    faults.append(f"depth {depth}: lines not best first ({scores})")
    return faults, max(gaps) if gaps else 0


CASES = [
    # (position, moves, go, seconds before stop or None, MultiPV)
    ("startpos", "e2e4", "go infinite", 0.6, 1),
    ("startpos", "e2e4", "go infinite", 1.7, 1),
    ("startpos", "e2e4", "go infinite", 2.6, 1),
    ("startpos", "e2e4", "go infinite", 3.3, 1),
    ("startpos", "", "go infinite", 2.2, 1),
    ("startpos", "d2d4", "go infinite", 2.9, 1),
    ("startpos", "", "go wtime 60000 btime 60000", None, 1),
    ("startpos", "e2e4", "go wtime 60000 btime 60000", None, 1),
    ("startpos", "d2d4", "go wtime 40000 btime 40000", None, 1),
    ("startpos", "e2e4 e7e5", "go infinite", 1.3, 3),
    ("startpos", "e2e4 e7e5", "go infinite", 3.1, 3),
    ("startpos", "g1f3", "go wtime 30000 btime 30000", None, 3),
]
worst_gap = 0.0
for position, moves, go, seconds, multipv in CASES:
    board = Board()
    for m in moves.split():
        board.play(m)
    e.send(f"setoption name MultiPV value {multipv}")
    e.send("setoption name OwnBook value false")
    e.send("ucinewgame")
    e.send(f"position {position}" + (f" moves {moves}" if moves else ""))
    begin = e.ask("isready", "readyok") + 1
    e.send(go)
    if seconds is not None:
        time.sleep(seconds)
        e.send("stop")
    end = e.wait_for("bestmove", begin)
    label = f"{go} ({position} {moves}, MultiPV {multipv}{f', stop after {seconds} s' if seconds else ''})"
    faults, gap = check_search(label, board, e.lines[begin : end + 1], multipv)
    worst_gap = max(worst_gap, gap)
    progress = sum(1 for _, text in e.lines[begin:end] if text.startswith("info nodes"))
    print(f"{label}: {e.lines[end][1]}; {progress} progress lines, longest silence {gap:.0f} ms")
    failures += [f"{label}: {f}" for f in faults]
print(f"longest silence in a search: {worst_gap:.0f} ms")
if worst_gap > PROGRESS_BOUND_MS:
    failures.append(f"a search printed nothing for {worst_gap:.0f} ms")
e.quit()
for f in failures:
    print(f"FAIL: {f}")
sys.exit(1 if failures else 0)
PY
