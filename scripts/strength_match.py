#!/usr/bin/env python3
"""A small UCI match runner and the rating fit of the strength levels.

usage:
  strength_match.py play RESULTS GAMES LABEL_A CMD_A OPTIONS_A LABEL_B CMD_B OPTIONS_B
  strength_match.py fit RESULTS

play: GAMES games between two UCI engines at 10 s + 0.1 s a side (TC_MS and
INC_MS in the environment change it), colours alternating, the first game
with A as White, each from the initial position. OPTIONS is a list of
"Name=value" separated by commas ("-" for none). The clocks are kept here:
a move's time is from the "go" sent to the "bestmove" read, and an engine
whose clock runs out loses. Every move is judged by tests/chess_rules.py; an
illegal move or a silent engine loses. A game ends at mate, stalemate, the
fifty-move rule, a threefold repetition, bare kings or king and one minor
piece against a king; it is adjudicated as won when both engines have
reported, for their last ADJUDICATE_PLIES moves together, a score of at
least ADJUDICATE_CP for the same side, and drawn at MAX_PLIES. Each game
appends one line to RESULTS:
    game LABEL_A LABEL_B SCORE_A PLIES REASON
(SCORE_A 1, 0.5 or 0, from A's point of view).

fit: reads RESULTS and fits a rating to every label on the Elo scale of
the labels "SF<rating>", whose ratings are fixed at the number they carry
(Stockfish's UCI_Elo). The model is the logistic one (a difference of D
expects a score of 1 / (1 + 10^(-D/400))), a draw counting as half a win;
every pair that met gets one virtual draw, so that a label that lost or won
every game still has a finite rating. It prints a table: label, rating,
the 95 % interval (1.96 standard errors from the fit's information), games,
and the score of those games; then the games of each pair, and the levels'
ratings made monotone as search/strength.h's RATING_TABLE takes them. A label
"E<rating>" (the engine asked for that rating) is fitted like a level and
compared with the rating it asked for.
"""
import math
import os
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from chess_rules import Board  # noqa: E402

TC_MS = int(os.environ.get("TC_MS", "10000"))
INC_MS = int(os.environ.get("INC_MS", "100"))
ADJUDICATE_CP = 700
ADJUDICATE_PLIES = 8
MAX_PLIES = 300
# Beyond its clock an engine gets this long to answer before it counts as silent.
GRACE_MS = 5000
MATE_CP = 100000


class Engine:
    def __init__(self, command, options):
        self.proc = subprocess.Popen(
            command, shell=True, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, bufsize=1)
        self.buffer = ""
        self.send("uci")
        self.wait_for("uciok", 30)
        for option in options:
            name, _, value = option.partition("=")
            self.send(f"setoption name {name} value {value}")
        self.ready()

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_line(self, deadline):
        while "\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 65536).decode(errors="replace")
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split("\n", 1)
        return line.rstrip("\r")

    def wait_for(self, word, seconds):
        deadline = time.monotonic() + seconds
        while True:
            line = self.read_line(deadline)
            if line is None:
                raise RuntimeError(f"no {word}")
            if line.split()[:1] == [word]:
                return

    def ready(self):
        self.send("isready")
        self.wait_for("readyok", 30)

    def think(self, moves, wtime, btime):
        """(move or None, score in cp from the mover's view or None, ms)."""
        position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
        self.send(position)
        start = time.monotonic()
        self.send(f"go wtime {wtime} btime {btime} winc {INC_MS} binc {INC_MS}")
        mover_clock = wtime if len(moves) % 2 == 0 else btime
        deadline = start + (mover_clock + GRACE_MS) / 1000.0
        score = None
        while True:
            line = self.read_line(deadline)
            if line is None:
                return None, score, int((time.monotonic() - start) * 1000)
            words = line.split()
            if words[:1] == ["info"] and "score" in words:
                i = words.index("score")
                if i + 2 < len(words) and words[i + 1] == "cp":
                    score = int(words[i + 2])
                elif i + 2 < len(words) and words[i + 1] == "mate":
                    score = MATE_CP if int(words[i + 2]) > 0 else -MATE_CP
            elif words[:1] == ["bestmove"]:
                ms = int((time.monotonic() - start) * 1000)
                return (words[1] if len(words) > 1 else None), score, ms

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(5)
        except Exception:
            self.proc.kill()


