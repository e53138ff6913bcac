#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time, all at once.
#
#   scripts/fuzz.sh [seconds-per-target] [target ...]
#
# Default: 60 seconds for every target (console xboard uci fen pgn san settings
# book). Each run starts from the seeds in fuzz/corpus/<target>/ and keeps
# what it finds in a scratch corpus, dropped at the end; a crash, an invariant
# failure, a leak or a timeout (an input that runs longer than FUZZ_TIMEOUT
# seconds, default 10) stops that target and fails the script, and the input
# is left in FUZZ_ARTIFACTS (default build-fuzz/artifacts/). Set FUZZ_JOBS to
# run targets in batches instead of all at once, BUILD_DIR for another build
# folder.
#
# FUZZ_CORPUS_DIR=DIR keeps the finds between runs: each target's run starts
# from DIR/<target>/ as well as the seeds and adds its finds there; at the
# end that folder is minimised (libFuzzer's -merge=1 after the seeds), so that
# it keeps only inputs that add coverage to the seeds', and the run prints
# its size. DIR must lie outside the repository; it is created when missing.
# scripts/fuzz-seeds.sh adds the most telling of its inputs to the seeds.
set -euo pipefail

SECONDS_PER_TARGET=${1:-60}
shift || true
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build-fuzz}")
ARTIFACTS=${FUZZ_ARTIFACTS:-$BUILD_DIR/artifacts}
TIMEOUT=${FUZZ_TIMEOUT:-10}
ALL_TARGETS=(console xboard uci fen pgn san settings book)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")
JOBS=${FUZZ_JOBS:-${#TARGETS[@]}}
KEEP=${FUZZ_CORPUS_DIR:-}
if [ -n "$KEEP" ]; then
    KEEP=$(realpath -m "$KEEP")
    case "$KEEP/" in
        "$(realpath "$ROOT")"/*)
            echo "FUZZ_CORPUS_DIR ($KEEP) lies inside the repository; name a folder outside it" >&2
            exit 2 ;;
    esac
    mkdir -p "$KEEP"
fi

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

# With the assertions on (SORRELGRANGE_ASSERTIONS): an assert that fails or
# an index past the end of a std::array is a finding too.
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_DIR" -DSORRELGRANGE_FUZZ=ON -DSORRELGRANGE_ASSERTIONS=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target $(printf '%s_fuzz ' "${TARGETS[@]}") >/dev/null

mkdir -p "$ARTIFACTS"
SCRATCH=$(mktemp -d /tmp/sorrelgrange-fuzz-run.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT

file_count() { find "$1" -maxdepth 1 -type f | wc -l; }

run_target() {
    local name=$1
    local corpus=$SCRATCH/corpus-$name
    [ -n "$KEEP" ] && corpus=$KEEP/$name
    mkdir -p "$corpus"
    # Seeds are read, never written: new finds go to the first folder.
    "$BUILD_DIR/fuzz/${name}_fuzz" -max_total_time="$SECONDS_PER_TARGET" -timeout="$TIMEOUT" \
        -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$ARTIFACTS/$name-" "$corpus" "$ROOT/fuzz/corpus/$name" \
        >"$SCRATCH/$name.log" 2>&1
    if [ -n "$KEEP" ]; then minimise_kept "$name" || return 1; fi
}

# The kept folder of a target cut down to the inputs that add coverage to
# the seeds': the seeds are merged first, the kept inputs after them, and the
# seeds' own files left out of what is kept.
minimise_kept() {
    local name=$1 kept=$KEEP/$1
    local merged=$SCRATCH/merged-$name
    mkdir -p "$merged"
    cp "$ROOT/fuzz/corpus/$name"/* "$merged/"
    if ! "$BUILD_DIR/fuzz/${name}_fuzz" -merge=1 -timeout="$TIMEOUT" -rss_limit_mb=2048 -max_len=4096 \
        -artifact_prefix="$ARTIFACTS/$name-" "$merged" "$kept" >"$SCRATCH/$name.merge.log" 2>&1; then
        cat "$SCRATCH/$name.merge.log" >>"$SCRATCH/$name.log"
        return 1
    fi
    local seed
    for seed in "$ROOT/fuzz/corpus/$name"/*; do rm -f "$merged/$(basename "$seed")"; done
    local before
    before=$(file_count "$kept")
    rm -rf "$kept.old"
    mv "$kept" "$kept.old"
    mv "$merged" "$kept"
    rm -rf "$kept.old"
    echo "$before $(file_count "$kept")" >"$SCRATCH/$name.kept"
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
            local kept="" gathered minimised
            if [ -f "$SCRATCH/${names[$i]}.kept" ]; then
                read -r gathered minimised <"$SCRATCH/${names[$i]}.kept"
                kept="; $KEEP/${names[$i]}: $gathered inputs, $minimised after minimising"
            fi
            echo "fuzz ${names[$i]}: ok (${stats:-?} runs in ${SECONDS_PER_TARGET}s$kept)"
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
