#!/usr/bin/env python3
"""The page's engine (sorrelgrange-web.js) as the page runs it, in a worker,
here under Node.js through frontends/web_runner.js, started in an empty
folder with no settings folder and no data folder:

- its settings file and default book are the ones linked into it (the
  start-up says so, and the first move from the start position is a book
  move, at depth 0);
- "isready" is answered while "go infinite" searches, before its bestmove;
- "stop" during "go infinite" and during a long "go movetime" brings the
  bestmove, and the next search starts at once;
- "isready" is answered in the pause of a weakened level after its search;
- a book the page hands over ({file} message, here a file of the working
  folder) is taken by the BookFile option.

usage: web_engine.py BUILD_DIR
"""
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading

WAIT_SECONDS = 30

build = os.path.abspath(sys.argv[1])
source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
runner = os.path.join(source, "frontends", "web_runner.js")
engine = os.path.join(build, "sorrelgrange-web.js")
failures = []


def fail(text):
    print("FAIL: " + text)
    failures.append(text)


class Engine:
    def __init__(self, folder):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "no-config"))
        env.pop("SORRELGRANGE_DATA_DIR", None)  # the data folder is the engine's own
        self.process = subprocess.Popen(["node", runner, engine], cwd=folder, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lines = []
        self.arrived = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            self.arrived.put(line.rstrip("\n"))
        self.arrived.put(None)

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def wait_for(self, start, mark):
        """The first line from `mark` on that starts with `start`, and its index."""
        i = mark
        while True:
            while i < len(self.lines):
                if self.lines[i].startswith(start):
                    return i
                i += 1
            try:
                line = self.arrived.get(timeout=WAIT_SECONDS)
            except queue.Empty:
                line = None
            if line is None:
                raise RuntimeError("no line starting with %r came (last lines: %r)" % (start, self.lines[-5:]))
            self.lines.append(line)

    def ask(self, command, answer):
        mark = len(self.lines)
        self.send(command)
        return self.wait_for(answer, mark)


folder = tempfile.mkdtemp()
try:
    e = Engine(folder)
    e.ask("uci", "uciok")
    start = "\n".join(e.lines)
    for expected in ("sorrelgrange_5_00.ini found.", "Opening book iccf10k.srg loaded!"):
        if expected not in start:
            fail("start-up without %r:\n%s" % (expected, start))

    # The book answers the first move at once.
    e.send("position startpos")
    mark = len(e.lines)
    e.send("go movetime 5000")
    best = e.wait_for("bestmove", mark)
    if not any(line.startswith("info depth 0 pv") for line in e.lines[mark:best]):
        fail("the first move was no book move: %r" % e.lines[mark:best + 1])

    # isready and stop during an infinite search, then during a long movetime.
    for go in ("go infinite", "go movetime 600000"):
        e.send("position startpos moves e2e4 c7c5 g1f3 d7d6 b1c3 g8f6 d2d4")
        mark = len(e.lines)
        e.send(go)
        e.wait_for("info depth 4", mark)
        ready = e.ask("isready", "readyok")
        if any(line.startswith("bestmove") for line in e.lines[mark:ready]):
            fail("%s: bestmove before readyok: the search was not running" % go)
        best = e.ask("stop", "bestmove")
        if best < ready:
            fail("%s: bestmove came before the stop" % go)
        # The next search starts at once and answers.
        e.ask("go depth 3", "bestmove")

    # A weakened level pauses after its search, as if thinking: isready is
    # answered in that pause, before the bestmove.
    e.send("setoption name UCI_LimitStrength value true")
    e.send("setoption name UCI_Elo value 214")
    e.send("position startpos moves e2e4 c7c5 g1f3 d7d6 b1c3 g8f6 d2d4")
    mark = len(e.lines)
    e.send("go movetime 4000")
    e.wait_for("info depth", mark)
    ready = e.ask("isready", "readyok")
    best = e.wait_for("bestmove", mark)
    if best < ready:
        fail("weakened play: readyok came only after the bestmove")
    e.send("setoption name UCI_LimitStrength value false")

    # A book handed over by the page, as a file the engine opens.
    shutil.copy(os.path.join(build, "data", "iccf10k.srg"), os.path.join(folder, "given.srg"))
    mark = len(e.lines)
    e.send("setoption name BookFile value given.srg")
    e.ask("isready", "readyok")
    refused = [line for line in e.lines[mark:] if line.startswith("info string")]
    if refused:
        fail("BookFile given.srg refused: %r" % refused)
    e.send("quit")
    if e.process.wait(timeout=WAIT_SECONDS) != 0:
        fail("exit status %d after quit" % e.process.returncode)
except RuntimeError as error:
    fail(str(error))
finally:
    shutil.rmtree(folder, ignore_errors=True)

if failures:
    sys.exit(1)
print("web engine: book and settings linked in, isready and stop during a search, BookFile: passed")
