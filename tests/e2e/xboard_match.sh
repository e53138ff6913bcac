#!/usr/bin/env bash
# A short match under Debian's xboard against fairymax, headless under Xvfb.
#
# usage: xboard_match.sh ENGINE [--run-dir DIR] [--games N] [--positions FILE] [--keep]
#
# ENGINE is the sorrelgrange executable. It runs from DIR, a folder holding
# its book (and a sorrelgrange_5_00.ini naming it, unless the book has the
# default name): xboard stops reading an engine whose start-up says "not
# found", as a missing book would. Without
# --run-dir a folder is made here with a small book compiled by the engine's
# own "makebookpgn" (from pgn-extract's eco.pgn when installed, otherwise from
# a few games written below).
#
# The test fails when a game is not finished with a proper result, ends by an
# illegal move, a false claim or a time forfeit, when the engine process does
# not end with status 0 after each game, when it stops playing ("(no legal
# moves)") or when it prints an "Error" line other than its reply to
# fairymax's draw offer (see ALLOWED_ERRORS). --keep leaves the work folder
# (logs, PGN) in place and prints its name.
#
# --positions FILE starts game N from the Nth FEN of FILE (xboard's -lpf with
# -lpi -1). The engine declares no "setboard", so xboard sends each position
# in edit mode ("a2a3" first when Black is to move); the test then also fails
# when a game did not start from its position, when the engine was sent no
# edit mode or when it refused a position ("tellusererror").
set -uo pipefail

die() { echo "xboard_match: $*" >&2; exit 1; }

[[ $# -ge 1 ]] || die "usage: xboard_match.sh ENGINE [--run-dir DIR] [--games N] [--positions FILE] [--keep]"
engine=$(realpath -e "$1") || die "engine $1 not found"
[[ -x "$engine" ]] || die "engine $engine is not executable"
shift
run_dir=""
games=3
positions=""
keep=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --run-dir) run_dir=$(realpath -e "$2") || die "run folder $2 not found"; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --positions) positions=$(realpath -e "$2") || die "position file $2 not found"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) die "unknown argument $1" ;;
  esac
done

# ---- packages -------------------------------------------------------------
source "$(dirname "$0")/packages.sh"
need_commands xboard_match xboard=xboard fairymax=fairymax xvfb-run=xvfb xauth=xauth

