#!/usr/bin/env bash
# Self-play soak: the engine plays itself through the xboard handler
# ("go" after every move, so it takes each side in turn, at depth 1), with
# take-backs, clock commands and new games mixed in; then a console game is
# played up to the undo stack's 800 half-move limit from a loaded position.
#
#   bash tests/scripts/selfplay_soak.sh <build-dir>
#
# Fails when the engine hangs (no line for SOAK_LINE_TIMEOUT seconds),
# writes anything to standard error (a sanitizer report, when the build is
# a sanitizer build), exits with a status other than 0, or prints a line
# that is not part of the protocol. SOAK_GAMES (default 12) and SOAK_PLIES
# (default 3000, half-moves over all games) set the size; scripts/soak.sh
# runs it larger.
set -euo pipefail
BUILD=${1:?usage: selfplay_soak.sh <build-dir>}
ENGINE=$(cd "$BUILD" && pwd)/sorrelgrange
[ -x "$ENGINE" ] || { echo "no engine at $ENGINE"; exit 1; }
WORK=$(mktemp -d /tmp/sorrelgrange-soak.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

printf '#TRANSPOSITION_TABLE_MEMORY_MB 1\n#OPENING_BOOK_FILENAME soak.srg\n' > sorrelgrange_5_00.ini
cat > soak.pgn <<'PGN'
[Event "a"]
1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 1-0
[Event "b"]
1. d4 d5 2. c4 e6 3. Nc3 Nf6 1/2-1/2
[Event "c"]
1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 0-1
PGN
printf 'makebookpgn\nsoak.pgn\nsoak.srg\n8\nexit\n' | "$ENGINE" > compile.out 2> compile.err
grep -q '^Finished!$' compile.out || { echo "book compile failed"; cat compile.out; exit 1; }
[ -s compile.err ] && { echo "stderr while compiling:"; cat compile.err; exit 1; }

python3 - "$ENGINE" "${SOAK_GAMES:-12}" "${SOAK_PLIES:-3000}" "${SOAK_LINE_TIMEOUT:-60}" <<'PY'
import queue, random, re, subprocess, sys, threading, time

engine, games_wanted, plies_wanted, line_timeout = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
MOVE = r'[a-h][1-8][a-h][1-8][nbrq]?'
PROTOCOL = [re.compile(p) for p in (
    r'feature (done=0|done=1|myname="Sorrelgrange v5\.05 QX"|colors=1|time=1|sigint=0|sigterm=0|pause=0|'
    r'variants="normal"|name=1|reuse=0|ics=1|'
    r'option="UCI_LimitStrength -check 0"|option="UCI_Elo -spin \d+ \d+ \d+"|option="Skill Level -spin 20 0 20")',
    r'move ' + MOVE,
    r'\d+ -?\d+ \d+ \d+( ' + MOVE + r')*',                      # thinking: depth score time nodes pv
    r'(1-0 \{-White mates-\}|0-1 \{-Black mates-\}|1/2-1/2 \{-Stalemate-\}|'
    r'1/2-1/2 \{Draw by repetition\}|1/2-1/2 \{Draw by fifty move rule\})',
    r'Error \((unknown command|game too long)\): .*',
    r'Error: unsupported variant\.',
    r'tellics .*',
    r'Choosing move \d+ from \d+ possible moves in book\.',
    r'\(no legal moves\)',
)]
RESULT = PROTOCOL[3]
EXIT_LINES = ['Book memory freed.', 'Transposition table memory freed.']

def fail(msg, lines=None):
    print('selfplay soak FAILED:', msg)
    for l in (lines or [])[-30:]:
        print('  |', l)
    sys.exit(1)

class Engine:
    def __init__(self):
        self.p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, encoding='latin-1')
        self.q = queue.Queue()
        self.lines = []
        self.err = []
        threading.Thread(target=self._pump, args=(self.p.stdout, self.q), daemon=True).start()
        threading.Thread(target=self._pump, args=(self.p.stderr, None), daemon=True).start()

    def _pump(self, stream, q):
        for line in stream:
            if q is None:
                self.err.append(line.rstrip('\n'))
            else:
                q.put(line.rstrip('\n'))
        if q is not None:
            q.put(None)

    def send(self, text):
        self.p.stdin.write(text + '\n')
        self.p.stdin.flush()

    def read(self):
        try:
            line = self.q.get(timeout=line_timeout)
        except queue.Empty:
            self.p.kill()
            fail('no output for %ss: the engine hangs' % line_timeout, self.lines)
        if line is None:
            fail('the engine ended early (status %s)' % self.p.wait(), self.lines + self.err)
        self.lines.append(line)
        return line

    def finish(self, extra_lines_ok):
        self.p.stdin.close()
        rest = []
        for line in iter(lambda: self.q.get(timeout=line_timeout), None):
            rest.append(line)
        status = self.p.wait(timeout=line_timeout)
        self.lines += rest
        if self.err:
            fail('standard error is not empty', self.err)
        if status != 0:
            fail('exit status %d' % status, self.lines)
        for line in rest:
            if line not in EXIT_LINES and not extra_lines_ok(line):
                fail('unexpected line at the end: %r' % line, self.lines)

