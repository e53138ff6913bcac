#!/usr/bin/env python3
"""Rewrite the expected outputs from the current build, for a deliberate change.

usage: regenerate_expected.py [--root DIR] [--jobs N] [--only PATTERN] BUILD
       regenerate_expected.py --self-test [BUILD]

Runs every session of DIR/tests/sessions (DIR: the source tree, by default the
one holding this file) as ctest runs it: the same command and environment,
read from `ctest --show-only=json-v1` of BUILD. A session whose output still
matches its .out is left alone, byte for byte. For one that no longer matches,
the .out is rewritten from the output with its masks kept: a line that still
matches stays as it was; a changed line keeps the {{*}} of its old line over
the fields that moved (nps, time ...), and a new line takes the masks of the
most alike masked line of the file; {{...}} and {{thinking}} lines stay where
the output still fits them. A changed session is run twice and rewritten only
when both runs give the same text, and never when the engine's exit status
changed, a wait went unanswered or a "bestmove" is not legal: those are
faults to look at, not outputs to pin.

The pinned figures of the bench are rewritten from `BUILD/sorrelgrange-bench`
at depths 5 and 6: tests/scripts/bench_signature.sh (totals, best moves,
scores and each position's nodes) and the depth-6 total that
scripts/bench-speed.sh checks and divides by.

Prints each file it changed ("changed: PATH"), what it left for a person to
look at ("left alone: PATH: why"), and ends with a count. Exit status: 0 when
nothing needed a person, 1 otherwise.

--only PATTERN limits the sessions to those whose name (suite/name) holds
PATTERN, and skips the bench. --self-test checks the line and field alignment
on a table of cases and, given BUILD, regenerates a copy of the tree in which
a few outputs and figures were altered, which must come back byte for byte.
"""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

ANY_LINES = run_session.ANY_LINES
THINKING = run_session.THINKING
MASK = "{{*}}"
TOKEN = re.compile(r"\S+|\s")
INF = float("inf")
HIDDEN = 0.001  # the cost of a line that {{...}} or {{thinking}} hides


# ---------------------------------------------------------------- one line

def remask(expected, actual, whole=True):
    """The actual line with the masks of the expected line over the fields
    that correspond, or None when the result would not match the actual line.

    Both lines are cut into words and single blanks (so that a mask may take
    in the blanks before a right-aligned figure as it did); a word of the expected
    line that holds {{*}} may stand for any run of actual tokens its pattern
    matches (a run of words such as a book's line), or, when whole is true
    and masked as a whole, for one actual word it no longer matches. Other tokens are kept, replaced,
    dropped or added at one unit each, by the cheapest alignment."""
    e = TOKEN.findall(expected)
    a = TOKEN.findall(actual)
    n, m = len(e), len(a)
    cost = [[INF] * (m + 1) for _ in range(n + 1)]
    back = [[None] * (m + 1) for _ in range(n + 1)]
    cost[0][0] = 0
    for i in range(n + 1):
        for j in range(m + 1):
            c = cost[i][j]
            if c == INF:
                continue

            def relax(ii, jj, add, how):
                if c + add < cost[ii][jj]:
                    cost[ii][jj] = c + add
                    back[ii][jj] = (i, j, how)

            if i < n and MASK in e[i]:
                pattern = run_session.line_pattern(e[i])
                for k in range(j, m + 1):
                    if pattern.match("".join(a[j:k])):
                        relax(i + 1, k, 0.6 * abs(k - j - 1), "keep")
                if whole and j < m and not a[j].isspace():
                    relax(i + 1, j + 1, 0.5, "mask")
            elif i < n and j < m and e[i] == a[j]:
                relax(i + 1, j + 1, 0, "keep")
            elif i < n and j < m and e[i].isspace() == a[j].isspace():
                relax(i + 1, j + 1, 1, "take")
            if i < n:
                relax(i + 1, j, 1, "drop")
            if j < m:
                relax(i, j + 1, 1, "add")
    if cost[n][m] == INF:
        return None
    out = []
    i, j = n, m
    while (i, j) != (0, 0):
        pi, pj, how = back[i][j]
        if how == "keep":
            out.append(e[pi])
        elif how == "mask":
            out.append(MASK)
        elif how in ("take", "add"):
            out.append(a[pj])
        i, j = pi, pj
    line = "".join(reversed(out))
    return line if run_session.line_pattern(line).match(actual) else None


