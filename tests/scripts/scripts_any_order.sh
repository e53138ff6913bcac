#!/usr/bin/env bash
# run.sh, test.sh and release.sh share build folders (release.sh's
# build-windows/ and build-aarch64/ are test.sh's cross suites; run.sh's
# build/ is a developer's own): run in a mixed order in one checkout, each
# must find its folders configured as it needs them, whatever the one before
# left in their caches. And test.sh runs every suite when one fails, then
# gives each suite's result and exits 1.
#
# The scripts run for real, from a copy of them in a scratch checkout, with
# cmake, ctest and cpack replaced by small stand-ins that keep a cache the way
# CMake does (a value given with -D is stored; one not given stays as the
# last run left it, or takes the option's default) and report what each step
# found there: ctest finds no test in a folder configured without tests,
# as the real one does ("No tests were found!!!").
#
# usage: scripts_any_order.sh BUILD_DIR   (BUILD_DIR is not used)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [[ -f $work/out ]] && { echo "---- output"; tail -40 "$work/out"; }; exit 1; }

# ---- the scratch checkout ------------------------------------------------------
co=$work/checkout
mkdir -p "$co/scripts" "$co/tests" "$co/cmake/toolchains" "$work/bin"
cp "$repo/scripts/run.sh" "$repo/scripts/test.sh" "$repo/scripts/release.sh" "$repo/scripts/setup.sh" "$co/scripts/"
cp "$repo/tests/skip_reasons.py" "$co/tests/"
mkdir -p "$co/web"  # the page's folder (its browser test is node's stand-in)
cp "$repo/scripts/web.sh" "$co/scripts/"
touch "$co/README.md"
cp "$repo/CMakeLists.txt" "$co/"
cp "$repo"/cmake/toolchains/*.cmake "$co/cmake/toolchains/"
for p in node-uci chess.js; do mkdir -p "$co/tests/uci_client/node_modules/$p" && echo '{}' >"$co/tests/uci_client/node_modules/$p/package.json"; done
# The run folder and the fuzzing: stand-ins that say they ran.
printf '#!/usr/bin/env bash\nmkdir -p "$2"\n' >"$co/scripts/make-run-dir.sh"
printf '#!/usr/bin/env bash\necho "fuzz uci: ok (1 runs in ${1}s)"\n' >"$co/scripts/fuzz.sh"

# ---- the stand-ins -------------------------------------------------------------
# Every package is installed; node and npm are there.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/node"
cp "$work/bin/node" "$work/bin/npm"
cat >"$work/bin/cmake" <<'PY'
#!/usr/bin/env python3
"""cmake: configure (-S -B -D...) keeps a cache; --build checks one exists."""
import json, os, sys
args = sys.argv[1:]
log = open(os.environ["ORDER_LOG"], "a")
step = os.environ.get("ORDER_STEP", "?")
DEFAULTS = {"SORRELGRANGE_TESTS": "ON", "SORRELGRANGE_SANITIZE": "OFF", "SORRELGRANGE_ASSERTIONS": "OFF",
            "CMAKE_BUILD_TYPE": ""}

def cache_of(folder):
    path = os.path.join(folder, "CMakeCache.json")
    return json.load(open(path)) if os.path.exists(path) else None

if args[0] == "--build":
    folder = args[1]
    if cache_of(folder) is None:
        sys.exit(f"cmake --build: {folder} is not configured")
    for made in ("sorrelgrange", "data/iccf10k.srg"):
        os.makedirs(os.path.dirname(os.path.join(folder, made)), exist_ok=True)
        with open(os.path.join(folder, made), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(folder, made), 0o755)
    targets = args[args.index("--target") + 1:] if "--target" in args else ["all"]
    print(f"{step} build {os.path.basename(folder)} {' '.join(targets)}", file=log)
    sys.exit(0)
folder = args[args.index("-B") + 1]
cache = cache_of(folder) or dict(DEFAULTS)
for a in args:
    if a.startswith("-D"):
        key, value = a[2:].split("=", 1)
        key = key.split(":")[0]
        # The toolchain of a configured folder is the one it was made with.
        if key == "CMAKE_TOOLCHAIN_FILE" and key in cache:
            continue
        cache[key] = value
os.makedirs(folder, exist_ok=True)
json.dump(cache, open(os.path.join(folder, "CMakeCache.json"), "w"))
shown = " ".join(f"{k}={cache[k]}"
                 for k in ("CMAKE_BUILD_TYPE", "SORRELGRANGE_TESTS", "SORRELGRANGE_SANITIZE", "SORRELGRANGE_ASSERTIONS"))
print(f"{step} configure {os.path.basename(folder)} {shown}", file=log)
PY
cat >"$work/bin/ctest" <<'PY'
#!/usr/bin/env python3
"""ctest: no test in a folder configured without tests; else one passing
test, and a failing one in the folder named by ORDER_BREAK."""
import json, os, sys
args = sys.argv[1:]
folder = args[args.index("--test-dir") + 1]
cache = json.load(open(os.path.join(folder, "CMakeCache.json")))
step = os.environ.get("ORDER_STEP", "?")
with open(os.environ["ORDER_LOG"], "a") as log:
    print(f"{step} ctest {os.path.basename(folder)} tests={cache['SORRELGRANGE_TESTS']}", file=log)
if cache["SORRELGRANGE_TESTS"] != "ON":
    print("No tests were found!!!")
    sys.exit(8)
broken = os.path.basename(folder) == os.environ.get("ORDER_BREAK")
cases = '<testcase name="script/fine" status="run"><system-out></system-out></testcase>'
if broken:
    cases += '<testcase name="script/broken" status="fail"><failure message=""/><system-out></system-out></testcase>'
with open(args[args.index("--output-junit") + 1], "w") as f:
    f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x">{cases}</testsuite>\n')
sys.exit(8 if broken else 0)
PY
printf '#!/bin/sh\necho "CPack: - package: $PWD/release.zip generated."\nprintf "%%s cpack %%s\\n" "$ORDER_STEP" "$(basename "$PWD")" >>"$ORDER_LOG"\n' >"$work/bin/cpack"
chmod +x "$work"/bin/* "$co"/scripts/*.sh
export PATH="$work/bin:$PATH" ORDER_LOG=$work/log

# ---- the runs ------------------------------------------------------------------
# step NAME EXPECTED_STATUS COMMAND...: one script run, its status checked.
step() {
  local name=$1 expected=$2 status=0
  shift 2
  ORDER_STEP=$name "$@" >"$work/out" 2>&1 </dev/null || status=$?
  [[ $status == "$expected" ]] || fail "$name: exit status $status, expected $expected"
  echo "ok: $name (status $status)"
}
# A developer's own build/ with its tests, as the README has it.
step developer 0 cmake -S "$co" -B "$co/build" -DCMAKE_BUILD_TYPE=Release
step release-windows 0 bash "$co/scripts/release.sh" windows
step test-1 0 bash "$co/scripts/test.sh"
step run-1 0 bash "$co/scripts/run.sh"
step release-aarch64 0 bash "$co/scripts/release.sh" aarch64
ORDER_BREAK=build-windows step test-broken 1 bash "$co/scripts/test.sh"
cp "$work/out" "$work/broken.out"
step release-windows-2 0 bash "$co/scripts/release.sh" windows
step run-2 0 bash "$co/scripts/run.sh"
step test-2 0 bash "$co/scripts/test.sh"
step developer-ctest 0 ctest --test-dir "$co/build" --output-junit "$work/developer.xml"

# ---- what each step found ------------------------------------------------------
python3 - "$work/log" <<'PY' || fail "a script found a folder configured for another (above)"
import sys
bad = []
for line in open(sys.argv[1]):
    step, what, folder, *rest = line.split()
    values = dict(v.split("=", 1) for v in rest if "=" in v)
    if what == "configure" and step.startswith("release"):
        if values != {"CMAKE_BUILD_TYPE": "Release", "SORRELGRANGE_TESTS": "OFF", "SORRELGRANGE_SANITIZE": "OFF",
                      "SORRELGRANGE_ASSERTIONS": "OFF"}:
            bad.append(line)
    elif what == "configure" and step.startswith("test"):
        # the sanitizer suite alone has the sanitizers and the assertions on
        checked = "ON" if folder == "build-sanitize" else "OFF"
        if (values["SORRELGRANGE_TESTS"] != "ON" or values["SORRELGRANGE_SANITIZE"] != checked
                or values["SORRELGRANGE_ASSERTIONS"] != checked):
            bad.append(line)
    elif what == "configure" and step.startswith("run"):
        # build/ keeps the developer's tests
        if values != {"CMAKE_BUILD_TYPE": "Release", "SORRELGRANGE_TESTS": "ON", "SORRELGRANGE_SANITIZE": "OFF",
                      "SORRELGRANGE_ASSERTIONS": "OFF"}:
            bad.append(line)
    elif what == "build" and step.startswith("run") and rest != "sorrelgrange sorrelgrange-perft sorrelgrange-bench sorrelgrange-book".split():
        bad.append(line)
    elif what == "ctest" and values.get("tests") != "ON":
        bad.append(line)
for b in bad:
    print("  " + b.rstrip())
steps = {line.split()[0] for line in open(sys.argv[1])}
print(f"{len(steps)} steps, {sum(1 for _ in open(sys.argv[1]))} configures, builds, test runs and packings checked")
sys.exit(1 if bad else 0)
PY

# ---- the run with a failing suite ----------------------------------------------
summary=$(sed -n '/^== Summary$/,$p' "$work/broken.out")
expected='== Summary
Release build: passed
    1 passed, 0 failed, 0 skipped
    {s}
Cross build x86_64-w64-mingw32 (programs run under wine): FAILED
    1 passed, 1 failed, 0 skipped
    failed script/broken
    {s}
Cross build aarch64-linux-gnu (programs run under qemu-aarch64): passed
    1 passed, 0 failed, 0 skipped
    {s}
WebAssembly build (programs run under Node.js): passed
    1 passed, 0 failed, 0 skipped
    {s}
Browser page (headless Chromium): passed
    screenshots in build-wasm/browser-artefacts
    {s}
AddressSanitizer + UndefinedBehaviorSanitizer build, assertions on: passed
    1 passed, 0 failed, 0 skipped
    {s}
Fuzz targets: passed
    fuzz uci: ok (1 runs in 60s)
1 of 7 suites failed.'
[[ $(sed -E 's/^    [0-9]+ s$/    {s}/' <<<"$summary") == "$expected" ]] ||
  { echo "$summary"; fail "the summary after a failing suite is not as expected"; }
echo "ok: a failing suite, the later ones run, and the summary"
