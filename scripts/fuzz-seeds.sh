#!/usr/bin/env bash
# Adds to the seed corpora in fuzz/corpus/ the few inputs of a kept corpus
# (FUZZ_CORPUS_DIR of scripts/fuzz.sh, after a long run) that reach the most
# code the seeds do not.
#
#   FUZZ_CORPUS_DIR=DIR scripts/fuzz-seeds.sh [min-edges] [target ...]
#
# For each target (default: every one that DIR has a folder for), libFuzzer
# merges DIR/<target>/ into a copy of the seeds counting coverage edges only
# (-merge=1 -use_counters=0), smallest input first; an input joins
# fuzz/corpus/<target>/ when it adds at least min-edges (default 3) edges
# that the seeds and the smaller inputs before it do not reach. The rest of
# the kept corpus stays in DIR for the next long run. Prints, per target, the
# inputs added, their bytes and the edges they add. Needs the fuzz build of
# scripts/fuzz.sh (BUILD_DIR, default build-fuzz/).
set -euo pipefail

MIN_EDGES=${1:-3}
shift || true
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build-fuzz}")
KEEP=${FUZZ_CORPUS_DIR:?set FUZZ_CORPUS_DIR to the kept corpus of scripts/fuzz.sh}
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    for dir in "$KEEP"/*/; do TARGETS+=("$(basename "$dir")"); done
fi

SCRATCH=$(mktemp -d /tmp/sorrelgrange-fuzz-seeds.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT

for name in "${TARGETS[@]}"; do
    fuzzer=$BUILD_DIR/fuzz/${name}_fuzz
    seeds=$ROOT/fuzz/corpus/$name
    [ -x "$fuzzer" ] || { echo "no fuzz target $fuzzer (build it with scripts/fuzz.sh)" >&2; exit 1; }
    [ -d "$seeds" ] && [ -d "$KEEP/$name" ] || { echo "$name: no seeds or no kept corpus" >&2; exit 1; }
    merged=$SCRATCH/$name
    mkdir -p "$merged"
    cp "$seeds"/* "$merged/"
    "$fuzzer" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -merge_control_file="$SCRATCH/$name.control" "$merged" "$KEEP/$name" >"$SCRATCH/$name.log" 2>&1 ||
        { tail -30 "$SCRATCH/$name.log"; echo "$name: the merge failed" >&2; exit 1; }
    # The control file: the number of inputs, how many of them are the
    # seeds, their paths, then per input "COV <index> <edges new to it>".
    added=0 bytes=0 edges=0
    while read -r path count; do
        cp "$path" "$seeds/"
        added=$((added + 1))
        bytes=$((bytes + $(stat -c %s "$path")))
        edges=$((edges + count))
    done < <(awk -v min="$MIN_EDGES" '
        NR == 1 { total = $0; next }
        NR == 2 { seeds = $0; next }
        NR <= total + 2 { path[NR - 3] = $0; next }
        $1 == "COV" && $2 >= seeds && NF - 2 >= min { print path[$2], NF - 2 }' "$SCRATCH/$name.control")
    echo "fuzz seeds $name: $added inputs added ($bytes bytes, $edges new edges), $(find "$seeds" -type f | wc -l) seeds now"
done
