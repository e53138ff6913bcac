#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit, session and script tests in
# a Release build and again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a bounded time.
# FUZZ_SECONDS (default 60) sets the time per fuzz target; 0 skips fuzzing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh" --tests

run_suite() {  # build-dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DSORRELGRANGE_REQUIRE_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 900
}

echo "== Release build"
run_suite "$root/build-test" -DCMAKE_BUILD_TYPE=Release
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORRELGRANGE_SANITIZE=ON

if [[ "${FUZZ_SECONDS:-60}" != 0 ]]; then
  if [[ -f "$root/scripts/fuzz.sh" ]]; then
    echo "== Fuzz targets"
    bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
  fi
fi
echo "All tests passed."
