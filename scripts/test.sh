#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit, session and script tests in
# a Release build, the session tests and the output-checking scripts in the
# Windows and ARM64 cross builds (under wine and qemu-aarch64) and in the
# WebAssembly build (under Node.js), the page in headless Chromium, the tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer with the
# assertions on, then each fuzz target for a bounded time.
# Every suite runs even when an earlier one failed; the summary at the end
# gives each suite's result (its counts, failed tests, skipped tests with
# their reasons), and the exit status is 1 when any suite failed.
# FUZZ_SECONDS (default 60) sets the time per fuzz target; 0 skips fuzzing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh" --tests

summary=()   # the lines of the closing summary, suite by suite
failures=0   # suites that failed
suites=0

# record NAME STATUS [DETAIL...]: one suite's result for the summary; STATUS
# is the suite's exit status (0 passed, anything else failed), or "skipped".
record() {
  local name=$1 status=$2
  shift 2
  suites=$((suites + 1))
  case $status in
    0) summary+=("$name: passed") ;;
    skipped) summary+=("$name: skipped") ;;
    *) summary+=("$name: FAILED"); failures=$((failures + 1)) ;;
  esac
  local line
  for line in "$@"; do summary+=("    $line"); done
}

# run_suite NAME BUILD_DIR EXCLUDE [CMAKE_ARGUMENT...]: configures, builds
# and runs one ctest suite. Each folder is configured with everything the
# suite needs (tests on, sanitizers on or off) whatever an earlier run of
# another script left in its cache.
run_suite() {
  local name=$1 dir=$2 exclude=$3
  shift 3
  local started=$SECONDS status=0
  echo "== $name"
  rm -f "$dir/ctest-results.xml"
  if ! cmake -S "$root" -B "$dir" -DSORRELGRANGE_TESTS=ON -DSORRELGRANGE_REQUIRE_TESTS=ON "$@" >/dev/null; then
    record "$name" 1 "cmake could not configure $dir"
    return
  fi
  if ! cmake --build "$dir" -j"$jobs"; then
    record "$name" 1 "the build in $dir failed"
    return
  fi
  # --no-tests=error: a suite that registers no test (a missing dependency,
  # a broken glob) fails instead of passing with nothing run.
  # ctest shows a skipped test with no reason: the summary gives each one's
  # (skip_reasons.py reads them from the run's JUnit file).
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" --timeout 900 ${exclude:+-E "$exclude"} \
        --output-junit "$dir/ctest-results.xml" || status=$?
  local details=()
  if [[ -s "$dir/ctest-results.xml" ]]; then
    mapfile -t details < <(python3 "$root/tests/skip_reasons.py" --summary "$dir/ctest-results.xml")
  else
    details=("ctest wrote no results (status $status)")
  fi
  echo "== $name: $((SECONDS - started)) s"
  record "$name" "$status" "${details[@]}" "$((SECONDS - started)) s"
}

run_suite "Release build" "$root/build-test" "" -DCMAKE_BUILD_TYPE=Release -DSORRELGRANGE_SANITIZE=OFF \
  -DSORRELGRANGE_ASSERTIONS=OFF

# The cross builds run the sessions and the output-checking scripts (perft,
# bench signature, books, a CECP and a UCI match) with their programs under
# an emulator; the Windows build adds its own file-name checks.
for target in x86_64-w64-mingw32:windows aarch64-linux-gnu:aarch64; do
  run_suite "Cross build ${target%%:*} (programs run under $([[ $target == *windows ]] && echo wine || echo qemu-aarch64))" \
    "$root/build-${target##*:}" "" -DCMAKE_BUILD_TYPE=Release -DSORRELGRANGE_SANITIZE=OFF -DSORRELGRANGE_ASSERTIONS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/${target%%:*}.cmake"
done
# The WebAssembly build runs the same sessions and scripts with every program
# under Node.js in a worker thread, as the page runs the engine in a Web
# Worker (frontends/web_runner.js).
run_suite "WebAssembly build (programs run under Node.js)" "$root/build-wasm" "" -DCMAKE_BUILD_TYPE=Release \
  -DSORRELGRANGE_SANITIZE=OFF -DSORRELGRANGE_ASSERTIONS=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake"
# The page in headless Chromium (web/test/browser.mjs): whole games and the
# controls through the board, served by scripts/web.sh from the WebAssembly
# build above, then the release zip (scripts/release.sh web) unpacked and
# served by a plain static server; the screenshots it takes are kept in
# build-wasm/browser-artefacts.
echo "== Browser page (headless Chromium)"
started=$SECONDS
status=0
browser_log=$(mktemp)
(bash "$root/scripts/release.sh" web >/dev/null && cd "$root/web" &&
  WEB_ZIP=$(ls "$root"/build-wasm/sorrelgrange-*-web.zip | tail -n 1) node test/browser.mjs "$root/build-wasm/browser-artefacts") \
  2>&1 | tee "$browser_log" || status=$?
mapfile -t details < <(grep -E '^(FAIL|game at|level:|the zip)' "$browser_log" || true)
rm -f "$browser_log"
record "Browser page (headless Chromium)" "$status" "${details[@]}" "screenshots in build-wasm/browser-artefacts" \
  "$((SECONDS - started)) s"
# The matches under xboard play on the clock, which an instrumented engine
# several times slower would lose for reasons of its own; they run in the
# Release suite only (the CECP matches and the UCI match through polyglot).
# The Debian package is built from the Release build only (install_deb,
# which also plays one such match).
# The assertions are on here (SORRELGRANGE_ASSERTIONS: no NDEBUG, and the C++
# library's bounds checks): the one suite whose unit tests see an assert fire,
# such as the evaluation refusing to run before the start-up
# (tests/unit/startup_test.cpp); the other suites build as released.
run_suite "AddressSanitizer + UndefinedBehaviorSanitizer build, assertions on" "$root/build-sanitize" \
  "script/(xboard_match|uci_match|install_deb)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORRELGRANGE_SANITIZE=ON \
  -DSORRELGRANGE_ASSERTIONS=ON

if [[ "${FUZZ_SECONDS:-60}" == 0 ]]; then
  record "Fuzz targets" skipped "FUZZ_SECONDS=0"
else
  echo "== Fuzz targets"
  status=0
  fuzz_log=$(mktemp)
  bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}" 2>&1 | tee "$fuzz_log" || status=$?
  mapfile -t details < <(grep -E '^fuzz ' "$fuzz_log" || true)
  rm -f "$fuzz_log"
  record "Fuzz targets" "$status" "${details[@]}"
fi

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
if ((failures > 0)); then
  echo "$failures of $suites suites failed."
  exit 1
fi
echo "All tests passed."
