#!/usr/bin/env bash
# Measures the strength levels on Stockfish's UCI_Elo scale (not part of CI:
# it plays for an hour or more).
#
#   bash scripts/calibrate-strength.sh [ENGINE]      (default build/sorrelgrange)
#
# Plays, JOBS games at a time (default 1) under nice, at 10 s + 0.1 s a side
# (TC_MS and INC_MS change it), with the project's own UCI match runner
# (scripts/strength_match.py):
#   - skill levels against Debian's Stockfish 15.1 (/usr/games/stockfish, one
#     thread, 16 MB) with UCI_LimitStrength on at UCI_Elo points from 1350
#     (its lowest) up to about the engine's full strength;
#   - a ladder of the even levels, each against the next, which carries the
#     scale below 1350.
# The table of docs/strength.md came from JOBS=13 ROUNDS=60, stopped after about 55
# minutes (2,110 games), then seven E<rating> labels for half an hour.
# ROUNDS rounds (default 10) of two games (one with each colour) per pair,
# the pairs taken in turn so that a run cut short still covers every point.
# The games go to calibrate-strength/results.txt (appended: a second run adds
# to the first); then the fit prints the table of ratings with their 95 %
# intervals and games. PAIRS="L8:SF1350 L4:L8" plays only those pairs.
# search/strength.h's RATING_TABLE is the table of such a run.
#
# A label "E<rating>" is this engine asked for that rating (UCI_LimitStrength
# on, UCI_Elo <rating>): PAIRS="E1000:L8 E1000:L4 ..." checks the table's
# labels after a calibration, and the fit prints how far each measured
# rating is from the rating asked for. Keep JOBS below the free cores: each
# game has one engine thinking at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=$(realpath "${1:-build/sorrelgrange}")
STOCKFISH=${STOCKFISH:-/usr/games/stockfish}
ROUNDS=${ROUNDS:-10}
JOBS=${JOBS:-1}
OUT=calibrate-strength
mkdir -p "$OUT/run"
RESULTS="$OUT/results.txt"
[[ -x "$ENGINE" ]] || { echo "no engine at $ENGINE (build it first)" >&2; exit 2; }
[[ -x "$STOCKFISH" ]] || { echo "no Stockfish at $STOCKFISH (apt-get install stockfish)" >&2; exit 2; }

PAIRS=${PAIRS:-"L0:L2 L2:L4 L4:L6 L6:L8 L8:L10 L10:L12 L12:L14 L14:L16 L16:L18 L18:L20 L8:SF1350 L10:SF1350 L12:SF1350 L12:SF1500 L14:SF1500 L16:SF1500 L16:SF1700 L18:SF1700 L20:SF1700"}

# An engine for a label: "L<n>" is this engine at Skill Level n, "SF<r>"
# Stockfish limited to UCI_Elo r.
command_of() {
    case $1 in
        L* | E*) echo "cd '$PWD/$OUT/run' && exec nice '$ENGINE'" ;;
        SF*) echo "exec nice '$STOCKFISH'" ;;
    esac
}
options_of() {
    case $1 in
        L*) echo "Skill Level=${1#L}" ;;
        E*) echo "UCI_LimitStrength=true,UCI_Elo=${1#E}" ;;
        SF*) echo "Threads=1,Hash=16,UCI_LimitStrength=true,UCI_Elo=${1#SF}" ;;
    esac
}

play_pair() {
    local a=${1%%:*} b=${1##*:}
    nice python3 scripts/strength_match.py play "$RESULTS" 2 \
        "$a" "$(command_of "$a")" "$(options_of "$a")" "$b" "$(command_of "$b")" "$(options_of "$b")" |
        tail -1
}

running=0
for ((round = 1; round <= ROUNDS; ++round)); do
    for pair in $PAIRS; do
        if ((running >= JOBS)); then
            wait -n || true
            running=$((running - 1))
        fi
        play_pair "$pair" &
        running=$((running + 1))
    done
    echo "round $round started"
done
wait
python3 scripts/strength_match.py fit "$RESULTS"
