#!/usr/bin/env bash
# A short match under Debian's xboard with the engine in UCI mode, through
# Debian's polyglot adapter (xboard's -fUCI), against fairymax, headless
# under Xvfb.
#
# usage: uci_match.sh ENGINE --run-dir DIR [--games N] [--keep]
#
# ENGINE is the sorrelgrange executable; it runs from DIR, its working
# folder (settings file and book), which xboard hands to polyglot (-fd).
# xboard starts "polyglot -noini -ec ENGINE -ed DIR", talks xboard to it, and
# polyglot talks UCI to the engine: "uci" as its first line, "setoption name
# Hash", "ucinewgame" for every game, "position startpos moves ..." and
# "go wtime .. btime .." for every move, "quit" at the end. One engine
# process plays every game.
#
# The test fails when a game is not finished with a proper result, ends by an
# illegal move, a false claim or a time forfeit, when an engine process does
# not end with status 0, when the engine gives no move ("bestmove 0000") or
# answers anything with an "info string" that reports a refusal (a position
# or move it could not take, an unknown command or option). --keep leaves the
# work folder (logs, the engine's input and output, PGN) in place.
set -uo pipefail

die() { echo "uci_match: $*" >&2; exit 1; }

[[ $# -ge 1 ]] || die "usage: uci_match.sh ENGINE --run-dir DIR [--games N] [--keep]"
engine=$(realpath -e "$1") || die "engine $1 not found"
[[ -x "$engine" ]] || die "engine $engine is not executable"
shift
run_dir=""
games=2
keep=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --run-dir) run_dir=$(realpath -e "$2") || die "run folder $2 not found"; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) die "unknown argument $1" ;;
  esac
done
[[ -n "$run_dir" ]] || die "--run-dir is needed"

# ---- packages -------------------------------------------------------------
source "$(dirname "$0")/packages.sh"
need_commands uci_match xboard=xboard polyglot=polyglot fairymax=fairymax xvfb-run=xvfb xauth=xauth

