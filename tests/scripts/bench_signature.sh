#!/usr/bin/env bash
# The bench tool's node total is the search's signature: move order, scores,
# pruning and the table all show in it. It must not change from run to run
# nor between builds; a deliberate change to the search updates it here.
set -euo pipefail
build=$1
expected_total=3452774
out=$("$build/sorrelgrange-bench" 5)
echo "$out"
total=$(sed -n 's/^Nodes: \([0-9]*\) .*/\1/p' <<<"$out")
if [[ "$total" != "$expected_total" ]]; then
  echo "bench node total $total, expected $expected_total" >&2
  exit 1
fi
# Best moves and scores of the fixed positions.
expected_lines=' 1  f2f3   score     52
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
expected6=' 1  h2h4   score     36  nodes 8937749
 2  g2g3   score      0  nodes 235839
 3  e2a6   score    -27  nodes 1122369
 4  c3d5   score    102  nodes 888185
 5  d7c8q  score    464  nodes 388887
 6  c4b5   score     14  nodes 1941954
 7  b4f4   score    -20  nodes 66359
 8  a2c4   score    858  nodes 12730
 9  d1d8   score   9999  nodes 29569
10  f7f6   score  -1089  nodes 107833
Nodes: 13731474'
actual6=$(grep -E '^ ?[0-9]+  |^Nodes: ' <<<"$out6" | sed 's/  Time: .*//')
if [[ "$actual6" != "$expected6" ]]; then
  echo "depth-6 bench changed:" >&2
  diff <(echo "$expected6") <(echo "$actual6") >&2 || true
  exit 1
fi
