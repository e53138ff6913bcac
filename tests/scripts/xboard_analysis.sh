#!/usr/bin/env bash
# Analysis mode under the real xboard (tests/e2e/xboard_analysis.sh), from
# the build's run folder (default book and settings file).
# usage: xboard_analysis.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: xboard_analysis.sh BUILD_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
bash "$repo/scripts/make-run-dir.sh" "$build/sorrelgrange" "$build/data" || exit 1
exec bash "$repo/tests/e2e/xboard_analysis.sh" "$build/sorrelgrange" --run-dir "$build/data"