def position_key(board):
    return (tuple(sorted(board.board.items())), board.white, board.castling, board.ep)


def bare(board):
    pieces = [p.upper() for p in board.board.values() if p.upper() != "K"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "NB")


def play_game(white, black):
    """(score of White, plies, reason)."""
    board = Board()
    moves = []
    clocks = [TC_MS, TC_MS]
    seen = {position_key(board): 1}
    fifty = 0
    white_view_scores = []  # per ply, the mover's score turned to White's view
    engines = [white, black]
    for e in engines:
        e.send("ucinewgame")
        e.ready()
    while True:
        side = len(moves) % 2
        legal = board.legal_moves()
        if not legal:
            if board.in_check(board.white):
                return (0.0 if side == 0 else 1.0), len(moves), "mate"
            return 0.5, len(moves), "stalemate"
        if fifty >= 100:
            return 0.5, len(moves), "fifty"
        if bare(board):
            return 0.5, len(moves), "material"
        if len(moves) >= MAX_PLIES:
            return 0.5, len(moves), "length"
        move, score, ms = engines[side].think(moves, clocks[0], clocks[1])
        lost = 0.0 if side == 0 else 1.0
        if move is None:
            return lost, len(moves), "silent"
        if ms > clocks[side]:
            return lost, len(moves), "time"
        clocks[side] += INC_MS - ms
        if move not in legal:
            return lost, len(moves), "illegal " + move
        frm = move[0:2]
        piece = board.board.get(("abcdefgh".index(frm[0]), int(frm[1]) - 1))
        capture = board.board.get(("abcdefgh".index(move[2]), int(move[3]) - 1)) is not None
        fifty = 0 if capture or piece.upper() == "P" else fifty + 1
        board.play(move)
        moves.append(move)
        key = position_key(board)
        seen[key] = seen.get(key, 0) + 1
        if seen[key] >= 3:
            return 0.5, len(moves), "repetition"
        white_view_scores.append(None if score is None else (score if side == 0 else -score))
        recent = white_view_scores[-ADJUDICATE_PLIES:]
        if len(recent) == ADJUDICATE_PLIES and all(s is not None for s in recent):
            if all(s >= ADJUDICATE_CP for s in recent):
                return 1.0, len(moves), "adjudicated"
            if all(s <= -ADJUDICATE_CP for s in recent):
                return 0.0, len(moves), "adjudicated"


def options_of(text):
    return [] if text == "-" else [o for o in text.split(",") if o]


def play(args):
    results, games, label_a, cmd_a, opts_a, label_b, cmd_b, opts_b = args
    a = Engine(cmd_a, options_of(opts_a))
    b = Engine(cmd_b, options_of(opts_b))
    total = 0.0
    try:
        for g in range(int(games)):
            a_white = g % 2 == 0
            score, plies, reason = play_game(a, b) if a_white else play_game(b, a)
            score_a = score if a_white else 1.0 - score
            total += score_a
            with open(results, "a") as f:
                f.write(f"game {label_a} {label_b} {score_a:g} {plies} {reason}\n")
            print(f"{label_a} vs {label_b}: game {g + 1} {score_a:g} ({plies} plies, {reason})", flush=True)
    finally:
        a.close()
        b.close()
    print(f"{label_a} vs {label_b}: {total:g} of {games}", flush=True)


def expected(d):
    return 1.0 / (1.0 + 10.0 ** (-d / 400.0))


