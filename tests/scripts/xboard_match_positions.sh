#!/usr/bin/env bash
# Two short games under xboard against fairymax, each from a position of
# tests/e2e/positions.fen (xboard's -lpf), which xboard sends in edit mode:
# the first with White to move, the second with Black to move.
# usage: xboard_match_positions.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: xboard_match_positions.sh BUILD_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
bash "$repo/scripts/make-run-dir.sh" "$build/sorrelgrange" "$build/data" || exit 1
exec bash "$repo/tests/e2e/xboard_match.sh" "$build/sorrelgrange" --run-dir "$build/data" --games 2 \
  --positions "$repo/tests/e2e/positions.fen"
