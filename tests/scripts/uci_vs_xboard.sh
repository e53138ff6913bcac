#!/usr/bin/env bash
# The UCI handler searches exactly as the xboard handler does: for the same
# position (set up by moves or FEN, with a repetition, promotions and
# castling among them) "go depth N" reports, iteration by iteration, the
# depth, score and PV that xboard's thinking shows at "sd N", and as nodes
# the sum of xboard's node counts (one per iteration) so far.
#
# usage: uci_vs_xboard.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: uci_vs_xboard.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$build/sorrelgrange" "$work" <<'PY'
import re
import subprocess
import sys

engine, work = sys.argv[1], sys.argv[2]
# (FEN or None for the initial position, moves, depth)
CASES = [
    (None, "", 5),
    (None, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", 5),
    (None, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", 4),  # the next f6g8 repeats a third time
    ("8/1P4k1/8/8/8/8/5pK1/8 w - - 0 1", "b7b8n f2f1q g2f1", 5),
    ("8/1P4k1/8/8/8/8/6K1/8 w - - 0 1", "b7b8r", 5),
    ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e8c8", 4),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "", 4),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "e2e4", 6),
]


def run(text):
    return subprocess.run([engine], input=text.encode(), stdout=subprocess.PIPE, cwd=work, timeout=600).stdout.decode()


def xboard_lines(fen, moves, depth):
    text = "xboard\nprotover 2\nnew\nforce\n"
    if fen:
        text += f"setboard {fen}\n"
    text += "".join(m + "\n" for m in moves.split()) + f"sd {depth}\ngo\nquit\n"
    out = []
    for line in run(text).splitlines():
        m = re.match(r"^(\d+) (-?\d+) \d+ (\d+)((?: \S+)*)$", line)
        if m:
            out.append((int(m[1]), int(m[2]), int(m[3]), m[4].strip()))
    total = 0
    for i, (d, score, nodes, pv) in enumerate(out):
        total += nodes
        out[i] = (d, score, total, pv)
    return out


def uci_lines(fen, moves, depth):
    position = f"fen {fen}" if fen else "startpos"
    if moves:
        position += f" moves {moves}"
    out = []
    # Input stays open until "bestmove": the end of input would stop the search.
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work, text=True)
    proc.stdin.write(f"uci\nposition {position}\ngo depth {depth}\n")
    proc.stdin.flush()
    lines = []
    for line in proc.stdout:
        lines.append(line.rstrip("\n"))
        if line.startswith("bestmove"):
            break
    proc.stdin.write("quit\n")
    proc.stdin.close()
    lines += proc.stdout.read().splitlines()
    proc.wait(timeout=60)
    text = "\n".join(lines)
    for line in lines:
        m = re.match(r"^info depth (\d+) seldepth \d+ score cp (-?\d+) nodes (\d+) .* hashfull \d+(?: pv (.*))?$", line)
        if m:
            out.append((int(m[1]), int(m[2]), int(m[3]), (m[4] or "").strip()))
    return out, text


failures = 0
for fen, moves, depth in CASES:
    x = xboard_lines(fen, moves, depth)
    u, text = uci_lines(fen, moves, depth)
    name = f"{fen or 'startpos'} moves [{moves}] depth {depth}"
    if len(x) != depth or x != u:
        failures += 1
        print(f"FAIL: {name}\n  xboard: {x}\n  uci:    {u}\n{text}")
    else:
        print(f"ok: {name}: {u[-1][2]} nodes, pv {u[-1][3]}")
sys.exit(1 if failures else 0)
PY
