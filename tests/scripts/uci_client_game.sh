#!/usr/bin/env bash
# A game of the engine against itself through a real UCI client (node-uci
# from the npm registry), every move checked with chess.js
# (tests/uci_client/game.mjs). The engine runs from the build's run folder
# BUILD_DIR/data (default book and settings file), as a GUI would start it.
#
# usage: uci_client_game.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: uci_client_game.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
client="$repo/tests/uci_client"

source "$here/../replay/node_packages.sh"
node_packages "$client" node-uci chess.js

bash "$repo/scripts/make-run-dir.sh" "$build/sorrelgrange" "$build/data" >/dev/null
node "$client/game.mjs" "$build/sorrelgrange" "$build/data" 60 40
