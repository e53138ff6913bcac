#!/usr/bin/env bash
# "go movetime M" at a weakened level, through the real executable: the
# answer comes no earlier than M ms, as at full strength (a weakened search
# is over long before; it waits for the rest of the move's time), and "stop"
# still ends it at once. Levels from Skill Level 0 to 19 and a UCI_Elo, on
# several positions, with and without a clock given beside the move time.
# Prints what it measures. The upper bound on the stop is generous, as the
# machine is shared.
#
# usage: uci_weak_movetime.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: uci_weak_movetime.sh BUILD_DIR}" && pwd)
tests=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PYTHONPATH="$tests" python3 - "$build/sorrelgrange" "$work" <<'PY'
import sys
import time

from uci_pipe import Engine

engine, work = sys.argv[1], sys.argv[2]
MOVETIME_MS = 700
STOP_BOUND_MS = 1000  # the goal is "at once"; the search itself was told 20 s
CLOCK_GRAIN_MS = 2  # the engine reads a clock of whole milliseconds
failures = []


def timed_ask(text, prefix):
    """Sends text; the milliseconds until the first line after it that
    starts with prefix, that line, and the count of lines before the send."""
    mark = e.mark()
    sent = time.monotonic()
    e.send(text)
    stamp, line = e.lines[e.wait_for(prefix, mark)]
    return (stamp - sent) * 1000, line, mark


e = Engine(engine, work)
timed_ask("uci", "uciok")
e.send("setoption name OwnBook value false")
POSITIONS = [
    "startpos",
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen 8/8/8/8/8/2K5/4R3/1k6 w - - 28 15",
]
LEVELS = [("Skill Level", 0), ("Skill Level", 5), ("Skill Level", 12), ("Skill Level", 19)]
for name, value in LEVELS:
    e.send(f"setoption name {name} value {value}")
    for pos in POSITIONS:
        e.send(f"position {pos}")
        for go in (f"go movetime {MOVETIME_MS}", f"go wtime 60000 btime 60000 movetime {MOVETIME_MS}"):
            ms, line, _ = timed_ask(go, "bestmove")
            print(f"{name} {value}, {pos[:24]}, {go}: {ms:.0f} ms, {line}")
            if ms < MOVETIME_MS - CLOCK_GRAIN_MS:
                failures.append(f"{name} {value}, {pos}, {go}: answered after {ms:.0f} ms")
e.send("setoption name Skill Level value 20")
e.send("setoption name UCI_LimitStrength value true")
e.send("setoption name UCI_Elo value 800")
e.send("position startpos moves e2e4")
ms, line, _ = timed_ask(f"go movetime {MOVETIME_MS}", "bestmove")
print(f"UCI_Elo 800: {ms:.0f} ms, {line}")
if ms < MOVETIME_MS - CLOCK_GRAIN_MS:
    failures.append(f"UCI_Elo 800: answered after {ms:.0f} ms")

# stop, sent once the search has shown a line, ends it at once.
for name, value in (("UCI_Elo", 800), ("UCI_Elo", 1500)):
    e.send(f"setoption name {name} value {value}")
    e.send("position startpos")
    _, _, mark = timed_ask("go movetime 20000", "info depth")
    ms, line, _ = timed_ask("stop", "bestmove")
    print(f"{name} {value}: stop answered after {ms:.0f} ms, {line}")
    if ms > STOP_BOUND_MS:
        failures.append(f"{name} {value}: stop answered after {ms:.0f} ms")
e.quit()
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
