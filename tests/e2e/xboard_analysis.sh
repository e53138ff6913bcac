#!/usr/bin/env bash
# Analysis mode under Debian's xboard, headless under Xvfb: xboard's
# "Analyze File" steps through a short game (tests/e2e/analysis.pgn), one
# move every TD seconds, with the engine analysing each position, and sends
# "exit" after the last move.
#
# usage: xboard_analysis.sh ENGINE --run-dir DIR [--keep]
#
# Fails unless the engine printed thinking lines for every position xboard
# set up (a fresh search from depth 1 after each move), printed none once
# "exit" had been sent, printed no "Error" or "tellusererror" line and never
# played a move, and ended through "quit" (with status 0). xboard
# does not end by itself after the file: the script waits for "exit" in its
# debug log, lets two seconds pass, and then ends it (xboard then sends
# "quit"). DIR is the engine's working folder: it must hold its book, as
# xboard stops reading an engine whose start-up says "not found".
set -uo pipefail

die() { echo "xboard_analysis: $*" >&2; exit 1; }

[[ $# -ge 1 ]] || die "usage: xboard_analysis.sh ENGINE --run-dir DIR [--keep]"
engine=$(realpath -e "$1") || die "engine $1 not found"
shift
run_dir=""
keep=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --run-dir) run_dir=$(realpath -e "$2") || die "run folder $2 not found"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) die "unknown argument $1" ;;
  esac
done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
game=$here/analysis.pgn
TD=1

source "$(dirname "$0")/packages.sh"
need_commands xboard_analysis xboard=xboard xvfb-run=xvfb xauth=xauth

work=$(mktemp -d /tmp/xboard_analysis.XXXXXX)
cleanup() {
  if [[ $keep -eq 1 ]]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
mkdir -p "$work/home"
[[ -n "$run_dir" ]] || die "no --run-dir given"

# The engine behind a wrapper that keeps its output and its exit status.
cat >"$work/engine.sh" <<WRAP
#!/usr/bin/env bash
"$engine" | tee "$work/engine.out"
echo "\${PIPESTATUS[0]}" >"$work/engine.status"
WRAP
chmod +x "$work/engine.sh"

(
  cd "$work" || exit 1
  HOME=$work/home exec timeout -k 5 120 xvfb-run -a -s "-screen 0 1024x768x24" xboard \
    -xexit -saveSettingsOnExit false -soundProgram "" \
    -fcp "$work/engine.sh" -fd "$run_dir" \
    -lgf "$game" -initialMode AnalyzeFile -td $TD \
    -debug -nameOfDebugFile "$work/xboard.debug" -engineDebugOutput 1
) >"$work/xboard.log" 2>&1 &
xboard_job=$!

# Wait for "exit", then two seconds more, then end xboard.
for _ in $(seq 1 100); do
  grep -qE '^[0-9]+ >first *: exit$' "$work/xboard.debug" 2>/dev/null && break
  kill -0 $xboard_job 2>/dev/null || break
  sleep 1
done
sleep 2
# End xboard itself (it then sends "quit" to the engine): the process named
# xboard below the job started here (timeout, xvfb-run's shell, xboard).
descendants() { local p; for p in $(ps -o pid= --ppid "$1"); do echo "$p"; descendants "$p"; done; }
for pid in $(descendants $xboard_job); do
  [[ $(ps -o comm= -p "$pid" 2>/dev/null) == xboard ]] && kill -TERM "$pid" 2>/dev/null
done
for _ in $(seq 1 20); do kill -0 $xboard_job 2>/dev/null || break; sleep 0.5; done
kill -TERM $xboard_job 2>/dev/null
wait $xboard_job 2>/dev/null

failures=()
debug=$work/xboard.debug
[[ -r $debug ]] || die "xboard wrote no debug log"
# "<first : " lines are the engine's, ">first : " lines xboard's; each starts
# with xboard's milliseconds.
awk '
  / >first *: / { t = $1; sub(/^[0-9]+ >first *: /, ""); print t " > " $0; next }
  / <first *: / { t = $1; sub(/^[0-9]+ <first *: /, ""); print t " < " $0 }
' "$debug" >"$work/dialogue.txt"
# A line that the engine printed before it read xboard's last command may
# reach xboard after it: a thinking line that goes on with the search in
# progress (the next depth) counts for the position before, if it arrives
# within LATE_MS of the change. Every new search starts at depth 1.
python3 - "$work/dialogue.txt" <<'PY' || failures+=("the dialogue broke a rule (above)")
import re, sys
LATE_MS = 1000
thinking = re.compile(r"\d+ -?\d+ -?\d+ \d+( [a-h][1-8][a-h][1-8][nbrq]?)*$")
move = re.compile(r"[a-h][1-8][a-h][1-8][nbrq]?$")
analyzing = exited = False
positions = starts = 0   # positions set up while analysing; searches begun
last_depth = 0
changed_at = None        # when the last change (or "exit") was sent
bad = []
for line in open(sys.argv[1], encoding="latin-1"):
    stamp, side, text = line.split(" ", 2)
    stamp, text = int(stamp), text.rstrip("\n")
    if side == ">":
        if text == "analyze" or (analyzing and (move.match(text) or text in ("undo", "new") or text.startswith("setboard"))):
            analyzing, positions, changed_at = True, positions + 1, stamp
        elif text == "exit" and analyzing:
            analyzing, exited, changed_at = False, True, stamp
        continue
    if thinking.match(text):
        depth = int(text.split()[0])
        late = changed_at is not None and stamp - changed_at <= LATE_MS
        if depth == 1 and analyzing:
            starts += 1
        elif depth == last_depth + 1 and (analyzing or late):
            pass
        elif not analyzing:
            bad.append(f"thinking line after exit: {text}")
        else:
            bad.append(f"depth {depth} after {last_depth}: {text}")
        last_depth = depth
    elif text.startswith(("Error", "tellusererror", "move ")):
        bad.append(f"engine line: {text}")
print(f"positions analysed: {positions}, searches started: {starts}, exit sent: {exited}")
if not exited:
    bad.append('xboard never sent "exit"')
if positions < 2 or starts != positions:
    bad.append(f"{starts} searches started for {positions} positions")
for b in bad[:10]:
    print("  " + b)
sys.exit(1 if bad else 0)
PY
# The exit actions' last line shows that "quit" ended the engine (xboard may
# end the wrapper before it records the status; a status it did record must
# be 0).
if [[ $(tail -n 1 "$work/engine.out" 2>/dev/null) != "Transposition table memory freed." ]]; then
  failures+=("the engine did not end through quit: $(tail -n 1 "$work/engine.out" 2>/dev/null)")
fi
if [[ -r $work/engine.status && $(cat "$work/engine.status") != 0 ]]; then
  failures+=("the engine ended with status $(cat "$work/engine.status")")
fi
if [[ ${#failures[@]} -gt 0 ]]; then
  keep=1
  printf 'FAIL: %s\n' "${failures[@]}"
  exit 1
fi
echo "xboard_analysis: the engine analysed every position and stopped on exit"
exit 0
