#!/usr/bin/env bash
# The WebAssembly engine's speed beside the native engine's, measured in one
# run on this machine:
#   1. the bench (sorrelgrange-bench, depth DEPTH) natively and under Node.js:
#      nodes per second and their ratio (goal: at least 0.7);
#   2. the page's engine (sorrelgrange-web.js, the build the page loads, with
#      Asyncify letting stop through) and the native engine over UCI on the
#      bench's positions ("go depth"): nodes per second and their ratio (goal:
#      at least 0.6);
#   3. the page's engine: how long "go movetime 1000" takes to its bestmove
#      (goal: within 1.1 s), and how long "stop" during "go infinite" takes.
# Each figure is the best of RUNS runs (default 3). Builds build/ and
# build-wasm/ first (SORRELGRANGE_WASM_FLAGS for other code generation flags,
# SORRELGRANGE_WASM_LINK_FLAGS and SORRELGRANGE_WASM_ENGINE_LINK_FLAGS for
# other link flags of the bench and of the engine).
#
#   bash scripts/bench-web.sh [DEPTH]      (default 6)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
depth=${1:-6}
runs=${RUNS:-3}
jobs=$(nproc)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$jobs" --target sorrelgrange sorrelgrange-bench >/dev/null
wasm_args=()
if [[ -n "${SORRELGRANGE_WASM_FLAGS+set}" ]]; then wasm_args+=(-DSORRELGRANGE_WASM_FLAGS="$SORRELGRANGE_WASM_FLAGS"); fi
for variable in SORRELGRANGE_WASM_LINK_FLAGS SORRELGRANGE_WASM_ENGINE_LINK_FLAGS; do
  if [[ -n "${!variable+set}" ]]; then wasm_args+=(-D"$variable=${!variable}"); fi
done
cmake -S "$root" -B "$root/build-wasm" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake" "${wasm_args[@]}" >/dev/null
cmake --build "$root/build-wasm" -j"$jobs" --target sorrelgrange-bench sorrelgrange-web >/dev/null
cached() { sed -n "s/^$1:STRING=//p" "$root/build-wasm/CMakeCache.txt"; }
echo "WebAssembly flags: $(cached SORRELGRANGE_WASM_FLAGS) $(cached SORRELGRANGE_WASM_EXCEPTIONS); link: bench $(cached SORRELGRANGE_WASM_LINK_FLAGS), engine $(cached SORRELGRANGE_WASM_ENGINE_LINK_FLAGS)"

exec python3 - "$root" "$depth" "$runs" <<'PY'
import os, subprocess, sys, threading, time, queue

root, depth, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
runner = ["node", os.path.join(root, "frontends", "web_runner.js")]

def bench_nps(command):
    best = 0
    for _ in range(runs):
        out = subprocess.run(command + [str(depth)], capture_output=True, text=True, check=True).stdout
        line = [l for l in out.splitlines() if l.startswith("Nodes:")][-1]
        nodes, nps = int(line.split()[1]), int(line.split()[-1])
        best = max(best, nps)
    return nodes, best

class Uci:
    def __init__(self, command):
        self.p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                                  cwd=os.path.join(root, "build", "data"))
        self.q = queue.Queue()
        threading.Thread(target=lambda: [self.q.put(l.rstrip("\n")) for l in self.p.stdout], daemon=True).start()
        self.send("uci")
        self.until("uciok")
    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()
    def until(self, start):
        seen = []
        while True:
            line = self.q.get(timeout=600)
            seen.append(line)
            if line.startswith(start):
                return seen
    def close(self):
        self.send("quit")
        self.p.wait()

# The bench's positions, as FEN (its first is the console's bench position).
POSITIONS = [
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 30",
]

def uci_nps(command):
    best = 0
    for _ in range(runs):
        e = Uci(command)
        e.send("setoption name OwnBook value false")
        nodes = ms = 0
        for fen in POSITIONS:
            e.send("ucinewgame")
            e.send("position fen " + fen)
            e.send("go depth %d" % (depth + 2))
            lines = [l for l in e.until("bestmove") if l.startswith("info depth")]
            words = lines[-1].split()
            nodes += int(words[words.index("nodes") + 1])
            ms += int(words[words.index("time") + 1])
        e.close()
        best = max(best, nodes * 1000 // max(ms, 1))
    return best

def page_engine_answers():
    e = Uci(runner + [os.path.join(root, "build-wasm", "sorrelgrange-web.js")])
    e.send("setoption name OwnBook value false")
    e.send("position fen " + POSITIONS[2])
    movetime = []
    for _ in range(runs):
        started = time.monotonic()
        e.send("go movetime 1000")
        e.until("bestmove")
        movetime.append(time.monotonic() - started)
    stops = []
    for _ in range(runs):
        e.send("go infinite")
        e.until("info depth 6")
        started = time.monotonic()
        e.send("stop")
        e.until("bestmove")
        stops.append(time.monotonic() - started)
    e.close()
    return max(movetime), max(stops)

native_nodes, native = bench_nps([os.path.join(root, "build", "sorrelgrange-bench")])
wasm_nodes, wasm = bench_nps(runner + [os.path.join(root, "build-wasm", "sorrelgrange-bench.js")])
print("bench depth %d: native %d nodes, %d nodes/s; WebAssembly %d nodes, %d nodes/s: ratio %.2f (goal 0.7)%s"
      % (depth, native_nodes, native, wasm_nodes, wasm, wasm / native,
         "" if native_nodes == wasm_nodes else "  NODE COUNTS DIFFER"))
native_uci = uci_nps([os.path.join(root, "build", "sorrelgrange")])
page_uci = uci_nps(runner + [os.path.join(root, "build-wasm", "sorrelgrange-web.js")])
print("engine over UCI (go depth %d on %d positions): native %d nodes/s; page's engine %d nodes/s: ratio %.2f (goal 0.6)"
      % (depth + 2, len(POSITIONS), native_uci, page_uci, page_uci / native_uci))
movetime, stop = page_engine_answers()
print("page's engine: go movetime 1000 answered within %.3f s (goal 1.1 s); stop during go infinite answered "
      "within %.3f s (goal 0.2 s); the worst of %d" % (movetime, stop, runs))
PY