def protocol_line(line):
    return any(p.fullmatch(line) for p in PROTOCOL)

# --- xboard self-play -------------------------------------------------------
rng = random.Random(20240607)
e = Engine()
# The console does not flush: the banner, the start-up lines and the prompt
# (completed by the empty line the handler prints on entry) arrive with the
# first flush, the "protover" reply's.
e.send('xboard')
e.send('protover 2')
while True:
    line = e.read()
    if line.startswith('Sorrelgrange> '):
        break
# The console took "xboard" itself, so the handler's "feature done=0" reply
# does not come: the eleven "protover" lines do, and the three options of
# the strength after them.
features = [e.read() for _ in range(14)]
if (not features[0].startswith('feature myname=') or features[10] != 'feature done=1'
        or not all(f.startswith('feature option=') for f in features[11:])):
    fail('feature lines out of order', features)
e.send('new'); e.send('sd 1'); e.send('post')

games = plies = 0
game_plies = 0
while games < games_wanted and plies < plies_wanted:
    r = rng.random()
    if r < 0.03 and game_plies > 2:
        e.send('undo'); game_plies -= 1
    elif r < 0.05 and game_plies > 3:
        e.send('remove'); game_plies -= 2
    elif r < 0.08:
        e.send('time %d' % rng.randint(0, 50000)); e.send('otim %d' % rng.randint(0, 50000))
    elif r < 0.09:
        e.send('level 40 5 %d' % rng.randint(0, 3))
    e.send('go')
    while True:
        line = e.read()
        if not protocol_line(line):
            fail('not a protocol line: %r' % line, e.lines)
        if line.startswith('move '):
            plies += 1; game_plies += 1
            break
        if RESULT.fullmatch(line) or line == '(no legal moves)' or line.startswith('Error (game too long)'):
            games += 1; game_plies = 0
            e.send('new'); e.send('sd 1')
            break
# Every line the last "go" still prints must be protocol too.
e.send('force'); e.send('quit')
e.finish(protocol_line)
for line in e.lines:
    if line.startswith('Sorrelgrange> '):
        break
else:
    fail('no console prompt before the protocol')
start = next(i for i, l in enumerate(e.lines) if l.startswith('Sorrelgrange> ')) + 1
for line in e.lines[start:]:
    if not protocol_line(line) and line not in EXIT_LINES:
        fail('not a protocol line: %r' % line, e.lines)
print('xboard self-play: %d games ended, %d half-moves' % (games, plies))

# --- console game to the 800 half-move limit ---------------------------------
# Full-move 795 with the whole army: game_ply starts at 794; four user moves
# and two computer moves fill the game. The search is deterministic at fixed
# depth from a loaded position (table cleared, no book that late), so a first
# run tells which moves are legal at the limit and a second run plays on.
with open('late.fen', 'w') as f:
    f.write('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 795\n')
to_limit = ['sd', '1', 'load', 'late.fen', 'a2a3', 'h7h6', 'a3a4', 'h6h5', 'on', 'on']

def console(words):
    p = subprocess.run([engine], input='\n'.join(words) + '\n', capture_output=True, text=True, timeout=120,
                       encoding='latin-1')
    out = p.stdout.split('\n')
    if p.stderr or p.returncode != 0:
        fail('console game: status %d, stderr %r' % (p.returncode, p.stderr[-2000:]), out)
    if any('Illegal Move' in l or 'king in check' in l for l in out):
        fail('console game: a move was refused', out)
    return out

out = console(to_limit + ['legalgen', 'exit'])
listing = out[out.index('Possible Moves:') + 1].split()
if not listing:
    fail('console game: no legal move at the limit', out)
out = console(to_limit + ['on', listing[0], 'undo', 'on', 'off', 'undo', 'undo', 'a4a5', 'h5h4', 'd', 'exit'])
computer_moves = [l for l in out if "Computer's move: " in l]
full = [l for l in out if 'Game too long: no more moves can be stored.' in l]
# Two computer moves reach 800; "on" and the legal user move there are
# refused for want of room; after one "undo" the computer plays the 800th
# half-move again ("off" then, or it would answer every take-back); after
# two more take-backs the user's a4a5 and h5h4 fit.
if len(computer_moves) != 3:
    fail('console game: %d computer moves, expected 3' % len(computer_moves), out)
if len(full) != 2:
    fail('console game: %d "Game too long" lines, expected 2' % len(full), out)
board = [l for l in out if l.startswith('\t5  ') or l.startswith('\t4  ')]
if board != ['\t5  P . . . . . . . ', '\t4  . . . . . . . p ']:
    fail('console game: a4a5 and h5h4 were not played', out)
print('console game to the 800 half-move limit: ok')
PY
