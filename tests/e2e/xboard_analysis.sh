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

export PATH="$PATH:/usr/games"
missing=()
command -v xboard >/dev/null || missing+=(xboard)
command -v xvfb-run >/dev/null || missing+=(xvfb)
command -v xauth >/dev/null || missing+=(xauth)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "xboard_analysis: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1; then
    apt-get update -qq >/dev/null 2>&1 || die "apt-get update failed"
    apt-get install -y -qq "${missing[@]}" >/dev/null || die "apt-get install ${missing[*]} failed"
  fi
fi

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
  / >first *: / { sub(/^[0-9]+ >first *: /, ""); print "> " $0; next }
  / <first *: / { sub(/^[0-9]+ <first *: /, ""); print "< " $0 }
' "$debug" >"$work/dialogue.txt"
python3 - "$work/dialogue.txt" <<'PY' || failures+=("the dialogue broke a rule (above)")
import re, sys
thinking = re.compile(r"\d+ -?\d+ -?\d+ \d+( [a-h][1-8][a-h][1-8][nbrq]?)*$")
move = re.compile(r"[a-h][1-8][a-h][1-8][nbrq]?$")
analyzing = exited = False
positions = searched = 0   # positions set up while analysing, and those with lines
last_depth = 0
seen_here = False
bad = []
for line in open(sys.argv[1], encoding="latin-1"):
    side, text = line[0], line[2:].rstrip("\n")
    if side == ">":
        if text == "analyze":
            analyzing, positions, last_depth, seen_here = True, positions + 1, 0, False
        elif analyzing and (move.match(text) or text in ("undo", "new") or text.startswith("setboard")):
            searched += seen_here
            positions, last_depth, seen_here = positions + 1, 0, False
        elif text == "exit" and analyzing:
            searched += seen_here
            analyzing, exited = False, True
        continue
    if thinking.match(text):
        depth = int(text.split()[0])
        if not analyzing:
            bad.append(f"thinking line outside analysis: {text}")
        elif depth != last_depth + 1:
            bad.append(f"depth {depth} after {last_depth}: {text}")
        last_depth, seen_here = depth, True
    elif text.startswith(("Error", "tellusererror", "move ")):
        bad.append(f"engine line: {text}")
print(f"positions analysed: {positions}, with thinking lines: {searched}, exit sent: {exited}")
if not exited:
    bad.append('xboard never sent "exit"')
if positions < 2 or searched != positions:
    bad.append(f"thinking lines for {searched} of {positions} positions")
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
