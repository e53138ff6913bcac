#!/usr/bin/env bash
# A strength level set from xboard itself: one short game under Debian's
# xboard (headless under Xvfb) against fairymax, with the engine's Skill
# Level given as xboard's -firstOptions. The engine declares its options
# after "feature done=1"; the test fails unless xboard accepts them and
# sends "option Skill Level=6", the engine then thinks no deeper than that
# level allows (three plies, four in about a tenth of its moves) at any move, plays legal moves to a finished game and
# prints no Error line but its refusal of fairymax's draw offers.
# usage: xboard_strength.sh BUILD_DIR
set -uo pipefail
die() { echo "xboard_strength: $*" >&2; exit 1; }
build=$(cd "${1:?usage: xboard_strength.sh BUILD_DIR}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/tests/e2e/packages.sh"
need_commands xboard_strength xboard=xboard fairymax=fairymax xvfb-run=xvfb xauth=xauth
bash "$repo/scripts/make-run-dir.sh" "$build/sorrelgrange" "$build/data" >/dev/null || die "no run folder"

work=$(mktemp -d /tmp/xboard_strength.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/fairymax"
cat >"$work/engine.sh" <<EOF
#!/usr/bin/env bash
"$build/sorrelgrange" | tee -a "$work/engine_output.txt"
EOF
chmod +x "$work/engine.sh"

(
  cd "$work" || exit 1
  HOME=$work/home timeout -k 5 120 xvfb-run -a -s "-screen 0 800x600x24" xboard \
    -noGUI -xexit -saveSettingsOnExit false -soundProgram "" \
    -fcp "$work/engine.sh" -fd "$build/data" -firstOptions "Skill Level=6" \
    -scp fairymax -sd "$work/fairymax" -secondComputerString '' \
    -mg 1 -tc 0:05 -inc 0.1 -autoflag -xponder -adjudicateDrawMoves 40 -adjudicateLossThreshold -600 \
    -checkMates true -testClaims true -materialDraws true -trivialDraws true \
    -sgf "$work/games.pgn" -debug -nameOfDebugFile "$work/xboard.debug" -engineDebugOutput 1
) >"$work/xboard.log" 2>&1
status=$?

failures=()
[[ $status -eq 0 ]] || failures+=("xboard ended with status $status")
grep -qE '^[0-9]+ >first *: *option Skill Level=6$' "$work/xboard.debug" ||
  failures+=("xboard did not send option Skill Level=6")
grep -qE '^[0-9]+ >first *: *rejected option' "$work/xboard.debug" && failures+=("xboard rejected an option feature")
grep -qE '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$work/games.pgn" 2>/dev/null || failures+=("the game has no result")
if bad=$(grep -oiE '\{[^}]*(illegal|invalid|on time|flag|forfeit|false|error|crash)[^}]*\}' "$work/games.pgn"); then
  failures+=("abnormal game end: $bad")
fi
moves=$(grep -c '^move ' "$work/engine_output.txt")
deepest=$(grep -E '^[0-9]+ -?[0-9]+ [0-9]+ [0-9]+' "$work/engine_output.txt" | cut -d' ' -f1 | sort -n | tail -1)
echo "xboard_strength: $moves moves, deepest thinking line ${deepest:-none}"
[[ $moves -gt 0 ]] || failures+=("the engine played no move")
[[ -n $deepest && $deepest -le 4 ]] || failures+=("thinking to depth ${deepest:-none} at Skill Level 6 (at most 4)")
if bad=$(grep -E '^Error' "$work/engine_output.txt" | grep -vE '^Error \(unknown command\): draw$'); then
  failures+=("engine error lines: $(sort -u <<<"$bad" | tr '\n' ';')")
fi
if [[ ${#failures[@]} -gt 0 ]]; then
  printf 'xboard_strength FAILED: %s\n' "${failures[@]}"
  tail -20 "$work/xboard.debug"
  exit 1
fi
echo "xboard_strength: passed"
