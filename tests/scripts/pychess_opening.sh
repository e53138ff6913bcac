#!/usr/bin/env bash
# Replays what PyChess 1.0.3 sent the engine, with its default settings, in
# the first 15 plies of a game (tests/e2e/pychess/book-opening.in): moves from
# its own book for both sides, each position told in edit mode, then 8. d4,
# "black" and "go". The engine's reply must be a legal move in that game
# (tests/replay/cecp_game.mjs follows the game with chess.js). It runs twice:
# in an empty folder (no book, so the engine searches) and in the build's run
# folder with the default book. "sd 3" after the handshake keeps the search
# short; the rest of the stream is as recorded.
#
# usage: pychess_opening.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: pychess_opening.sh BUILD_DIR}" && pwd)
engine="$build/sorrelgrange"
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
replay="$repo/tests/replay"
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

source "$here/../replay/node_packages.sh"
node_packages "$replay" chess.js

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed '/^protover 2$/a sd 3' "$repo/tests/e2e/pychess/book-opening.in" >"$work/input"
grep -qx 'sd 3' "$work/input" || { echo "no protover line in the recorded stream"; exit 1; }

bash "$repo/scripts/make-run-dir.sh" "$engine" "$build/data" >/dev/null
mkdir "$work/empty"
status=0
for dir in "$work/empty" "$build/data"; do
    echo "== engine in $dir"
    (cd "$dir" && "$engine" <"$work/input" >"$work/output")
    if grep -E '^(Error|tellusererror)' "$work/output"; then
        echo "FAIL: the engine refused a line of the stream"
        status=1
    fi
    node "$replay/cecp_game.mjs" "$work/input" "$work/output" || status=1
done
exit $status
