#!/usr/bin/env bash
# Analysis under ChessX 1.4.6 (Debian's chessx) with this engine as a UCI
# engine, headless under Xvfb with the openbox window manager, with
# screenshots. Not part of CI: it drives the GUI with xdotool at fixed screen
# positions, takes a minute, and is meant to be looked at.
#
# usage: scripts/chessx-analysis.sh [ENGINE [RUN_DIR [OUT_DIR]]]
#   ENGINE   default build/sorrelgrange
#   RUN_DIR  the engine's working folder, with its book (default build/data)
#   OUT_DIR  where the screenshots and logs go (default chessx-analysis/, kept)
#
# Steps: ChessX starts with the engine registered in its chessx.ini (section
# [Engines], protocol UCI), shows its "Analysis 1" pane, presses Analyze on
# the initial position, plays 1. e4 on the board (ChessX sends a new
# "position ... moves e2e4" and "go infinite"), raises Lines to 3 (the
# engine's MultiPV), and stops. OUT_DIR then holds shot-NN-<step>.png,
# engine.in/engine.out (the UCI dialogue) and summary.txt: the options the
# engine declared, how many "go" ChessX sent, the longest silence of the
# engine during a search, the number of multipv lines, and whether every
# bestmove was the first move of the last best line (multipv 1) before it.
#
# Seen with ChessX 1.4.6: the analysis pane of a fresh configuration opens
# as a dock squeezed into the main window's corner; a double click on its
# title floats it, and the script then moves it below the board. ChessX
# sends "stop" and waits for "bestmove" before each new position, and
# offers a "Lines" box that sets MultiPV only when the engine declares it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath -e "${1:-$root/build/sorrelgrange}")
run_dir=$(realpath -e "${2:-$root/build/data}")
out=$(realpath -m "${3:-$root/chessx-analysis}")

source "$root/scripts/gui-tools.sh"
need_gui_tools chessx:chessx openbox:openbox xvfb-run:xvfb xauth:xauth xdotool:xdotool wmctrl:wmctrl import:imagemagick
chessx=$(command -v chessx || echo /usr/games/chessx)

rm -rf "$out"
mkdir -p "$out/home/.config/chessx"
# The engine behind a wrapper that keeps its stamped dialogue. Analysis is
# the engine's own search: unless BOOK=1, the wrapper turns the book off
# before the first game (ChessX keeps engine options in a form of its own),
# since a book move answers at once with no line to show.
book_off='setoption name OwnBook value false'
[[ "${BOOK:-0}" == 1 ]] && book_off=''
write_engine_wrapper "$out" "$engine" "$book_off"
cat >"$out/home/.config/chessx/chessx.ini" <<INI
[Engines]
0\\Name=Sorrelgrange
0\\Command=$out/engine.sh
0\\Directory=$run_dir
0\\Protocol=UCI
INI

cat >"$out/drive.sh" <<'DRIVE'
set -u
out=$1 chessx=$2
n=0
shot() { n=$((n + 1)); import -window root "$out/shot-$(printf %02d $n)-$1.png"; }
openbox >/dev/null 2>&1 &
sleep 1
HOME=$out/home "$chessx" >"$out/chessx.log" 2>&1 &
pid=$!
sleep 6
# A fresh configuration offers to download a database: skip it.
xdotool search --name "Load Database" windowactivate --sync key Escape 2>/dev/null
sleep 1
wmctrl -r "ChessX" -b add,maximized_vert,maximized_horz
sleep 1
xdotool windowactivate --sync "$(xdotool search --name ChessX | head -1)"
# View > Analysis 1 (Ctrl+F2), floated by a double click on its title and
# put over the game list, clear of the board.
xdotool key ctrl+F2
sleep 2
xdotool mousemove 40 27 click --repeat 2 --delay 80 1
sleep 2
wmctrl -r "Analysis 1" -e 0,830,440,570,430
sleep 2
shot pane
# Analyze (the pane's button, top right).
xdotool mousemove 1355 475 click 1
sleep 3; shot analysing-3s
sleep 4; shot analysing-7s
# 1. e4 dragged on the board.
xdotool mousemove 621 628 mousedown 1 mousemove 621 570 mousemove 621 512 mouseup 1
sleep 3; shot e4-3s
sleep 4; shot e4-7s
# Lines: 3 (two clicks on the box's up arrow).
xdotool mousemove 918 470 click 1 sleep 0.3 click 1
sleep 4; shot lines3-4s
sleep 4; shot lines3-8s
# Analyze again stops the engine.
xdotool mousemove 1355 475 click 1
sleep 2; shot stopped
kill $pid 2>/dev/null
sleep 1
DRIVE
xvfb-run -a -s '-screen 0 1400x900x24' bash "$out/drive.sh" "$out" "$chessx" >/dev/null 2>&1 || true
pkill -f "$out/engine.sh" 2>/dev/null || true

python3 - "$out" <<'PY' | tee "$out/summary.txt"
import sys
out = sys.argv[1]
def lines(name):
    try:
        with open(f"{out}/{name}") as f:
            return [l.rstrip("\n").split(" ", 1) for l in f if " " in l]
    except FileNotFoundError:
        return []
sent, got = lines("engine.in"), lines("engine.out")
print("options declared:", ", ".join(l.split(" name ", 1)[1].split(" type ")[0] for _, l in got if l.startswith("option name")) or "none")
print("go sent:", sum(1 for _, l in sent if l.startswith("go")), "| setoption sent:",
      [l for _, l in sent if l.startswith("setoption")])
# By time only: lines of the same millisecond keep the order they came in.
events = sorted([(int(t) // 1000, "in", l) for t, l in sent] + [(int(t) // 1000, "out", l) for t, l in got],
                key=lambda e: e[0])
silence, searching, last = 0, False, 0
last_pv, faults, bestmoves, multipv = None, 0, 0, set()
for t, kind, l in events:
    if kind == "in" and l.startswith("go"):
        searching, last = True, t
    elif kind == "out":
        if searching:
            silence = max(silence, t - last)
            last = t
        if l.startswith("info") and " pv " in l:
            line = "1"
            if " multipv " in l:
                line = l.split(" multipv ", 1)[1].split()[0]
                multipv.add(line)
            # The move played is the first of the best line (multipv 1).
            if line == "1":
                last_pv = l.split(" pv ", 1)[1].split()
        if l.startswith("bestmove"):
            searching = False
            bestmoves += 1
            move = l.split()[1]
            if last_pv is None or last_pv[0] != move:
                faults += 1
                print("bestmove", move, "not the first move of the last pv", last_pv)
            last_pv = None
print("longest silence during a search:", silence, "ms")
print("multipv lines seen:", sorted(multipv) or "none")
print("bestmoves:", bestmoves, "| not starting the last pv:", faults)
PY
echo "screenshots and logs in $out"
