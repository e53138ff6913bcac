#!/usr/bin/env bash
# Two games under xboard with the engine in UCI mode through polyglot,
# against fairymax (tests/e2e/uci_match.sh).
# usage: uci_match.sh BUILD_DIR
# The engine runs from the build's run folder BUILD_DIR/data (default book
# compiled from eco.pgn and the sample settings file), made as the README's
# run command makes run/.
set -uo pipefail
build=${1:?usage: uci_match.sh BUILD_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
bash "$repo/scripts/make-run-dir.sh" "$build/sorrelgrange" "$build/data" || exit 1
exec bash "$repo/tests/e2e/uci_match.sh" "$build/sorrelgrange" --run-dir "$build/data" --games 2
