#!/usr/bin/env python3
"""Run one console or xboard session through the real engine and compare.

usage: run_session.py [--runner COMMAND] ENGINE SESSION.in

--runner COMMAND (words split as a shell splits them) starts ENGINE through
another program: a cross build's emulator (wine, qemu-aarch64). A session
with sleeps or waits then sends its first input only once the engine has
printed its first line, so that the emulator's start-up does not eat into
the first sleep.

The engine starts in a fresh temporary folder. When SESSION.files/ exists its
contents are copied there first (settings, books, FEN and PGN files). The
engine reads SESSION.in on standard input; its standard output must equal
SESSION.out line for line. In SESSION.out the text {{*}} matches any run of
characters within one line (for time figures), and a line that holds only
{{...}} matches any number of whole lines, none included (for the thinking
of a search that another command stops), and one that holds only
{{thinking}} any number of xboard thinking lines ("depth score time nodes
pv...", none included; for analysis mode, which the next line stops); every
other character is literal.
A line of SESSION.in that holds only {{sleep SECONDS}} or {{wait TEXT}} is
not sent: the input pauses there for that long, or until the engine has
printed a line that starts with TEXT (after the line the last wait found).
A wait that finds no such line within WAIT_SECONDS fails the session, and
the waits after it no longer pause (an engine that never answers fails once).
UCI sessions wait for "bestmove" as a GUI does, and sleep to send a command
while a search runs. When SESSION.status exists it holds the expected exit status
(default 0). When SESSION.check exists it is a shell command run in the
folder after the engine ends (for files the session wrote); it must exit 0.

Whatever SESSION.out masks, a session that enters UCI (a line "uci") has every
"bestmove" judged by the rules of chess (chess_rules.py) in the position its
"go" was given, replayed from the input: a legal move (one of the legal moves
"searchmoves" lists, when it lists any), "0000" only where there is none, and
a ponder move legal after it. The n-th "bestmove" answers the n-th "go" after
"uci". A FEN record that the judge refuses (an unreadable board, not one king
a side, the side not to move in check ...) must have been refused by the
engine too: the position before it stands.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from chess_rules import Board

ANY_LINES = "{{...}}"
THINKING = "{{thinking}}"
THINKING_LINE = re.compile(r"\d+ -?\d+ -?\d+ \d+( [a-h][1-8][a-h][1-8][nbrq]?)*\Z")
SLEEP = re.compile(rb"^\{\{sleep ([0-9.]+)\}\}\r?\n?$")
WAIT = re.compile(rb"^\{\{wait (.*)\}\}\r?\n?$")
WAIT_SECONDS = 600


def line_pattern(expected):
    parts = expected.split("{{*}}")
    return re.compile(".*".join(re.escape(p) for p in parts) + r"\Z", re.S)


def lines_match(exp_lines, act_lines):
    """Index of the first expected line that cannot be matched, or None."""
    # Positions in act_lines that the expected lines so far can reach.
    reach = {0}
    for i, e in enumerate(exp_lines):
        if e == ANY_LINES:
            reach = set(range(min(reach), len(act_lines) + 1)) if reach else set()
        elif e == THINKING:
            grown = set()
            for j in reach:
                grown.add(j)
                while j < len(act_lines) and THINKING_LINE.match(act_lines[j]):
                    j += 1
                    grown.add(j)
            reach = grown
        else:
            pattern = line_pattern(e)
            reach = {j + 1 for j in reach if j < len(act_lines) and pattern.match(act_lines[j])}
        if not reach:
            return i
    return None if len(act_lines) in reach else len(exp_lines)


class Output:
    """The engine's standard output, read line by line on a thread of its own."""

    def __init__(self, stream):
        self.lines = []
        self.seen = 0  # lines already matched by a wait
        self.ended = False
        self.cond = threading.Condition()
        self.thread = threading.Thread(target=self._read, args=(stream,))
        self.thread.start()

    def _read(self, stream):
        for line in iter(stream.readline, b""):
            with self.cond:
                self.lines.append(line)
                self.cond.notify_all()
        with self.cond:
            self.ended = True
            self.cond.notify_all()

    def wait_for(self, prefix, timeout=WAIT_SECONDS):
        """Waits for a line starting with prefix after the last one waited for."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for i in range(self.seen, len(self.lines)):
                    if self.lines[i].startswith(prefix):
                        self.seen = i + 1
                        return True
                self.seen = len(self.lines)
                left = deadline - time.monotonic()
                if self.ended or left <= 0:
                    return False
                self.cond.wait(left)


UCI_LINE_LIMIT = 1 << 20


def coordinate_move(board, word):
    """The legal move of the board that the engine reads the word as, or None.

    The fifth character picks a promotion (n, b, r; anything else a queen), and
    is ignored by a move that is not one."""
    if len(word) not in (4, 5):
        return None
    legal = board.legal_moves()
    if word[:4] in legal:
        return word[:4]
    if word[:4] + "q" in legal:
        promo = word[4] if len(word) == 5 and word[4] in "nbr" else "q"
        return word[:4] + promo
    return None


def engine_fen_fields(fields):
    """The fields of a FEN record the engine takes; ValueError for one it
    refuses beyond what Board refuses: not 4 to 6 fields, a pawn on the first
    or last rank, an en-passant field that names no square, move counters
    that are not numbers, a full-move number above 800."""
    if not 4 <= len(fields) <= 6:
        raise ValueError("4 to 6 fields")
    ranks = fields[0].split("/")
    if any(p in "Pp" for row in (ranks[0], ranks[-1]) for p in row):
        raise ValueError("a pawn on the first or last rank")
    if fields[3] != "-" and (len(fields[3]) < 2 or fields[3][0] not in "abcdefgh" or fields[3][1] not in "12345678"):
        raise ValueError("an en-passant field that names no square")
    if any(not re.fullmatch(r"[+-]?[0-9]+", counter) for counter in fields[4:6]):
        raise ValueError("move counters that are not numbers")
    if len(fields) == 6 and fields[5].lstrip("-").isdigit() and not 0 <= int(fields[5]) <= 800:
        raise ValueError("a full-move number out of range")
    return [fields[0], fields[1], fields[2], fields[3][:2] if fields[3] != "-" else "-"]


def uci_searches(data):
    """For each "go" after "uci": its position (None when unknown) and the
    legal moves its "searchmoves" lists."""
    searches = []
    board = None
    in_uci = False
    for raw in data.splitlines():
        if SLEEP.match(raw) or WAIT.match(raw) or len(raw) >= UCI_LINE_LIMIT:
            continue
        words = raw.decode("latin-1").split()
        if not words:
            continue
        if not in_uci:
            if words[0] == "uci":
                in_uci, board = True, Board()
            continue
        command = words[0]
        if command == "quit":
            break
        if command == "ucinewgame":
            board = Board()
        elif command == "position" and len(words) > 1 and words[1] in ("startpos", "fen"):
            rest = words[2:]
            moves = rest.index("moves") if "moves" in rest else len(rest)
            if words[1] == "startpos":
                board = Board()
            else:
                # A record the engine refuses leaves the position before it,
                # and its moves are not played.
                try:
                    board = Board(" ".join(engine_fen_fields(rest[:moves])))
                except ValueError:
                    continue
            for word in rest[moves + 1 :]:
                move = coordinate_move(board, word) if board is not None else None
                if move is None:
                    break
                board.play(move)
        elif command == "go":
            listed = []
            if board is not None and "searchmoves" in words:
                for word in words[words.index("searchmoves") + 1 :]:
                    move = coordinate_move(board, word)
                    if move is None:
                        continue
                    listed.append(move)
            searches.append((board.copy() if board is not None else None, listed))
    return searches


def judge_best_moves(data, actual):
    """Faults of the "bestmove" lines of a UCI session, as text."""
    searches = uci_searches(data)
    answers = [line.split() for line in actual.split("\n") if line.startswith("bestmove")]
    if not searches and not answers:
        return []
    if len(answers) != len(searches):
        return [f"{len(searches)} go commands but {len(answers)} bestmove lines"]
    faults = []
    for n, ((board, listed), words) in enumerate(zip(searches, answers), 1):
        if board is None:
            continue
        legal = board.legal_moves()
        move = words[1] if len(words) > 1 else ""
        where = f"bestmove {n} ({' '.join(words)})"
        if move == "0000":
            if legal:
                faults.append(f"{where}: 0000 where {len(legal)} moves are legal")
            continue
        if move not in legal:
            faults.append(f"{where}: {move} is not legal")
            continue
        if listed and move not in listed:
            faults.append(f"{where}: {move} is not among searchmoves {' '.join(listed)}")
        if len(words) >= 4 and words[2] == "ponder":
            after = board.copy()
            after.play(move)
            if words[3] not in after.legal_moves():
                faults.append(f"{where}: ponder move {words[3]} is not legal after {move}")
        elif len(words) != 2:
            faults.append(f"{where}: not \"bestmove M\" or \"bestmove M ponder P\"")
    return faults


def run_engine(command, session, work, emulated=False):
    with open(session, "rb") as f:
        data = f.read()
    steps = [b""]
    for line in data.splitlines(keepends=True):
        sleep, wait = SLEEP.match(line), WAIT.match(line)
        if sleep:
            steps += [float(sleep.group(1)), b""]
        elif wait:
            steps += [("wait", wait.group(1)), b""]
        else:
            steps[-1] += line
    if len(steps) == 1:
        return subprocess.run(command, input=data, stdout=subprocess.PIPE, cwd=work, timeout=600), []
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work)
    out = Output(proc.stdout)
    missed = []
    if emulated:
        out.wait_for(b"")
        out.seen = 0
    try:
        for step in steps:
            if isinstance(step, float):
                time.sleep(step)
            elif isinstance(step, tuple):
                if not missed and not out.wait_for(step[1]):
                    missed.append(step[1].decode("latin-1"))
            else:
                proc.stdin.write(step)
                proc.stdin.flush()
        proc.stdin.close()
    except BrokenPipeError:
        pass
    proc.wait(timeout=600)
    out.thread.join()
    return subprocess.CompletedProcess(proc.args, proc.returncode, b"".join(out.lines)), missed


def expected_status(base):
    """The exit status a session expects: its .status file's, else 0."""
    if os.path.exists(base + ".status"):
        return int(open(base + ".status").read().strip())
    return 0


