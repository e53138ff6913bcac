#!/usr/bin/env bash
# The perft tool's divide listing: one "<move>: <count>" line per legal root
# move in generation order, an empty line, then the total. The counts were
# cross-checked with another engine's perft; the order is the generator's
# (pawns by square, en passant, pieces by square along their rays, castles).
#
# usage: perft_divide.sh <build-dir>
set -u
perft="$1/sorrelgrange-perft"
[ -x "$perft" ] || { echo "missing $perft"; exit 1; }
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect() {  # expect <name> <fen> <depth> <expected text on stdin>
    local name=$1 fen=$2 depth=$3
    cat > "$tmp/expected"
    if ! "$perft" "$fen" "$depth" > "$tmp/actual" 2> "$tmp/stderr"; then
        echo "FAIL $name: exit status $?"; cat "$tmp/stderr"; status=1; return
    fi
    if ! diff -u "$tmp/expected" "$tmp/actual"; then
        echo "FAIL $name"; status=1
    fi
    if [ -s "$tmp/stderr" ]; then
        echo "FAIL $name: unexpected stderr"; cat "$tmp/stderr"; status=1
    fi
}

# Kiwipete: captures, pawn captures, both castles, a long queen list.
expect kiwipete "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" 2 <<'EOF'
a2a3: 44
a2a4: 44
b2b3: 42
g2h3: 43
g2g3: 42
g2g4: 42
d5e6: 46
d5d6: 41
a1b1: 43
a1c1: 43
a1d1: 43
e1f1: 43
e1d1: 43
h1g1: 43
h1f1: 43
d2e3: 43
d2f4: 43
d2g5: 42
d2h6: 41
d2c1: 43
e2d3: 42
e2c4: 41
e2b5: 39
e2a6: 36
e2d1: 44
e2f1: 44
c3a4: 42
c3b5: 39
c3b1: 42
c3d1: 42
f3g3: 43
f3h3: 43
f3e3: 43
f3d3: 42
f3f4: 43
f3f5: 45
f3f6: 39
f3g4: 43
f3h5: 43
e5g6: 42
e5g4: 44
e5c6: 41
e5c4: 42
e5f7: 44
e5d7: 45
e5d3: 43
e1g1: 43
e1c1: 43

Nodes searched: 2039
EOF

# Promotions (knight, bishop, rook, queen with their letters) and an
# en-passant capture, which follows all pawn moves.
expect promotion_and_en_passant "4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1" 2 <<'EOF'
e5e6: 4
b7b8n: 5
b7b8b: 6
b7b8r: 3
b7b8q: 3
e5d6: 4
e1f1: 6
e1d1: 6
e1e2: 6
e1f2: 6
e1d2: 6

Nodes searched: 55
EOF

# Depth 0 counts the root alone and lists nothing.
expect depth_zero "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" 0 <<'EOF'
Nodes searched: 1
EOF

# No legal move: no lines, the empty line, zero.
expect stalemate "k7/8/1Q6/8/8/8/8/4K3 b - - 0 1" 3 <<'EOF'

Nodes searched: 0
EOF

# A FEN that is refused: non-zero status, a message on stderr, nothing on stdout.
for fen in "8/8/8/8/8/8/8/8/8 w - - 0 1" "4k3/8/8/8/8/8/8/4K3 w - z9 0 1" "4k3/8/8/8/8/8/8/4K3 w - - 0 801"; do
    "$perft" "$fen" 1 > "$tmp/out" 2> "$tmp/err"
    rc=$?
    if [ "$rc" -eq 0 ] || [ ! -s "$tmp/err" ] || [ -s "$tmp/out" ]; then
        echo "FAIL bad FEN \"$fen\": status $rc, stderr:"; cat "$tmp/err"; echo "stdout:"; cat "$tmp/out"; status=1
    fi
done

# Bad arguments: a usage error, not a count.
for args in "" "x" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR|-1" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR|two"; do
    IFS='|' read -r -a argv <<< "$args"
    "$perft" "${argv[@]}" > "$tmp/out" 2> "$tmp/err"
    rc=$?
    if [ "$rc" -eq 0 ] || [ ! -s "$tmp/err" ]; then
        echo "FAIL arguments [$args]: status $rc"; status=1
    fi
done

[ $status -eq 0 ] && echo "perft divide: all cases passed"
exit $status
