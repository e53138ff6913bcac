"""The engine on pipes for the test scripts that time its answers.

Each line the engine prints is kept with its arrival time (time.monotonic()).
A script that waits for a reply takes the count of lines before it sends, so
that a reply arriving before send() returns is still found: ask() does that.
"""
import subprocess
import threading
import time


class Engine:
    """The engine on pipes, its lines stamped with their arrival time."""

    def __init__(self, command, cwd):
        self.start = time.monotonic()
        self.proc = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=cwd, text=True)
        self.lines = []  # (arrival time, text)
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.cond:
                self.lines.append((time.monotonic(), line.rstrip("\n")))
                self.cond.notify_all()

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def mark(self):
        """The count of lines received so far."""
        with self.cond:
            return len(self.lines)

    def ask(self, text, prefix):
        """Sends text and returns the index of the first line after it that
        starts with prefix."""
        mark = self.mark()
        self.send(text)
        return self.wait_for(prefix, mark)

    def wait_for(self, prefix, after=0, timeout=60):
        """Index of the first line from `after` on that starts with prefix."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for i in range(after, len(self.lines)):
                    if self.lines[i][1].startswith(prefix):
                        return i
                left = deadline - time.monotonic()
                if left <= 0:
                    raise SystemExit(f"FAIL: no line starting with {prefix!r}")
                self.cond.wait(left)

    def quit(self):
        self.send("quit")
        self.proc.wait(timeout=30)