work=$(mktemp -d /tmp/xboard_match.XXXXXX)
cleanup() {
  if [[ $keep -eq 1 ]]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/fairymax" "$work/exits"

# ---- run folder with a book -----------------------------------------------
if [[ -z "$run_dir" ]]; then
  run_dir=$work/run
  mkdir -p "$run_dir"
  eco=$(dpkg -L pgn-extract 2>/dev/null | grep '/eco\.pgn$' | head -1)
  if [[ -n "$eco" && -r "$eco" ]]; then
    cp "$eco" "$run_dir/games.pgn"
  else
    cat >"$run_dir/games.pgn" <<'EOF'
[Event "Ruy Lopez"]
[Result "*"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O *

[Event "Sicilian"]
[Result "*"]

1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be2 e5 7. Nb3 Be7 *

[Event "Queen's Gambit Declined"]
[Result "*"]

1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 Nbd7 7. Rc1 c6 *

[Event "King's Indian"]
[Result "*"]

1. d4 Nf6 2. c4 g6 3. Nc3 Bg7 4. e4 d6 5. Nf3 O-O 6. Be2 e5 7. O-O Nc6 *

[Event "English"]
[Result "*"]

1. c4 e5 2. Nc3 Nf6 3. Nf3 Nc6 4. g3 d5 5. cxd5 Nxd5 6. Bg2 Nb6 *
EOF
  fi
  printf 'makebookpgn\ngames.pgn\nbook.srg\n20\nexit\n' | (cd "$run_dir" && "$engine") >"$work/makebook.log" 2>&1 \
    || die "makebookpgn failed, see $work/makebook.log"
  grep -q '^Finished!' "$work/makebook.log" || { tail -5 "$work/makebook.log"; die "book not compiled"; }
  printf '#OPENING_BOOK_FILENAME book.srg\n' >"$run_dir/sorrelgrange_5_00.ini"
fi
# The engine's start-up must not say "not found" (xboard would stop reading it).
startup=$(cd "$run_dir" && "$engine" </dev/null)
if grep -E 'not found|No such file|Permission denied|can.t alloc' <<<"$startup"; then
  die "the engine's start-up in $run_dir prints a line that xboard takes for a failed start"
fi

# ---- the engine behind a wrapper that records how each instance ends -----
# xboard restarts the engine for every game (it declares reuse=0). Each
# instance's output is copied to its own log, its exit status to its own file.
cat >"$work/engine.sh" <<EOF
#!/usr/bin/env bash
id=\$\$
echo started >"$work/exits/\$id.start"
"$engine" | tee "$work/exits/\$id.out"
echo "\${PIPESTATUS[0]}" >"$work/exits/\$id.status"
EOF
chmod +x "$work/engine.sh"

# ---- the match ---------------------------------------------------------------
# 6 s + 0.1 s a move each. So that the whole match stays short, xboard
# adjudicates: a game still going after 40 moves is a draw, and a game in
# which both engines agree for 6 plies that one side is 6 pawns down is lost
# for that side. fairymax freezes on "computer" after "force", hence the
# empty second computer string.
start_options=()
[[ -n "$positions" ]] && start_options=(-lpf "$positions" -lpi -1)
start=$(date +%s)
(
  cd "$work" || exit 1
  HOME=$work/home timeout -k 5 150 xvfb-run -a -s "-screen 0 800x600x24" xboard \
    -noGUI -xexit -saveSettingsOnExit false -soundProgram "" \
    -fcp "$work/engine.sh" -fd "$run_dir" \
    -scp fairymax -sd "$work/fairymax" -secondComputerString '' \
    -mg "$games" -tc 0:06 -inc 0.1 -autoflag -matchPause 300 -xponder \
    -adjudicateDrawMoves 40 -adjudicateLossThreshold -600 -checkMates true -testClaims true -materialDraws true -trivialDraws true \
    "${start_options[@]}" -sgf "$work/games.pgn" -debug -nameOfDebugFile "$work/xboard.debug" -engineDebugOutput 1
) >"$work/xboard.log" 2>&1
xboard_status=$?
elapsed=$(( $(date +%s) - start ))
echo "xboard_match: xboard ended with status $xboard_status after ${elapsed}s"

failures=()
if [[ $xboard_status -eq 124 ]]; then
  failures+=("xboard still running after 150 s")
elif [[ $xboard_status -ne 0 ]]; then
  failures+=("xboard ended with status $xboard_status")
fi

# ---- the games -----------------------------------------------------------------
if [[ -r "$work/games.pgn" ]]; then
  echo "---- results"
  grep -E '^\[(White|Black|Result) ' "$work/games.pgn" | paste - - - | sed 's/^/  /'
  # The comment that xboard writes after the last move names how the game ended.
  grep -oE '\{[^}]*\} *(1-0|0-1|1/2-1/2|\*)' "$work/games.pgn" | sed 's/^/  /'
  results=$(grep -cE '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$work/games.pgn")
  [[ $results -eq $games ]] || failures+=("$results finished games in the PGN, expected $games")
  grep -qE '^\[Result "\*"\]' "$work/games.pgn" && failures+=("a game without result")
  if bad=$(grep -oiE '\{[^}]*(illegal|invalid|on time|flag|forfeit|false|error|crash|disconnect|abort|exit)[^}]*\}' "$work/games.pgn"); then
    failures+=("abnormal game end: $bad")
  fi
else
  failures+=("xboard wrote no PGN file")
fi

# ---- each engine instance ----------------------------------------------------
starts=$(ls "$work/exits" | grep -c '\.start$')
echo "---- engine instances: $starts"
[[ $starts -ge $games ]] || failures+=("the engine was started $starts times for $games games")
for s in "$work"/exits/*.start; do
  [[ -e $s ]] || continue
  id=${s%.start}
  if [[ ! -r $id.status ]]; then
    failures+=("engine instance $(basename "$id") left no exit status (killed?)")
  elif [[ $(cat "$id.status") != 0 ]]; then
    failures+=("engine instance $(basename "$id") ended with status $(cat "$id.status")")
  fi
done

# ---- the engine's own lines ------------------------------------------------------
# Its reply to the opponent's "draw" offer is expected: the engine does not
# know the word, so it is tried as a move and refused like any unknown word,
# which leaves the game running (xboard's end-of-game "result" is accepted
# silently). Every other "Error" line (a refused opponent move, an unknown
# command during play or in edit mode) counts as a failure.
ALLOWED_ERRORS='^Error \(unknown command\): draw$'
cat "$work"/exits/*.out 2>/dev/null >"$work/engine_output.txt"
echo "---- engine Error lines (count, line)"
grep -E '^Error' "$work/engine_output.txt" | sort | uniq -c | sed 's/^/  /'
if bad=$(grep -E '^Error' "$work/engine_output.txt" | grep -vE "$ALLOWED_ERRORS"); then
  failures+=("engine error lines: $(sort -u <<<"$bad" | tr '\n' ';')")
fi
if grep -q '^(no legal moves)' "$work/engine_output.txt"; then
  failures+=("the engine stopped playing: (no legal moves)")
fi
moves=$(grep -c '^move ' "$work/engine_output.txt")
echo "---- engine moves played: $moves"
[[ $moves -gt 0 ]] || failures+=("the engine played no move")
# Illegal-move replies from fairymax to the engine's moves show in the debug log.
if [[ -r "$work/xboard.debug" ]] && grep -E '^[0-9]+ <second *: *Illegal move' "$work/xboard.debug"; then
  failures+=("fairymax refused a move of the engine")
fi

# ---- games from a position file -----------------------------------------------
if [[ -n "$positions" ]]; then
  setups=$(grep -c '^\[SetUp "1"\]' "$work/games.pgn" 2>/dev/null)
  [[ ${setups:-0} -eq $games ]] || failures+=("${setups:-0} games started from a set-up position, expected $games")
  fens=$(grep -oE '^\[FEN "[^ ]+ [wb]' "$work/games.pgn" 2>/dev/null | sed 's/^\[FEN "//')
  want=$(head -n "$games" "$positions" | cut -d' ' -f1,2)
  [[ "$fens" == "$want" ]] || failures+=("the games did not start from the file's positions in order")
  edits=$(grep -cE '^[0-9]+ >first *: edit$' "$work/xboard.debug" 2>/dev/null)
  echo "---- positions sent in edit mode: ${edits:-0}"
  [[ ${edits:-0} -ge $games ]] || failures+=("the engine was sent edit mode ${edits:-0} times for $games games")
  if grep -q '^tellusererror' "$work/engine_output.txt"; then
    failures+=("the engine refused a position: $(grep -m1 '^tellusererror' "$work/engine_output.txt")")
  fi
fi

if [[ ${#failures[@]} -gt 0 ]]; then
  keep=1
  printf 'FAIL: %s\n' "${failures[@]}"
  exit 1
fi
echo "xboard_match: $games games finished normally in ${elapsed}s"
exit 0
