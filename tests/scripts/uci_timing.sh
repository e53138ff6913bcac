#!/usr/bin/env bash
# UCI on the clock, through the real executable: how fast "isready" and
# "stop" are answered while the initial position is searched, and that "go"
# spends the budget its clock, increment, moves-to-go or movetime give (at
# least the budget, because the search stops only at its deadline; and not
# far beyond it). Prints every figure it measures. Its bounds are generous,
# as the machine is shared: the figures, not the bounds, show how well the
# 50 ms goal is met.
#
# usage: uci_timing.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "${1:?usage: uci_timing.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$build/sorrelgrange" "$work" "$rounds" <<'PY'
import statistics
import subprocess
import sys
import time

engine, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
REPLY_BOUND_MS = 1000  # generous: the goal is 50 ms
SLACK_MS = 1500        # how far past its budget a search may answer here
failures = []

proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work, text=True, bufsize=1)


def send(line):
    proc.stdin.write(line + "\n")
    proc.stdin.flush()


def ask(command, prefix):
    """Sends the command; milliseconds from just before it went out until a
    line starting with prefix arrives, and the line. The clock is read
    before the send: read after, a pause of this process between the two
    would shorten every figure, and a search would seem to end before its
    budget."""
    start = time.monotonic()
    send(command)
    for line in proc.stdout:
        if line.startswith(prefix):
            return (time.monotonic() - start) * 1000, line.strip()
    raise SystemExit(f"FAIL: the engine ended before {prefix!r}")


ask("uci", "uciok")
send("setoption name Hash value 16")

# 1. isready and stop during a search of the initial position
ready, stop = [], []
for i in range(rounds):
    send("ucinewgame")
    send("position startpos")
    send("go infinite")
    time.sleep(0.2 + 0.05 * i)  # inside various iterations
    ready.append(ask("isready", "readyok")[0])
    time.sleep(0.05)
    ms, line = ask("stop", "bestmove")
    stop.append(ms)
    if line == "bestmove 0000":
        failures.append("stop gave bestmove 0000")


def figures(name, values):
    print(f"{name}: median {statistics.median(values):.1f} ms, max {max(values):.1f} ms over {len(values)} searches")
    if max(values) > REPLY_BOUND_MS:
        failures.append(f"{name} took {max(values):.0f} ms")


figures("isready -> readyok during go infinite", ready)
figures("stop -> bestmove during go infinite", stop)

# 2. The budget of each clock form, White and Black to move
CASES = [
    # (position, go arguments, expected budget in ms)
    ("startpos", "movetime 300", 300),
    ("startpos", "wtime 4000 btime 100000", 200),                 # White's clock: 4000 / 20
    ("startpos moves e2e4", "wtime 100000 btime 4000", 200),      # Black's clock
    ("startpos", "wtime 2000 btime 2000 winc 300 binc 0", 400),   # 100 + White's increment
    ("startpos moves e2e4", "wtime 2000 btime 2000 winc 0 binc 300", 400),
    ("startpos", "wtime 40000 btime 40000 movestogo 100", 400),   # 40000 / 100 < 40000 / 20
    ("startpos", "wtime 330 btime 330 winc 5000", 225),           # 3/4 of 330 - 30 overhead
    ("startpos", "movetime 3000 wtime 330 btime 330", 225),       # the clock caps a fixed time too
    ("startpos", "wtime 1000 btime 1000 winc 1000 binc 1000", 727),  # an increment as large as the clock
    ("startpos", "wtime 500 btime 500 winc 1000 binc 1000", 352),    # or larger
    ("startpos", "wtime 2000 btime 2000 movestogo 1", 100),       # one move to go: the twentieth holds
    ("startpos", "wtime 1000 btime 1000 winc 2000 movestogo 1", 727),
    # A clock given for the other side only stands for the mover's
    ("startpos moves e2e4", "wtime 4000", 200),                   # White's time for Black: 4000 / 20
    ("startpos", "btime 2000 binc 300", 400),                     # Black's time and increment for White
    ("startpos moves e2e4", "wtime 2000 winc 0 binc 300", 400),   # with Black's own increment
    ("startpos", "winc 500 binc 500", 352),                       # no time: 3/4 of the increment less the overhead
]
for position, args, budget in CASES:
    send("ucinewgame")
    send(f"position {position}")
    ms, line = ask(f"go {args}", "bestmove")
    print(f"go {args} ({position}): bestmove after {ms:.0f} ms, budget {budget} ms")
    if ms < budget - 5 or ms > budget + SLACK_MS:
        failures.append(f"go {args}: answered after {ms:.0f} ms, budget {budget} ms")

send("quit")
proc.wait(timeout=30)
if proc.returncode != 0:
    failures.append(f"exit status {proc.returncode}")
for f in failures:
    print(f"FAIL: {f}")
sys.exit(1 if failures else 0)
PY
