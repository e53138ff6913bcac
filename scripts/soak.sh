#!/usr/bin/env bash
# The long run: every fuzz target for longer (default 600 seconds each, all
# at once), then the self-play soak at a larger scale on a sanitizer build.
#
#   scripts/soak.sh [seconds-per-target]
#
# SOAK_GAMES / SOAK_PLIES size the self-play part (default 200 games,
# 40000 half-moves).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_PER_TARGET=${1:-600}

"$ROOT/scripts/fuzz.sh" "$SECONDS_PER_TARGET"

# The self-play soak under ASan+UBSan (gcc) with the assertions on, in its
# own build folder.
SAN_BUILD=${SAN_BUILD_DIR:-$ROOT/build-fuzzasan}
cmake -S "$ROOT" -B "$SAN_BUILD" -DSORRELGRANGE_SANITIZE=ON -DSORRELGRANGE_ASSERTIONS=ON >/dev/null
cmake --build "$SAN_BUILD" -j"$(nproc)" --target sorrelgrange >/dev/null
SOAK_GAMES=${SOAK_GAMES:-200} SOAK_PLIES=${SOAK_PLIES:-40000} \
    bash "$ROOT/tests/scripts/selfplay_soak.sh" "$SAN_BUILD"
echo "soak: no findings"