def copy_session_files(base, work):
    """Puts the session's own files (BASE.files/, when there is one) in its folder."""
    if os.path.isdir(base + ".files"):
        shutil.copytree(base + ".files", work, dirs_exist_ok=True)


def main():
    args = sys.argv[1:]
    runner = []
    if len(args) >= 2 and args[0] == "--runner":
        runner, args = shlex.split(args[1]), args[2:]
    if len(args) != 2:
        sys.exit("usage: run_session.py [--runner COMMAND] ENGINE SESSION.in")
    engine, session = os.path.abspath(args[0]), os.path.abspath(args[1])
    base = session[: -len(".in")]
    with open(base + ".out", "rb") as f:
        expected = f.read().decode("latin-1")
    status = expected_status(base)
    with tempfile.TemporaryDirectory() as work:
        copy_session_files(base, work)
        proc, missed = run_engine(runner + [engine], session, work, emulated=bool(runner))
        if runner and proc.returncode != 0 and not proc.stdout:
            # The engine's banner is its first output whatever the session:
            # nothing at all and a failure is the emulator that did not
            # start it (wine, now and then, under a full machine). Once more.
            sys.stderr.write(f"the program under {runner[0]} printed nothing (status {proc.returncode}): run again\n")
            copy_session_files(base, work)
            proc, missed = run_engine(runner + [engine], session, work, emulated=True)
        actual = proc.stdout.decode("latin-1")
        failures = [f"no line starting with {m!r} within {WAIT_SECONDS} s of the wait for it" for m in missed]
        with open(session, "rb") as f:
            failures += judge_best_moves(f.read(), actual)
        if proc.returncode != status:
            failures.append(f"exit status {proc.returncode}, expected {status}")
        exp_lines = expected.split("\n")
        act_lines = actual.split("\n")
        if ANY_LINES not in exp_lines and THINKING not in exp_lines:
            for i in range(max(len(exp_lines), len(act_lines))):
                e = exp_lines[i] if i < len(exp_lines) else None
                a = act_lines[i] if i < len(act_lines) else None
                if e is None or a is None or not line_pattern(e).match(a):
                    failures.append(f"line {i + 1}: expected {e!r}, got {a!r}")
                    break
        else:
            bad = lines_match(exp_lines, act_lines)
            if bad is not None:
                e = exp_lines[bad] if bad < len(exp_lines) else "(end of output)"
                failures.append(f"expected line {bad + 1} ({e!r}) cannot be matched")
        if os.path.exists(base + ".check"):
            check = subprocess.run(["bash", base + ".check"], cwd=work)
            if check.returncode != 0:
                failures.append(f"{base}.check failed with status {check.returncode}")
        if failures:
            sys.stdout.write("".join(f"FAIL: {m}\n" for m in failures))
            sys.stdout.write("---- actual output ----\n" + actual)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
