#!/usr/bin/env bash
# Move now at a terminal: with standard input on a pseudo-terminal, a line
# typed while the computer thinks (with the default, practically unlimited
# limits) stops the search at once; the computer plays the best move found
# so far, without the statistics of a finished search, and the typed line
# ("d") is then handled at the prompt. An empty line stops the next search
# and does nothing more. A search that ends by itself reports as in a pipe.
# Through the real executable.
#
# usage: console_move_now.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: console_move_now.sh BUILD_DIR}" && pwd)
engine=$build/sorrelgrange
[ -x "$engine" ] || { echo "no engine at $engine"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$engine" <<'EOF_PY'
import os, pty, re, select, signal, sys, time

engine = sys.argv[1]
pid, fd = pty.fork()
if pid == 0:
    os.execv(engine, [engine])

text = b""

def read_until(pattern, seconds, since=0):
    """Reads the terminal until its text from `since` on matches pattern; the match or None."""
    global text
    deadline = time.monotonic() + seconds
    while True:
        m = re.compile(pattern, re.S).search(text, since)
        if m:
            return m
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                return re.compile(pattern, re.S).search(text, since)
            text += chunk

def fail(why):
    print("FAIL:", why)
    print(text.decode(errors="replace"))
    os.kill(pid, signal.SIGKILL)
    sys.exit(1)

def think_then_type(line, what):
    start = len(text)
    os.write(fd, b"on\r")
    # Thinking has begun: the header and the first iterations.
    if not read_until(rb"ply  time.*\n 3 ", 30, start):
        fail(what + ": the search did not start")
    typed = time.monotonic()
    os.write(fd, line)
    m = read_until(rb"Computer's move: ([a-h][1-8][a-h][1-8][nbrq]?)\r?\n", 10, start)
    if not m:
        fail(what + ": the typed line did not stop the search")
    took = time.monotonic() - typed
    print("%s: stopped %.3f s after the line was typed, move %s" % (what, took, m.group(1).decode()))
    part = text[start:]
    if b"Bfact" in part or b"Execution time" in part:
        fail(what + ": a stopped search printed the statistics of a finished one")
    return m.end()

# 1. "d" typed during the search: the move, then the board at the prompt.
after = think_then_type(b"d\r", "a typed d")
if not read_until(rb"Sorrelgrange> (\r?\n){2}\t8  ", 10, after):
    fail("the typed d was not handled after the move")
print("the typed d showed the board after the move")

# 2. An empty line: the move, then only the prompt.
after = think_then_type(b"\r", "an empty line")
if not read_until(rb"Sorrelgrange> ", 10, after):
    fail("no prompt after the move an empty line made")
read_until(rb"(?!)", 1.0, after)  # one second more of output, if any
rest = text[after:]
if rest.replace(b"\r", b"").replace(b"\n", b"") != b"Sorrelgrange> ":
    fail("an empty line did more than stop the search: %r" % rest)
print("an empty line stopped the search and did nothing more")

# 3. A search that ends by itself at a terminal reports and plays as in a
#    pipe: the statistics of a finished search, then the move.
start = len(text)
os.write(fd, b"sd 3\ron\r")
if not read_until(rb"Execution time: .*Computer's move: [a-h][1-8][a-h][1-8]", 30, start):
    fail("a search that ended by itself did not report and move")
print("a search that ended by itself reported and moved")
after = len(text)

os.write(fd, b"exit\r")
if not read_until(rb"Transposition table memory freed\.", 10, after):
    fail("exit did not end the engine")
_, status = os.waitpid(pid, 0)
if status != 0:
    fail("exit status %d" % status)
print("console move now: every case as expected")
EOF_PY
