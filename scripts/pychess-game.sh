#!/usr/bin/env bash
# One game under PyChess 1.0.3 (Debian's pychess) with its default settings,
# headless under Xvfb with the openbox window manager: PyChess's own engine
# (PyChess.py) plays White and this engine Black, at PyChess's default time
# control for blitz (5 minutes), with PyChess's opening book (its first 13
# plies, sent to the engine in edit mode). With HINT=1 PyChess's hint mode is
# on as well: a second copy of this engine analyses every position (analysis
# mode, edit mode, "exit", setboard). Not part of CI: it drives the GUI with
# xdotool clicks at fixed screen positions, takes minutes, and is meant to be
# looked at.
#
# usage: scripts/pychess-game.sh [ENGINE [RUN_DIR [OUT_DIR]]]
#   ENGINE   default build/sorrelgrange
#   RUN_DIR  the engine's working folder, with its book (default build/data)
#   OUT_DIR  where the screenshots and logs go (default pychess-game/, kept)
#
# OUT_DIR then holds shot-NN.png (every 20 s and at the end), pychess.log,
# engine-<pid>.in/.out (what PyChess sent each engine instance and what it
# answered) and summary.txt: per instance the number of "move" lines, error
# and refusal lines, whether it analysed, and how it ended. Look at the last
# screenshot for the result: the game must end normally (mate, draw, resign
# or time), not by "invalid engine move".
#
# Seen with PyChess 1.0.3: its analyser (started with HINT=1, and at the end
# of every game) sends "setboard 8/8/8/8/8/8/8/8 w - - 0 1" after each
# "exit", to stop engines that ignore "exit"; the engine refuses the empty
# board with "tellusererror Illegal position", which PyChess shows in a
# dialog ("The engine Sorrelgrange reports an error"). Its edit mode also
# lists the captured pieces it keeps beside the board on squares off the
# board ("P_8", "Pj1", "Q^4", "Rk2"); the engine answers each with an error
# line and ignores it.
#
# MINUTES=N sets the time control's minutes instead of PyChess's 5 (the
# dialog's "Blitz" entry), MAX_SECONDS (default 900) bounds the whole run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath -e "${1:-$root/build/sorrelgrange}")
run_dir=$(realpath -e "${2:-$root/build/data}")
out=$(realpath -m "${3:-$root/pychess-game}")
minutes=${MINUTES:-5}
max_seconds=${MAX_SECONDS:-900}

source "$root/scripts/gui-tools.sh"
need_gui_tools pychess:pychess openbox:openbox xvfb-run:xvfb xauth:xauth xdotool:xdotool scrot:scrot
pychess=$(command -v pychess || echo /usr/games/pychess)

rm -rf "$out"
mkdir -p "$out/home/.config/pychess"
# The engine behind a wrapper that keeps each instance's dialogue.
# Its process id is kept so that an instance still running at the end (an
# analyser whose input PyChess never closes) can be ended.
cat >"$out/engine.sh" <<WRAP
#!/usr/bin/env bash
"$engine" < <(tee "$out/engine-\$\$.in") > >(tee "$out/engine-\$\$.out") &
echo \$! >"$out/engine-\$\$.pid"
wait \$!
status=\$?
sleep 0.2
echo "exit status \$status" >>"$out/engine-\$\$.out"
WRAP
chmod +x "$out/engine.sh"
# PyChess finds the engine in engines.json; the list of players is sorted by
# name after "Human Being": 1 PyChess.py, 2 Sorrelgrange.
cat >"$out/home/.config/pychess/engines.json" <<JSON
[{"name": "Sorrelgrange", "protocol": "xboard", "command": "$out/engine.sh",
  "workingDirectory": "$run_dir", "recheck": true, "country": "unknown"}]
JSON
# Only the start-up dialogs are turned off, and the new-game dialog's players
# and minutes chosen; every other setting is PyChess's default.
cat >"$out/home/.config/pychess/config" <<CONF
[General]
show_tip_at_startup = False
dont_show_externals_at_startup = True
whitePlayerCombobox = 1
blackPlayerCombobox = 2
ngblitz min = $minutes
hint_mode = $([[ ${HINT:-0} == 1 ]] && echo True || echo False)
CONF

cat >"$out/session.sh" <<SESSION
#!/usr/bin/env bash
# Runs inside Xvfb.
export HOME="$out/home"
cd "$out"
openbox >openbox.log 2>&1 &
sleep 1
"$pychess" >pychess.log 2>&1 &
pychess_pid=\$!
sleep 15                      # engine discovery
scrot shot-00.png
# The toolbar's "New Game" button (GTK ignores synthetic key events sent to
# a window, so the pointer clicks it; openbox puts the 710x700 main window at
# the same place of the 1280x900 screen every time) opens the dialog with
# both players' engines.
xdotool mousemove 342 71 click 1
sleep 3
# Its time control: "Blitz" (PyChess's default choice is "Untimed", in which
# it sends no clock and the engine keeps its own practically unlimited
# budget), then "Start Game".
xdotool mousemove 571 376 click 1
sleep 1
scrot shot-01.png             # the new-game dialog
xdotool mousemove 792 608 click 1
start=\$(date +%s)
n=2
while kill -0 \$pychess_pid 2>/dev/null; do
  sleep 20
  scrot "\$(printf 'shot-%02d.png' \$n)"
  n=\$((n + 1))
  # The game is over when PyChess tells the engine the result, or when the
  # engine instance that plays (the one told "go") has printed nothing for
  # 40 seconds (PyChess 1.0.3 sends no "result" after a game between two
  # engines). The hint analyser goes on analysing the last position.
  if grep -lq '^result' engine-*.in 2>/dev/null; then sleep 5; break; fi
  player=\$(grep -l '^go' engine-*.in 2>/dev/null | head -1)
  if [[ -n \$player ]]; then
    idle=\$((\$(date +%s) - \$(stat -c %Y "\${player%.in}.out")))
    if ((idle > 40)); then break; fi
  fi
  (( \$(date +%s) - start < $max_seconds )) || break
done
scrot "\$(printf 'shot-%02d.png' \$n)"
kill \$pychess_pid 2>/dev/null
sleep 3
SESSION
chmod +x "$out/session.sh"

timeout -k 10 $((max_seconds + 120)) xvfb-run -a -s "-screen 0 1280x900x24" "$out/session.sh" || true
for f in "$out"/engine-*.pid; do
  [[ -e $f ]] && kill "$(cat "$f")" 2>/dev/null || true
done

{
  for f in "$out"/engine-*.out; do
    [[ -e $f ]] || continue
    id=$(basename "$f" .out)
    moves=$(grep -c '^move ' "$f" || true)
    errors=$(grep -cE '^(Error|tellusererror)' "$f" || true)
    analyses=$(grep -c '^analyze' "$out/$id.in" || true)
    echo "$id: $moves moves, $errors error/refusal lines, analyze sent $analyses times, $(tail -n 1 "$f")"
    grep -E '^(Error|tellusererror)' "$f" | sort | uniq -c | sed 's/^/    /' || true
  done
  grep -iE 'invalid|illegal' "$out/pychess.log" | head -5 | sed 's/^/pychess.log: /' || true
} | tee "$out/summary.txt"
echo "screenshots and logs in $out"
