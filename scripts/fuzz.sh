#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time, all at once.
#
#   scripts/fuzz.sh [seconds-per-target] [target ...]
#
# Default: 60 seconds for every target (console xboard uci fen pgn san settings
# book). Each run starts from the seeds in fuzz/corpus/<target>/ and keeps
# what it finds in a scratch corpus; a crash, an invariant failure, a leak or
# a timeout (an input that runs longer than FUZZ_TIMEOUT seconds, default 10)
# stops that target and fails the script, and the input is left in
# FUZZ_ARTIFACTS (default build-fuzz/artifacts/). Set FUZZ_JOBS to run
# targets in batches instead of all at once, BUILD_DIR for another build folder.
set -euo pipefail

SECONDS_PER_TARGET=${1:-60}
shift || true
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-fuzz}
ARTIFACTS=${FUZZ_ARTIFACTS:-$BUILD_DIR/artifacts}
TIMEOUT=${FUZZ_TIMEOUT:-10}
ALL_TARGETS=(console xboard uci fen pgn san settings book)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")
JOBS=${FUZZ_JOBS:-${#TARGETS[@]}}

need_packages=()
command -v clang++ >/dev/null 2>&1 || need_packages+=(clang)
command -v cmake >/dev/null 2>&1 || need_packages+=(cmake)
# libFuzzer's runtime comes with the compiler-rt package.
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
    need_packages+=(libclang-rt-14-dev)
if [ ${#need_packages[@]} -gt 0 ]; then
    echo "installing ${need_packages[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_packages[@]}" clang >/dev/null
fi

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_DIR" -DSORRELGRANGE_FUZZ=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target $(printf '%s_fuzz ' "${TARGETS[@]}") >/dev/null

mkdir -p "$ARTIFACTS"
SCRATCH=$(mktemp -d /tmp/sorrelgrange-fuzz-run.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT

run_target() {
    local name=$1
    local corpus=$SCRATCH/corpus-$name
    mkdir -p "$corpus"
    # Seeds are read, never written: new finds go to the scratch corpus.
    "$BUILD_DIR/fuzz/${name}_fuzz" -max_total_time="$SECONDS_PER_TARGET" -timeout="$TIMEOUT" \
        -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$ARTIFACTS/$name-" "$corpus" "$ROOT/fuzz/corpus/$name" \
        >"$SCRATCH/$name.log" 2>&1
}

failed=()
pids=()
names=()
flush_batch() {
    local i
    for i in "${!pids[@]}"; do
        if wait "${pids[$i]}"; then
            local stats
            stats=$(grep -E '^stat::number_of_executed_units' "$SCRATCH/${names[$i]}.log" | awk '{print $2}')
            echo "fuzz ${names[$i]}: ok (${stats:-?} runs in ${SECONDS_PER_TARGET}s)"
        else
            echo "fuzz ${names[$i]}: FAILED"
            grep -E -A25 'ERROR|invariant failed|runtime error|Test unit written' "$SCRATCH/${names[$i]}.log" | head -60 || true
            failed+=("${names[$i]}")
        fi
    done
    pids=()
    names=()
}

echo "fuzzing ${TARGETS[*]} for ${SECONDS_PER_TARGET}s each (${JOBS} at a time)"
for name in "${TARGETS[@]}"; do
    run_target "$name" &
    pids+=($!)
    names+=("$name")
    [ ${#pids[@]} -ge "$JOBS" ] && flush_batch
done
flush_batch

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]} (inputs in $ARTIFACTS)"
    exit 1
fi
echo "fuzzing: no findings"