work=$(mktemp -d /tmp/uci_match.XXXXXX)
cleanup() {
  if [[ $keep -eq 1 ]]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# polyglot saves its settings under $HOME/.polyglot: a private HOME.
mkdir -p "$work/home" "$work/fairymax" "$work/exits"

# ---- the engine behind a wrapper that copies its input and output and -----
# records how it ended (xboard's log shows only the xboard side of polyglot).
cat >"$work/engine.sh" <<EOF
#!/usr/bin/env bash
id=\$\$
echo started >"$work/exits/\$id.start"
tee "$work/exits/\$id.in" | "$engine" | tee "$work/exits/\$id.out"
echo "\${PIPESTATUS[1]}" >"$work/exits/\$id.status"
EOF
chmod +x "$work/engine.sh"

# ---- the match ---------------------------------------------------------------
# 6 s + 0.1 s a move each, adjudicated as tests/e2e/xboard_match.sh does.
# fairymax freezes on "computer" after "force", hence the empty second
# computer string.
start=$(date +%s)
(
  cd "$work" || exit 1
  HOME=$work/home timeout -k 5 150 xvfb-run -a -s "-screen 0 800x600x24" xboard \
    -noGUI -xexit -saveSettingsOnExit false -soundProgram "" \
    -fcp "$work/engine.sh" -fUCI -fd "$run_dir" \
    -scp fairymax -sd "$work/fairymax" -secondComputerString '' \
    -mg "$games" -tc 0:06 -inc 0.1 -autoflag -matchPause 300 -xponder \
    -adjudicateDrawMoves 40 -adjudicateLossThreshold -600 -checkMates true -testClaims true -materialDraws true -trivialDraws true \
    -sgf "$work/games.pgn" -debug -nameOfDebugFile "$work/xboard.debug" -engineDebugOutput 1
) >"$work/xboard.log" 2>&1
xboard_status=$?
elapsed=$(( $(date +%s) - start ))
echo "uci_match: xboard ended with status $xboard_status after ${elapsed}s"

failures=()
if [[ $xboard_status -eq 124 ]]; then
  failures+=("xboard still running after 150 s")
elif [[ $xboard_status -ne 0 ]]; then
  failures+=("xboard ended with status $xboard_status")
fi
grep -q 'polyglot -noini' "$work/xboard.debug" 2>/dev/null || failures+=("xboard did not start the engine through polyglot")
grep -m1 -o 'PolyGlot [0-9.]*' "$work/xboard.debug" 2>/dev/null | sed 's/^/  /'

# ---- the games -----------------------------------------------------------------
if [[ -r "$work/games.pgn" ]]; then
  echo "---- results"
  grep -E '^\[(White|Black|Result) ' "$work/games.pgn" | paste - - - | sed 's/^/  /'
  grep -oE '\{[^}]*\} *(1-0|0-1|1/2-1/2|\*)' "$work/games.pgn" | sed 's/^/  /'
  results=$(grep -cE '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$work/games.pgn")
  [[ $results -eq $games ]] || failures+=("$results finished games in the PGN, expected $games")
  grep -qE '^\[Result "\*"\]' "$work/games.pgn" && failures+=("a game without result")
  sorrelgrange_games=$(grep -cE '^\[(White|Black) "Sorrelgrange' "$work/games.pgn")
  [[ $sorrelgrange_games -eq $games ]] || failures+=("the engine played $sorrelgrange_games of $games games")
  if bad=$(grep -oiE '\{[^}]*(illegal|invalid|on time|flag|forfeit|false|error|crash|disconnect|abort|exit)[^}]*\}' "$work/games.pgn"); then
    failures+=("abnormal game end: $bad")
  fi
else
  failures+=("xboard wrote no PGN file")
fi

# ---- each engine process -------------------------------------------------------
starts=$(ls "$work/exits" | grep -c '\.start$')
echo "---- engine processes: $starts"
[[ $starts -ge 1 ]] || failures+=("the engine was never started")
for s in "$work"/exits/*.start; do
  [[ -e $s ]] || continue
  id=${s%.start}
  if [[ ! -r $id.status ]]; then
    failures+=("engine process $(basename "$id") left no exit status (killed?)")
  elif [[ $(cat "$id.status") != 0 ]]; then
    failures+=("engine process $(basename "$id") ended with status $(cat "$id.status")")
  fi
done

# ---- what the engine was told and answered ----------------------------------------
cat "$work"/exits/*.in 2>/dev/null >"$work/engine_input.txt"
cat "$work"/exits/*.out 2>/dev/null >"$work/engine_output.txt"
echo "---- commands polyglot sent (count, first word)"
awk '{print $1}' "$work/engine_input.txt" | sort | uniq -c | sed 's/^/  /'
grep -q '^uci' "$work/engine_input.txt" || failures+=("polyglot never sent uci")
grep -q '^uciok' "$work/engine_output.txt" || failures+=("the engine never answered uciok")
moves=$(grep -c '^bestmove ' "$work/engine_output.txt")
echo "---- engine moves played: $moves"
[[ $moves -gt 0 ]] || failures+=("the engine played no move")
grep -q '^bestmove 0000' "$work/engine_output.txt" && failures+=("the engine answered bestmove 0000")
echo "---- engine info strings (count, line)"
grep '^info string' "$work/engine_output.txt" | sed 's/ [0-9][0-9]* of [0-9][0-9]* / N of M /' | sort | uniq -c | sed 's/^/  /'
if bad=$(grep -E '^info string' "$work/engine_output.txt" | grep -vE '^info string book move [0-9]+ of [0-9]+ for this position$'); then
  failures+=("engine info strings: $(sort -u <<<"$bad" | tr '\n' ';')")
fi
if [[ -r "$work/xboard.debug" ]] && grep -E '^[0-9]+ <second *: *Illegal move' "$work/xboard.debug"; then
  failures+=("fairymax refused a move of the engine")
fi

if [[ ${#failures[@]} -gt 0 ]]; then
  keep=1
  printf 'FAIL: %s\n' "${failures[@]}"
  exit 1
fi
echo "uci_match: $games games finished normally in ${elapsed}s"
exit 0
