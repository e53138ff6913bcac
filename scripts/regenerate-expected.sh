#!/usr/bin/env bash
# Rewrites the expected outputs (tests/sessions/**.out, the bench figures)
# from a build, after a change that alters them on purpose, and prints which
# files changed. Review the diff and name the changed files in the commit.
#
#   scripts/regenerate-expected.sh [BUILD] [--only SUITE/NAME-PART] [--jobs N]
#
# BUILD defaults to build/. It is built first, so that the outputs are the
# current source's. Details: tests/regenerate_expected.py.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [[ $# -gt 0 && $1 != --* ]]; then
    build=$1
    shift
fi
cmake --build "$build" -j6 >/dev/null
exec python3 tests/regenerate_expected.py "$@" "$build"
