#!/usr/bin/env python3
"""Run one console or xboard session through the real engine and compare.

usage: run_session.py ENGINE SESSION.in

The engine starts in a fresh temporary folder. When SESSION.files/ exists its
contents are copied there first (settings, books, FEN and PGN files). The
engine reads SESSION.in on standard input; its standard output must equal
SESSION.out line for line. In SESSION.out the text {{*}} matches any run of
characters within one line (for time figures); every other character is
literal. When SESSION.status exists it holds the expected exit status
(default 0). When SESSION.check exists it is a shell command run in the
folder after the engine ends (for files the session wrote); it must exit 0.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def line_pattern(expected):
    parts = expected.split("{{*}}")
    return re.compile(".*".join(re.escape(p) for p in parts) + r"\Z", re.S)


def main():
    engine, session = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    base = session[: -len(".in")]
    with open(base + ".out", "rb") as f:
        expected = f.read().decode("latin-1")
    status = 0
    if os.path.exists(base + ".status"):
        status = int(open(base + ".status").read().strip())
    with tempfile.TemporaryDirectory() as work:
        if os.path.isdir(base + ".files"):
            shutil.copytree(base + ".files", work, dirs_exist_ok=True)
        with open(session, "rb") as stdin:
            proc = subprocess.run([engine], stdin=stdin, stdout=subprocess.PIPE, cwd=work, timeout=600)
        actual = proc.stdout.decode("latin-1")
        failures = []
        if proc.returncode != status:
            failures.append(f"exit status {proc.returncode}, expected {status}")
        exp_lines = expected.split("\n")
        act_lines = actual.split("\n")
        for i in range(max(len(exp_lines), len(act_lines))):
            e = exp_lines[i] if i < len(exp_lines) else None
            a = act_lines[i] if i < len(act_lines) else None
            if e is None or a is None or not line_pattern(e).match(a):
                failures.append(f"line {i + 1}: expected {e!r}, got {a!r}")
                break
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
