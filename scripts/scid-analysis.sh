#!/usr/bin/env bash
# Analysis under Scid 4.7.4 (Debian's scid) with this engine as its first
# UCI analysis engine, headless under Xvfb with the openbox window manager,
# with screenshots. Not part of CI: it drives the GUI with xdotool, takes
# half a minute, and is meant to be looked at.
#
# usage: scripts/scid-analysis.sh [ENGINE [RUN_DIR [OUT_DIR]]]
#   ENGINE   default build/sorrelgrange
#   RUN_DIR  the engine's working folder (default build/data)
#   OUT_DIR  where the screenshots and logs go (default scid-analysis/, kept)
#
# Steps: Scid starts with the engine as the first entry of its engines.dat
# (UCI), the tip of the day is closed, the main window is maximised and the
# engine's analysis tab brought to the front (in this drive Scid starts
# engine 1 itself, and F2, Tools > Start engine 1, would stop it); its start button
# begins the analysis of the initial position, the tab's lines box is raised
# to 3 (MultiPV), 1. e4 is played on the board, and Scid is closed. OUT_DIR
# then holds shot-NN-<step>.png, engine.in/engine.out (the UCI dialogue,
# each line stamped in microseconds) and summary.txt: when the engine's
# first line came after its start and Scid's first command after that (Scid
# sends "uci" only once the engine has spoken), the options declared, what
# Scid sent, the longest silence during a search, the multipv lines seen and
# the last best line it could show.
#
# Seen with Scid 4.7.4 in this drive: "uci" follows the engine's first line
# within a millisecond (about 90 ms after the start), then uciok, the
# OwnBook setting, isready and readyok. The analysis tab opens docked beside
# the notation and waits for its start button: only then come "position" and
# "go infinite". Its lines box sends "setoption name MultiPv value N" (the
# name in Scid's own case), then "stop", "isready", "position" and "go
# infinite" again. In a window of Scid's default size the docked tab is
# squeezed out of sight, hence the maximised window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath -e "${1:-$root/build/sorrelgrange}")
run_dir=$(realpath -e "${2:-$root/build/data}")
out=$(realpath -m "${3:-$root/scid-analysis}")

source "$root/scripts/gui-tools.sh"
need_gui_tools scid:scid openbox:openbox xvfb-run:xvfb xauth:xauth xdotool:xdotool wmctrl:wmctrl import:imagemagick
scid=$(command -v scid || echo /usr/games/scid)

rm -rf "$out"
mkdir -p "$out/home/.scid4.7/config"
# The engine behind a wrapper that keeps its stamped dialogue and the time
# of its start.
write_engine_wrapper "$out" "$engine"
cat >"$out/home/.scid4.7/config/engines.dat" <<DAT
engine {
  Name Sorrelgrange
  Cmd  $out/engine.sh
  Args {}
  Dir  $run_dir
  Elo  0
  Time 0
  URL  {}
  UCI 1
  UCIoptions {{OwnBook false}}
}
DAT

cat >"$out/drive.sh" <<'DRIVE'
set -u
out=$1 scid=$2
n=0
shot() { n=$((n + 1)); import -window root "$out/shot-$(printf %02d $n)-$1.png"; }
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
HOME=$out/home "$scid" >"$out/scid.log" 2>&1 &
pid=$!
sleep 8
shot started
# The tip of the day closed and the window maximised; Scid has started the
# first analysis engine and docked its tab beside the notation by then.
tip=$(xdotool search --onlyvisible --name "Tip of the Day" | head -1)
[[ -n "$tip" ]] && xdotool windowactivate --sync "$tip" key Escape 2>/dev/null
sleep 1
wmctrl -r "Scid" -b add,maximized_vert,maximized_horz
sleep 1
main=$(xdotool search --pid "$pid" --onlyvisible --name "Scid" | head -1)
[[ -n "$main" ]] && xdotool windowactivate --sync "$main" 2>/dev/null
sleep 3
# The analysis tab beside the notation, brought to the front.
xdotool mousemove 700 62 click 1
sleep 1; shot tab
# The tab's start button (bottom left of the analysis pane).
xdotool mousemove 623 461 click 1
sleep 4; shot analysing-4s
sleep 6; shot analysing-10s
# Lines: 3 (two clicks on the up arrow of the pane's lines box).
xdotool mousemove 817 455 click 1 sleep 0.4 click 1
sleep 6; shot multipv3
# 1. e4 dragged on the board.
xdotool mousemove 328 558 mousedown 1 mousemove 328 490 mousemove 328 418 mouseup 1
sleep 5; shot e4
kill "$pid" 2>/dev/null
sleep 2
kill "$wm" 2>/dev/null
DRIVE
xvfb-run -a -s '-screen 0 1400x900x24' bash "$out/drive.sh" "$out" "$scid" >/dev/null 2>&1 || true

python3 - "$out" <<'PY' | tee "$out/summary.txt"
import os
import sys
out = sys.argv[1]
def lines(name):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        return []
    return [l.rstrip("\n").split(" ", 1) + [""] for l in open(path, encoding="latin-1")]
sent = [(int(t), l) for t, l, *_ in lines("engine.in")]
got = [(int(t), l) for t, l, *_ in lines("engine.out")]
start = int(open(os.path.join(out, "engine.start")).read()) if os.path.exists(os.path.join(out, "engine.start")) else None
if start is None or not got:
    print("the engine was not started, or printed nothing")
    sys.exit(0)
print(f"first engine line {(got[0][0] - start) / 1000:.0f} ms after its start;"
      f" first command from Scid {((sent[0][0] - got[0][0]) / 1000) if sent else float('nan'):.0f} ms after that")
print("options declared:", ", ".join(l.split(" name ", 1)[1].split(" type ")[0] for _, l in got if l.startswith("option name")) or "none")
print("sent:", [l for _, l in sent if not l.startswith("isready")][:16])
# By time only: lines of the same microsecond keep the order they came in.
events = sorted([(t, "in", l) for t, l in sent] + [(t, "out", l) for t, l in got], key=lambda e: e[0])
silence, searching, last, last_pv, multipv = 0, False, 0, None, set()
for t, kind, l in events:
    if kind == "in" and l.startswith("go"):
        searching, last = True, t
    elif kind == "out":
        if searching:
            silence = max(silence, t - last)
            last = t
        if l.startswith("info") and " multipv " in l:
            multipv.add(l.split(" multipv ", 1)[1].split()[0])
        if l.startswith("info") and " pv " in l and (" multipv " not in l or " multipv 1 " in l):
            last_pv = l
        if l.startswith("bestmove"):
            searching = False
print(f"longest silence during a search: {silence / 1000:.0f} ms")
print("multipv lines seen:", sorted(multipv) or "none")
print("last line shown:", last_pv)
PY
echo "screenshots and logs in $out"
