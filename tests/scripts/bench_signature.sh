#!/usr/bin/env bash
# The bench tool's node total is the search's signature: move order, scores,
# pruning and the table all show in it. It must not change from run to run
# nor between builds; a deliberate change to the search updates it here.
set -euo pipefail
build=$1
expected_total=1548219
out=$("$build/sorrelgrange-bench" 5)
echo "$out"
total=$(sed -n 's/^Nodes: \([0-9]*\) .*/\1/p' <<<"$out")
if [[ "$total" != "$expected_total" ]]; then
  echo "bench node total $total, expected $expected_total" >&2
  exit 1
fi
# Best moves and scores of the fixed positions.
expected_lines=' 1  h2h4   score     47
 2  g2g3   score     20
 3  e2a6   score    -27
 4  c3d5   score    105
 5  d7c8q  score    479
 6  c4b5   score     37
 7  b4f4   score    -13
 8  a2c4   score    860
 9  d1d8   score   9999
10  f7f6   score  -1067'
actual_lines=$(grep -E '^ ?[0-9]+  ' <<<"$out" | sed 's/  nodes .*//')
if [[ "$actual_lines" != "$expected_lines" ]]; then
  echo "bench moves or scores changed:" >&2
  diff <(echo "$expected_lines") <(echo "$actual_lines") >&2 || true
  exit 1
fi

# Depth 6 pins the same behaviour over four times the nodes, with each
# position's count, in every build: about 5 seconds under AddressSanitizer
# and UndefinedBehaviorSanitizer.
out6=$("$build/sorrelgrange-bench" 6)
echo "$out6"
expected6=' 1  h2h4   score     36  nodes 3521923
 2  g2g3   score      0  nodes 181197
 3  e2a6   score    -27  nodes 885387
 4  c3d5   score    102  nodes 885041
 5  d7c8q  score    464  nodes 357422
 6  c4b5   score     22  nodes 1370020
 7  b4f4   score    -20  nodes 56405
 8  a2c4   score    857  nodes 9591
 9  d1d8   score   9999  nodes 29569
10  f7f6   score  -1082  nodes 61630
Nodes: 7358185'
actual6=$(grep -E '^ ?[0-9]+  |^Nodes: ' <<<"$out6" | sed 's/  Time: .*//')
if [[ "$actual6" != "$expected6" ]]; then
  echo "depth-6 bench changed:" >&2
  diff <(echo "$expected6") <(echo "$actual6") >&2 || true
  exit 1
fi
