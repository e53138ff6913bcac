#!/usr/bin/env bash
# The perft tool's totals for the well-known test positions, at depths of a
# few million leaves each: the published counts. The unit tests check the
# shallower depths through the library; this runs the tool itself, so it
# also checks the builds that have no unit tests (the cross builds, whose
# programs run under wine or qemu-aarch64).
#
# usage: perft_counts.sh BUILD_DIR
set -u
perft="${1:?usage: perft_counts.sh BUILD_DIR}/sorrelgrange-perft"
[ -x "$perft" ] || { echo "missing $perft"; exit 1; }
status=0

# name | FEN | depth | leaves
while IFS='|' read -r name fen depth expected; do
    [ -n "$name" ] || continue
    out=$("$perft" "$fen" "$depth" 2>&1) || { echo "FAIL $name: exit status $?"; echo "$out"; status=1; continue; }
    total=$(sed -n 's/^Nodes searched: \([0-9]*\)$/\1/p' <<<"$out")
    if [ "$total" = "$expected" ]; then
        echo "$name depth $depth: $total"
    else
        echo "FAIL $name depth $depth: ${total:-no total} leaves, expected $expected"
        status=1
    fi
done <<'EOF_CASES'
initial|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|5|4865609
kiwipete|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|4|4085603
position 3|8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|5|674624
position 4|r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|4|422333
position 4 mirrored|r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1|4|422333
position 5|rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|4|2103487
position 6|r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|4|3894594
EOF_CASES
exit "$status"