def fit(args):
    (results,) = args
    pairs = {}  # (a, b) -> [score of a, games]
    for line in open(results):
        w = line.split()
        if len(w) < 4 or w[0] != "game":
            continue
        a, b, s = w[1], w[2], float(w[3])
        if (b, a) in pairs:
            a, b, s = b, a, 1.0 - s
        entry = pairs.setdefault((a, b), [0.0, 0])
        entry[0] += s
        entry[1] += 1
    labels = sorted({x for p in pairs for x in p})
    fixed = {x: float(x[2:]) for x in labels if x.startswith("SF")}
    free = [x for x in labels if x not in fixed]
    rating = dict(fixed)
    for x in free:
        rating[x] = 1500.0
    k = math.log(10) / 400.0
    # Newton steps on the log-likelihood, one virtual draw a pair.
    for _ in range(200):
        grad = {x: 0.0 for x in free}
        info = {x: {y: 0.0 for y in free} for x in free}
        for (a, b), (s, n) in pairs.items():
            s, n = s + 0.5, n + 1
            e = expected(rating[a] - rating[b])
            g = k * (s - n * e)
            h = k * k * n * e * (1 - e)
            if a in grad:
                grad[a] += g
                info[a][a] += h
            if b in grad:
                grad[b] -= g
                info[b][b] += h
            if a in grad and b in grad:
                info[a][b] -= h
                info[b][a] -= h
        step = solve(info, grad, free)
        for x in free:
            rating[x] += max(-400.0, min(400.0, step[x]))
        if max((abs(v) for v in step.values()), default=0.0) < 0.01:
            break
    cov = invert(info, free)
    games = {x: 0 for x in labels}
    points = {x: 0.0 for x in labels}
    for (a, b), (s, n) in pairs.items():
        games[a] += n
        games[b] += n
        points[a] += s
        points[b] += n - s
    print(f"{'label':<8} {'rating':>6} {'95% interval':>15} {'games':>6} {'score':>7}")
    for x in sorted(labels, key=lambda y: rating[y]):
        if x in fixed:
            interval = "(fixed)"
        else:
            half = 1.96 * math.sqrt(max(cov[x][x], 0.0))
            interval = f"{rating[x] - half:.0f}..{rating[x] + half:.0f}"
        share = points[x] / games[x] if games[x] else 0.0
        print(f"{x:<8} {rating[x]:6.0f} {interval:>15} {games[x]:6d} {100 * share:6.1f}%")
    print("pairs:")
    for (a, b), (s, n) in sorted(pairs.items()):
        print(f"  {a} - {b}: {s:g} of {n}")
    # The levels' ratings made monotone (adjacent levels that came out in
    # the wrong order share their games' weighted mean), as search/strength.h
    # takes them: RatedLevel entries of level (hundredths) and rating.
    levels = sorted((int(x[1:]), x) for x in free if x[0] == "L" and x[1:].isdigit())
    blocks = []  # [rating sum weighted, weight, members]
    for _, x in levels:
        blocks.append([rating[x] * games[x], float(games[x]), [x]])
        while len(blocks) > 1 and blocks[-2][0] / blocks[-2][1] >= blocks[-1][0] / blocks[-1][1]:
            top = blocks.pop()
            blocks[-1][0] += top[0]
            blocks[-1][1] += top[1]
            blocks[-1][2] += top[2]
    asked = [x for x in free if x[0] == "E" and x[1:].isdigit()]
    if asked:
        print("ratings asked for (E<rating>) against measured:")
        for x in sorted(asked, key=lambda y: int(y[1:])):
            half = 1.96 * math.sqrt(max(cov[x][x], 0.0))
            off = rating[x] - int(x[1:])
            inside = "inside" if abs(off) <= half else "outside"
            print(f"  {x}: measured {rating[x]:.0f} +- {half:.0f}, {off:+.0f} from the label ({inside} the interval)")
    print("RATING_TABLE:")
    for total, weight, members in blocks:
        for x in members:
            print(f"    {{{int(x[1:]) * 100}, {total / weight:.0f}}},")


def solve(m, v, keys):
    """m x = v by Gauss-Jordan elimination over the keys."""
    n = len(keys)
    a = [[m[keys[i]][keys[j]] for j in range(n)] + [v[keys[i]]] for i in range(n)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(a[r][c]))
        a[c], a[p] = a[p], a[c]
        if abs(a[c][c]) < 1e-15:
            continue
        for r in range(n):
            if r != c:
                f = a[r][c] / a[c][c]
                a[r] = [x - f * y for x, y in zip(a[r], a[c])]
    return {keys[i]: (a[i][n] / a[i][i] if abs(a[i][i]) > 1e-15 else 0.0) for i in range(n)}


def invert(m, keys):
    cols = {}
    for key in keys:
        unit = {k2: (1.0 if k2 == key else 0.0) for k2 in keys}
        cols[key] = solve(m, unit, keys)
    return {i: {j: cols[j][i] for j in keys} for i in keys}


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "play" and len(sys.argv) == 10:
        play(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "fit":
        fit(sys.argv[2:])
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)
