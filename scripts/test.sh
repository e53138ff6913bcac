#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit, session and script tests in
# a Release build, the session tests and the output-checking scripts in the
# Windows and ARM64 cross builds (under wine and qemu-aarch64), the tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then each
# fuzz target for a bounded time.
# FUZZ_SECONDS (default 60) sets the time per fuzz target; 0 skips fuzzing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh" --tests

run_suite() {  # build-dir, ctest exclusion regex, extra cmake arguments...
  local dir=$1 exclude=$2
  shift 2
  cmake -S "$root" -B "$dir" -DSORRELGRANGE_REQUIRE_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # --no-tests=error: a suite that registers no test (a missing dependency,
  # a broken glob) fails instead of passing with nothing run.
  # ctest shows a skipped test with no reason: the list after the run gives
  # each one's (skip_reasons.py reads them from the run's JUnit file).
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" --timeout 900 ${exclude:+-E "$exclude"} \
        --output-junit "$dir/ctest-results.xml"
  python3 "$root/tests/skip_reasons.py" "$dir/ctest-results.xml"
}

echo "== Release build"
run_suite "$root/build-test" "" -DCMAKE_BUILD_TYPE=Release

# The cross builds run the sessions and the output-checking scripts (perft,
# bench signature, books, a CECP and a UCI match) with their programs under
# an emulator; the Windows build adds its own file-name checks.
for target in x86_64-w64-mingw32:windows aarch64-linux-gnu:aarch64; do
  started=$SECONDS
  echo "== Cross build ${target%%:*} (programs run under $([[ $target == *windows ]] && echo wine || echo qemu-aarch64))"
  run_suite "$root/build-${target##*:}" "" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/${target%%:*}.cmake"
  echo "== Cross build ${target%%:*}: $((SECONDS - started)) s"
done
# The matches under xboard play on the clock, which an instrumented engine
# several times slower would lose for reasons of its own; they run in the
# Release suite only (the CECP matches and the UCI match through polyglot).
# The Debian package is built from the Release build only (install_deb,
# which also plays one such match).
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
run_suite "$root/build-sanitize" "script/(xboard_match|uci_match|install_deb)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORRELGRANGE_SANITIZE=ON

if [[ "${FUZZ_SECONDS:-60}" != 0 ]]; then
  if [[ -f "$root/scripts/fuzz.sh" ]]; then
    echo "== Fuzz targets"
    bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
  fi
fi
echo "All tests passed."
