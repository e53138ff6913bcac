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
# (UCI), the tip of the day is closed, and F2 (Tools > Analysis engine 1)
# starts the engine; screenshots follow, then Scid is closed. OUT_DIR then
# holds shot-NN-<step>.png, engine.in/engine.out (the UCI dialogue, each
# line stamped in microseconds) and summary.txt: when the engine's first line
# came after its start and Scid's first command after it (Scid sends "uci"
# only once the engine has spoken), the options declared, what Scid sent, the
# longest silence during a search and the last best line it could show.
#
# Seen with Scid 4.7.4 in this drive: "uci" follows the engine's first line
# within a millisecond (about 90 ms after the start), then uciok, the
# OwnBook setting, isready and readyok; but the analysis window does not come
# up on the headless screen and Scid sends no "go" before it is closed, so
# the analysis itself is not reached yet.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath -e "${1:-$root/build/sorrelgrange}")
run_dir=$(realpath -e "${2:-$root/build/data}")
out=$(realpath -m "${3:-$root/scid-analysis}")

need=()
for tool in scid:scid openbox:openbox xvfb-run:xvfb xauth:xauth xdotool:xdotool import:imagemagick; do
  command -v "${tool%%:*}" >/dev/null || [[ -x /usr/games/${tool%%:*} ]] || need+=("${tool##*:}")
done
if ((${#need[@]})); then
  echo "installing ${need[*]}"
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null ||
    { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null; }
fi
scid=$(command -v scid || echo /usr/games/scid)

rm -rf "$out"
mkdir -p "$out/home/.scid4.7/config"
# The engine behind a wrapper that keeps its dialogue, each line stamped with
# the microseconds of the clock; the start is stamped too.
cat >"$out/engine.sh" <<WRAP
#!/usr/bin/env bash
stamp() { while IFS= read -r l; do printf '%s %s\n' "\${EPOCHREALTIME/./}" "\$l"; done; }
echo "\${EPOCHREALTIME/./}" >"$out/engine.start"
"$engine" < <(tee >(stamp >"$out/engine.in")) > >(tee >(stamp >"$out/engine.out"))
WRAP
chmod +x "$out/engine.sh"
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
# The tip of the day closed, then F2 in the main window: the first
# analysis engine on the board's position.
tip=$(xdotool search --onlyvisible --name "Tip of the Day" | head -1)
[[ -n "$tip" ]] && xdotool windowactivate --sync "$tip" key Escape 2>/dev/null
sleep 1
main=$(xdotool search --pid "$pid" --onlyvisible --name "Scid" | head -1)
[[ -n "$main" ]] && xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key F2
sleep 4; shot analysing-4s
sleep 6; shot analysing-10s
sleep 6; shot analysing-16s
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
      f" first command from Scid {((sent[0][0] - start) / 1000) if sent else float('nan'):.0f} ms after it")
print("options declared:", ", ".join(l.split(" name ", 1)[1].split(" type ")[0] for _, l in got if l.startswith("option name")) or "none")
print("sent:", [l for _, l in sent if not l.startswith("isready")][:12])
# By time only: lines of the same microsecond keep the order they came in.
events = sorted([(t, "in", l) for t, l in sent] + [(t, "out", l) for t, l in got], key=lambda e: e[0])
silence, searching, last, last_pv = 0, False, 0, None
for t, kind, l in events:
    if kind == "in" and l.startswith("go"):
        searching, last = True, t
    elif kind == "out":
        if searching:
            silence = max(silence, t - last)
            last = t
        if l.startswith("info") and " pv " in l and (" multipv " not in l or " multipv 1 " in l):
            last_pv = l
        if l.startswith("bestmove"):
            searching = False
print(f"longest silence during a search: {silence / 1000:.0f} ms")
print("last line shown:", last_pv)
PY
echo "screenshots and logs in $out"
