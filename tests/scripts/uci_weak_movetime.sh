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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$build/sorrelgrange" "$work" <<'PY'
import subprocess
import sys
import threading
import time

engine, work = sys.argv[1], sys.argv[2]
MOVETIME_MS = 700
STOP_BOUND_MS = 1000  # the goal is "at once"; the search itself was told 20 s
CLOCK_GRAIN_MS = 2  # the engine reads a clock of whole milliseconds
failures = []


class Engine:
    def __init__(self):
        self.proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work, text=True)
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.cond:
                self.lines.append((time.monotonic(), line.rstrip("\n")))
                self.cond.notify_all()

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def wait_for(self, prefix, after, timeout=60):
        """Arrival time and text of the first line from `after` on that starts with prefix."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for stamp, line in self.lines[after:]:
                    if line.startswith(prefix):
                        return stamp, line
                left = deadline - time.monotonic()
                if left <= 0:
                    raise SystemExit(f"FAIL: no line starting with {prefix!r}")
                self.cond.wait(left)

    def ask(self, text, prefix):
        mark = len(self.lines)
        sent = time.monotonic()
        self.send(text)
        stamp, line = self.wait_for(prefix, mark)
        return (stamp - sent) * 1000, line, mark


e = Engine()
e.ask("uci", "uciok")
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
            ms, line, _ = e.ask(go, "bestmove")
            print(f"{name} {value}, {pos[:24]}, {go}: {ms:.0f} ms, {line}")
            if ms < MOVETIME_MS - CLOCK_GRAIN_MS:
                failures.append(f"{name} {value}, {pos}, {go}: answered after {ms:.0f} ms")
e.send("setoption name Skill Level value 20")
e.send("setoption name UCI_LimitStrength value true")
e.send("setoption name UCI_Elo value 800")
e.send("position startpos moves e2e4")
ms, line, _ = e.ask(f"go movetime {MOVETIME_MS}", "bestmove")
print(f"UCI_Elo 800: {ms:.0f} ms, {line}")
if ms < MOVETIME_MS - CLOCK_GRAIN_MS:
    failures.append(f"UCI_Elo 800: answered after {ms:.0f} ms")

# stop, sent once the search has shown a line, ends it at once.
for name, value in (("UCI_Elo", 800), ("UCI_Elo", 1500)):
    e.send(f"setoption name {name} value {value}")
    e.send("position startpos")
    _, _, mark = e.ask("go movetime 20000", "info depth")
    ms, line, _ = e.ask("stop", "bestmove")
    print(f"{name} {value}: stop answered after {ms:.0f} ms, {line}")
    if ms > STOP_BOUND_MS:
        failures.append(f"{name} {value}: stop answered after {ms:.0f} ms")
e.send("quit")
e.proc.wait(timeout=30)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
