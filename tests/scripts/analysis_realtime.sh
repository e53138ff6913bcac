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

apt_install() {
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "$@" >/dev/null 2>&1 || { apt-get update -q >/dev/null 2>&1 && apt-get install -y -q "$@" >/dev/null; }
}
command -v node >/dev/null || apt_install nodejs
command -v npm >/dev/null || apt_install npm
# One install at a time: other script tests use the same folder.
(
    flock 9
    [ -f "$replay/node_modules/chess.js/package.json" ] ||
        (cd "$replay" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
) 9>"$replay/.install.lock"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$replay/xboard_analysis.mjs" "$engine" "$work"
