#!/usr/bin/env bash
# Sets up, builds and starts the engine at its console prompt, in the run
# folder run/ (default book and settings file). Type "help" at the prompt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DSORRELGRANGE_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" >/dev/null
bash "$root/scripts/make-run-dir.sh" "$root/build/sorrelgrange" "$root/run"
cd "$root/run"
exec "$root/build/sorrelgrange"
