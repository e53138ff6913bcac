#!/usr/bin/env bash
# xboard analysis mode in real time (tests/replay/xboard_analysis.mjs): the
# thinking lines follow every change of position with legal PVs, "exit" ends
# them and "quit" during a search ends the process at once with status 0.
# Prints how long each stop took.
#
# usage: analysis_realtime.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: analysis_realtime.sh BUILD_DIR}" && pwd)
engine="$build/sorrelgrange"
here=$(cd "$(dirname "$0")" && pwd)
replay="$here/../replay"
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }

source "$here/../replay/node_packages.sh"
node_packages "$replay" chess.js

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$replay/xboard_analysis.mjs" "$engine" "$work"