def kind(line, words=1):
    """What a line is, for pairing an old expected line with a new output line:
    an xboard thinking line (its masked time read as a figure), or its first
    words."""
    if run_session.THINKING_LINE.match(line.replace(MASK, "0")):
        return ("thinking",)
    return tuple(line.split()[:words])


def masked_like(templates, actual):
    """A new output line with the masks of the most alike masked line of the
    file, or the line as it is when none fits."""
    best = None
    for t in templates:
        if kind(t, 2) != kind(actual, 2):
            continue
        line = remask(t, actual, whole=False)
        if line is not None:
            score = sum(1 for x, y in zip(TOKEN.findall(t), TOKEN.findall(line)) if x == y)
            if best is None or score > best[0]:
                best = (score, line)
    return best[1] if best else actual


# ---------------------------------------------------------------- one file

def regenerate_text(expected, actual):
    """The new expected text for an output: the expected text itself when it
    matches, else its lines aligned with the output's at the least cost (a
    line that matches: 0; a line of the same kind rewritten: 1; a line dropped
    or added: 1.5, so that an output line is paired with the old line it
    replaces rather than swallowed by a {{...}} before it; a line hidden by
    {{...}} or {{thinking}}: a little, so that a line pinned before stays
    pinned)."""
    exp = expected.split("\n")
    act = actual.split("\n")
    if run_session.lines_match(exp, act) is None:
        return expected
    patterns = [None if e in (ANY_LINES, THINKING) else run_session.line_pattern(e) for e in exp]
    thinking = [bool(run_session.THINKING_LINE.match(a)) for a in act]
    n, m = len(exp), len(act)
    cost = [[INF] * (m + 1) for _ in range(n + 1)]
    back = [[None] * (m + 1) for _ in range(n + 1)]
    cost[0][0] = 0
    for i in range(n + 1):
        row, nxt = cost[i], cost[i + 1] if i < n else None
        best_before = (INF, None)  # for {{...}}: the cheapest start so far
        for j in range(m + 1):
            c = row[j]
            best_before = (best_before[0] + HIDDEN, best_before[1])
            if i < n and exp[i] == ANY_LINES and c <= best_before[0]:
                best_before = (c, j)
            if i < n and exp[i] == ANY_LINES and best_before[0] < nxt[j]:
                nxt[j] = best_before[0]
                back[i + 1][j] = (i, best_before[1], "keep")
            if c == INF:
                continue
            if j < m and c + 1.5 < row[j + 1]:
                row[j + 1] = c + 1.5
                back[i][j + 1] = (i, j, "add")
            if i == n:
                continue
            if exp[i] == THINKING:
                k = j
                while True:
                    if c + HIDDEN * (k - j) < nxt[k]:
                        nxt[k] = c + HIDDEN * (k - j)
                        back[i + 1][k] = (i, j, "keep")
                    if k == m or not thinking[k]:
                        break
                    k += 1
                continue
            if exp[i] == ANY_LINES:
                continue
            if c + 1.5 < nxt[j]:
                nxt[j] = c + 1.5
                back[i + 1][j] = (i, j, "drop")
            if j < m:
                if patterns[i].match(act[j]):
                    add, how = 0, "keep"
                elif kind(exp[i]) == kind(act[j]):
                    add, how = 1, "take"
                else:
                    add, how = 3, "take"
                if c + add < nxt[j + 1]:
                    nxt[j + 1] = c + add
                    back[i + 1][j + 1] = (i, j, how)
    templates = [e for e in exp if MASK in e]
    out = []
    i, j = n, m
    while (i, j) != (0, 0):
        pi, pj, how = back[i][j]
        if how == "keep":
            out.append(exp[pi])
        elif how == "take":
            line = remask(exp[pi], act[pj]) if MASK in exp[pi] else act[pj]
            out.append(line if line is not None else masked_like(templates, act[pj]))
        elif how == "add":
            out.append(masked_like(templates, act[pj]))
        i, j = pi, pj
    return "\n".join(reversed(out))


