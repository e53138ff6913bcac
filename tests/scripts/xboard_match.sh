#!/usr/bin/env bash
# Three short games under xboard against fairymax (tests/e2e/xboard_match.sh).
# usage: xboard_match.sh BUILD_DIR
# The repository's run/ folder is used as the engine's folder when it holds a
# book or settings file; otherwise the match script compiles a small book.
set -uo pipefail
build=${1:?usage: xboard_match.sh BUILD_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
args=("$build/sorrelgrange")
if [[ -e $repo/run/sorrelgrange_5_00.ini || -e $repo/run/iccf10k.srg ]]; then
  args+=(--run-dir "$repo/run")
fi
exec bash "$repo/tests/e2e/xboard_match.sh" "${args[@]}"
