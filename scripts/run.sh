#!/usr/bin/env bash
# Sets up, builds and starts the engine at its console prompt, in the run
# folder run/ (default book and settings file). Type "help" at the prompt.
# The build's own lines ("[ 40%] Building CXX object ...") show its progress;
# a build that is up to date passes in a moment.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# build/ may be a developer's own folder (tests on or off, as they chose):
# only what the run needs is set, and only the programs are built.
echo "== Configuring the build in build/"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DSORRELGRANGE_SANITIZE=OFF >/dev/null
echo "== Building the engine and its tools (build/)"
cmake --build "$root/build" -j"$(nproc)" --target sorrelgrange sorrelgrange-perft sorrelgrange-bench sorrelgrange-book
echo "== Preparing the run folder run/"
bash "$root/scripts/make-run-dir.sh" "$root/build/sorrelgrange" "$root/run"
echo "== Starting the engine in run/"
cd "$root/run"
exec "$root/build/sorrelgrange"