# ---------------------------------------------------------------- sessions

def session_tests(build):
    """(name, command, environment) of each session test that ctest knows."""
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                             stdout=subprocess.PIPE, check=True, text=True).stdout
    tests = []
    for t in json.loads(listing)["tests"]:
        if not t["name"].startswith("session/"):
            continue
        env = {}
        for p in t.get("properties", []):
            if p["name"] == "ENVIRONMENT":
                env = dict(v.split("=", 1) for v in p["value"])
        tests.append((t["name"][len("session/"):], t["command"], env))
    return tests


def run_once(engine, session):
    """The output and the faults of one run of a session."""
    base = session[: -len(".in")]
    status = run_session.expected_status(base)
    with tempfile.TemporaryDirectory() as work:
        run_session.copy_session_files(base, work)
        proc, missed = run_session.run_engine([engine], session, work)
        actual = proc.stdout.decode("latin-1")
        faults = [f"no answer to the wait for {m!r}" for m in missed]
        with open(session, "rb") as f:
            faults += run_session.judge_best_moves(f.read(), actual)
        if proc.returncode != status:
            faults.append(f"exit status {proc.returncode}, expected {status}")
        if os.path.exists(base + ".check"):
            if subprocess.run(["bash", base + ".check"], cwd=work).returncode != 0:
                faults.append("its .check fails")
    return actual, faults


def regenerate_session(engine, session):
    """("same" | "changed" | "left", new text or reason) for one session."""
    out_path = session[: -len(".in")] + ".out"
    with open(out_path, "rb") as f:
        expected = f.read().decode("latin-1")
    texts = []
    for _ in range(2):
        actual, faults = run_once(engine, session)
        if faults:
            return "left", "; ".join(faults)
        text = regenerate_text(expected, actual)
        if text == expected:
            return "same", None
        if run_session.lines_match(text.split("\n"), actual.split("\n")) is not None:
            return "left", "no masked text fits the output"
        texts.append(text)
    if texts[0] != texts[1]:
        return "left", "two runs give different outputs (a timing or a mask missing?)"
    return "changed", texts[0]


def regenerate_sessions(root, build, jobs, only):
    changed, left = [], []
    tests = session_tests(build)
    sessions_dir = os.path.join(root, "tests", "sessions")
    # The engine runs as under ctest: every session test has the same
    # environment (no user's settings, no data folder, a fixed seed).
    environments = {tuple(sorted(env.items())) for _, _, env in tests}
    if len(environments) > 1:
        raise SystemExit("the session tests no longer share one environment")
    for env in environments:
        os.environ.update(dict(env))
    work = []
    for name, command, _ in tests:
        if only(name):
            work.append((command[-2], os.path.join(sessions_dir, name + ".in")))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda w: regenerate_session(*w), work))
    for (_, session), (verdict, what) in zip(work, results):
        out_path = os.path.relpath(session[: -len(".in")] + ".out", root)
        if verdict == "changed":
            with open(os.path.join(root, out_path), "wb") as f:
                f.write(what.encode("latin-1"))
            changed.append(out_path)
        elif verdict == "left":
            left.append(f"{out_path}: {what}")
    return changed, left


# ---------------------------------------------------------------- bench figures

def bench(build, depth):
    out = subprocess.run([os.path.join(build, "sorrelgrange-bench"), str(depth)],
                         stdout=subprocess.PIPE, check=True, text=True).stdout
    lines = [l for l in out.split("\n") if re.match(r"^ ?[0-9]+  ", l)]
    total = re.search(r"^Nodes: ([0-9]+)", out, re.M).group(1)
    return lines, total


def rewrite(path, edits):
    """Applies (pattern, replacement) edits to a file; True when it changed.
    Each pattern must be found once."""
    with open(path) as f:
        old = f.read()
    new = old
    for pattern, replacement in edits:
        new, count = re.subn(pattern, lambda _: replacement, new, flags=re.M | re.S)
        if count != 1:
            raise SystemExit(f"{path}: {count} places for {pattern!r}, expected 1")
    if new != old:
        with open(path, "w") as f:
            f.write(new)
    return new != old


def regenerate_bench(root, build):
    lines5, total5 = bench(build, 5)
    lines6, total6 = bench(build, 6)
    moves5 = "\n".join(re.sub(r"  nodes .*", "", l) for l in lines5)
    moves6 = "\n".join(re.sub(r"  Time: .*", "", l) for l in lines6)
    changed = []
    signature = os.path.join("tests", "scripts", "bench_signature.sh")
    if rewrite(os.path.join(root, signature), [
        (r"^expected_total=[0-9]+$", f"expected_total={total5}"),
        (r"^expected_lines='[^']*'", f"expected_lines='{moves5}'"),
        (r"^expected6='[^']*'", f"expected6='{moves6}\nNodes: {total6}'"),
    ]):
        changed.append(signature)
    speed = os.path.join("scripts", "bench-speed.sh")
    grouped = f"{int(total6):,}"
    if rewrite(os.path.join(root, speed), [
        (r'(?<=check_nodes "\$who bench 6" )[0-9]+$', total6),
        (r"(?<=printf \"%\.2f M\", )[0-9]+(?= / s)", total6),
        (r"(?<=\(bench: )[0-9,]+(?= nodes)", grouped),
    ]):
        changed.append(speed)
    return changed


# ---------------------------------------------------------------- self-test

ALIGN_CASES = [
    # (expected, actual, new expected)
    ("a\nb", "a\nb", "a\nb"),
    # a node count changes under masked time fields
    ("info depth 1 nodes 41 nps {{*}} time {{*}} pv b1c3",
     "info depth 1 nodes 44 nps 123 time 0 pv b1c3",
     "info depth 1 nodes 44 nps {{*}} time {{*}} pv b1c3"),
    # a longer line of play and wider columns
    (" 1  {{*}}       21       20         41    20   b1c3",
     " 1  0.00      121       20        141    20   b1c3 b8c6",
     " 1  {{*}}      121       20        141    20   b1c3 b8c6"),
    # a new depth takes the masks of its neighbours; a line dropped
    ("info depth 1 nodes 41 nps {{*}} time {{*}} pv b1c3\nbestmove b1c3",
     "info depth 1 nodes 41 nps 9 time 1 pv b1c3\ninfo depth 2 nodes 99 nps 9 time 1 pv e2e4 e7e5\nbestmove e2e4",
     "info depth 1 nodes 41 nps {{*}} time {{*}} pv b1c3\n"
     "info depth 2 nodes 99 nps {{*}} time {{*}} pv e2e4 e7e5\nbestmove e2e4"),
    ("x\ny 1\nz", "x\nz", "x\nz"),
    # a pinned thinking line that changed stays pinned before {{thinking}}
    ("analyze\n4 0 {{*}} 4086 b1c3\n{{thinking}}\nexit", "analyze\n4 2 0 4099 b1c3\n5 3 1 9999 b1c3\nexit",
     "analyze\n4 2 {{*}} 4099 b1c3\n{{thinking}}\nexit"),
    # {{...}} keeps its place; the line after it is rewritten, not swallowed
    ("go\n{{...}}\nbestmove e2e4\nquit", "go\ninfo a\ninfo b\nbestmove d2d4\nquit",
     "go\n{{...}}\nbestmove d2d4\nquit"),
    # {{thinking}} and a masked move that still matches
    ("analyze\n{{thinking}}\nmove {{*}}\n1 20 {{*}} 41 b1c3",
     "analyze\n1 3 0 5 e2e4\n2 4 1 9 e2e4 e7e5\nmove g1f3\n1 22 0 45 b1c3",
     "analyze\n{{thinking}}\nmove {{*}}\n1 22 {{*}} 45 b1c3"),
    # a masked word that no longer fits its pattern is masked whole
    ("Execution time: 0.{{*}} seconds", "Execution time: 1.25 seconds", "Execution time: {{*}} seconds"),
    # a book line of several words under one mask
    ("Sorrelgrange> Book {{*}}\nNodes 5", "Sorrelgrange> Book 1. e4 e5 2. Nf3\nNodes 6",
     "Sorrelgrange> Book {{*}}\nNodes 6"),
]


def self_test(build):
    faults = 0
    for expected, actual, want in ALIGN_CASES:
        got = regenerate_text(expected, actual)
        if got != want:
            faults += 1
            print(f"FAIL: {expected!r} with output {actual!r}\n  gave {got!r}\n  want {want!r}")
    if build:
        faults += tree_test(build)
    print(f"{len(ALIGN_CASES) + (1 if build else 0) - min(faults, 1)} passed, {min(faults, 1)} failed")
    return 1 if faults else 0


def tree_test(build):
    """Alters a copy of the tree's outputs and figures; regenerating the
    altered sessions and the bench must give back the originals and touch
    nothing else."""
    root = os.path.dirname(HERE)
    faults = 0
    with tempfile.TemporaryDirectory() as copy:
        for part in ("tests/sessions", "tests/scripts", "scripts"):
            shutil.copytree(os.path.join(root, part), os.path.join(copy, part))
        before = snapshot(copy)

        def alter(path, old, new):
            nonlocal faults
            full = os.path.join(copy, path)
            text = open(full, "rb").read()
            if old.encode() not in text:
                print(f"FAIL: the self-test's fixture {path} no longer holds {old!r}")
                faults += 1
            open(full, "wb").write(text.replace(old.encode(), new.encode(), 1))

        # A masked UCI line's node count, a literal one of the console's
        # report, a thinking line too many, a line that is not in the output
        # and the bench figures.
        edits = [
            ("tests/sessions/uci/go_limits.out", " nodes ", " nodes 1"),
            ("tests/sessions/console/search_reports_sd5.out", "    24843 ", "    24840 "),
            ("tests/sessions/xboard/thinking_sd5.out", "\n1 ", "\n1 7 {{*}} 7 a2a3\n1 "),
            ("tests/sessions/console/help.out", "\n", "\nNot a line of the output\n"),
            ("tests/scripts/bench_signature.sh", "expected_total=", "expected_total=1"),
            ("tests/scripts/bench_signature.sh", "\nNodes: ", "\nNodes: 2"),
            ("tests/scripts/bench_signature.sh", "expected6=' 1  ", "expected6=' 1  a1"),
            ("scripts/bench-speed.sh", "(bench: ", "(bench: 9"),
        ]
        altered = sorted({path for path, _, _ in edits})
        for path, old, new in edits:
            alter(path, old, new)
        names = {path[len("tests/sessions/"):-len(".out")] for path in altered if path.endswith(".out")}
        changed, left = regenerate_sessions(copy, build, 6, names.__contains__)
        changed += regenerate_bench(copy, build)
        for line in left:
            print(f"FAIL: left alone: {line}")
            faults += 1
        if snapshot(copy) != before:
            faults += 1
            for path in sorted(set(before) | set(snapshot(copy))):
                if before.get(path) != snapshot(copy).get(path):
                    print(f"FAIL: {path} differs from the original after regeneration")
        if sorted(changed) != altered:
            faults += 1
            print(f"FAIL: reported as changed: {sorted(changed)}, altered: {sorted(altered)}")
    return faults


def snapshot(root):
    files = {}
    for base, _, names in os.walk(root):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def main():
    args = sys.argv[1:]
    if args and args[0] == "--self-test":
        return self_test(os.path.abspath(args[1]) if len(args) > 1 else None)
    root, jobs, only = os.path.dirname(HERE), 6, ""
    while len(args) > 1 and args[0] in ("--root", "--jobs", "--only"):
        if args[0] == "--root":
            root = os.path.abspath(args[1])
        elif args[0] == "--jobs":
            jobs = int(args[1])
        else:
            only = args[1]
        args = args[2:]
    if len(args) != 1:
        sys.exit(__doc__.split("\n\n")[1])
    build = os.path.abspath(args[0])
    changed, left = regenerate_sessions(root, build, jobs, lambda name: only in name)
    if not only:
        changed += regenerate_bench(root, build)
    for path in changed:
        print(f"changed: {path}")
    for line in left:
        print(f"left alone: {line}")
    print(f"{len(changed)} file(s) changed, {len(left)} left for a person to look at")
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
