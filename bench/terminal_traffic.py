#!/usr/bin/env python3
"""Bytes a full-screen program sends to its terminal, per key: ours (the
workstation's editor), vim and nano, each in an 80x25 pseudo-terminal with
TERM=xterm-256color (or BENCH_TERM), on the same 100-line text. With
BENCH_TMUX=1 each runs in a tmux pane of that TERM instead, as a tmux user
has it, its bytes counted with tmux's pipe-pane.

For every key the script waits until the program has been quiet for a while
and counts what it wrote meanwhile. Keys measured: the first screen, a
character typed at a line's end and one in front of text, Down and Up
inside the view, Down at the view's last row (one line scrolled) and once
more (the next line scrolled), PageDown.

  bench/terminal_traffic.py RIXO-BINARY
  BENCH_TERM=screen BENCH_TMUX=1 bench/terminal_traffic.py RIXO-BINARY
"""
import fcntl
import os
import pty
import select
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
QUIET = float(os.environ.get("QUIET", "0.25"))
TEXT = [f"Line {n:3}: the quick brown fox jumps over the lazy dog, fax {n * 7919 % 10000:04}." for n in range(1, 101)]
KEYS = {"Down": b"\x1b[B", "Up": b"\x1b[A", "PgDn": b"\x1b[6~", "End": b"\x1b[F", "Home": b"\x1b[H",
        "F3": b"\x1bOR", "Enter": b"\r", "Esc": b"\x1b"}


class Pty:
    def __init__(self, argv, env, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))

    def drain(self, settle=QUIET, limit=10.0):
        """Bytes written until the program was quiet for `settle` seconds."""
        got = b""
        end = time.time() + limit
        while time.time() < end:
            ready, _, _ = select.select([self.fd], [], [], settle)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        return got

    def key(self, data, settle=QUIET):
        os.write(self.fd, data)
        got = self.drain(settle)
        if os.environ.get("DUMP"):
            print(repr(data), len(got), repr(got[:300]), file=sys.stderr)
        return len(got)

    def close(self):
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except OSError:
            pass


class Tmux(Pty):
    """The program in a tmux pane of its own server; what it writes to the pane is counted."""

    def __init__(self, argv, env, cwd):
        self.socket = os.path.join(cwd, f"tmux-{time.time_ns()}.sock")
        self.log = os.path.join(cwd, f"pane-{os.getpid()}-{time.time_ns()}.log")
        open(self.log, "wb").close()
        self.seen = 0
        command = " ".join(shlex.quote(a) for a in ["env"] + [f"{k}={v}" for k, v in env.items() if k != "TERM"] + argv)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(COLS), "-y", str(ROWS), "-c", cwd, "sleep 1000")
        self.tmux("set-option", "-g", "default-terminal", env["TERM"])
        self.tmux("set-option", "-g", "status", "off")
        self.tmux("new-window", "-d", "-t", "9", "-c", cwd, "sleep 0.3; exec " + command)
        self.tmux("pipe-pane", "-o", "-t", "9", "cat >> " + shlex.quote(self.log))

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-S", self.socket] + list(args), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit(f"tmux {args[0]}: {done.stderr.decode().strip()}")

    def drain(self, settle=QUIET, limit=10.0):
        end = time.time() + limit
        size = os.path.getsize(self.log)
        while time.time() < end:
            time.sleep(settle)
            now = os.path.getsize(self.log)
            if now == size:
                break
            size = now
        with open(self.log, "rb") as f:
            f.seek(self.seen)
            got = f.read(size - self.seen)
        self.seen = size
        return got

    def key(self, data, settle=QUIET):
        self.tmux("send-keys", "-t", "9", "-H", *[f"{b:02x}" for b in data])
        got = self.drain(settle)
        if os.environ.get("DUMP"):
            print(repr(data), len(got), repr(got[:300]), file=sys.stderr)
        return len(got)

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], stderr=subprocess.DEVNULL)


def Terminal(argv, env, cwd):
    return Tmux(argv, env, cwd) if os.environ.get("BENCH_TMUX") else Pty(argv, env, cwd)


def measure(p, at_bottom_down, first):
    """The keys measured, the text loaded and the cursor on its first line."""
    r = {"first screen": first}
    p.key(KEYS["End"])
    r["char at line end"] = p.key(b"x")
    p.key(KEYS["Home"])
    r["char in front of text"] = p.key(b"y")
    r["Down (no scroll)"] = p.key(KEYS["Down"])
    r["Up (no scroll)"] = p.key(KEYS["Up"])
    for _ in range(at_bottom_down):
        p.key(KEYS["Down"], 0.05)
    p.drain()
    r["Down (1 line scrolled)"] = p.key(KEYS["Down"])
    r["Down (next line scrolled)"] = p.key(KEYS["Down"])
    r["PgDn"] = p.key(KEYS["PgDn"])
    return r


def env_for(home):
    e = dict(os.environ, TERM=os.environ.get("BENCH_TERM", "xterm-256color"), LINES=str(ROWS), COLUMNS=str(COLS), HOME=home)
    e.pop("TMUX", None)
    return e


def run_vim(work):
    p = Terminal(["vim", "-u", "NONE", "-i", "NONE", "-n", "-N", "text.txt"], env_for(work), work)
    first = len(p.drain(1.0))
    p.key(b"i", QUIET)  # insert mode: keys type as in the other editors
    r = measure(p, 23, first)
    p.close()
    return r


def run_nano(work):
    p = Terminal(["nano", "--ignorercfiles", "text.txt"], env_for(work), work)
    first = len(p.drain(1.0))
    r = measure(p, 21, first)
    p.close()
    return r


def run_ours(rixo, work):
    e = env_for(work)
    e["XDG_DATA_HOME"] = os.path.join(work, "data")
    e["XDG_RUNTIME_DIR"] = os.path.join(work, "run")
    os.makedirs(e["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    p = Terminal([rixo], e, work)
    first = len(p.drain(1.5))  # the fax menu over the status window
    p.key(KEYS["Enter"], 1.0)  # Edit fax
    p.key(KEYS["F3"], 1.0)  # Open: the file name is asked
    p.key(b"TEXT.TXT\r", 1.0)
    r = measure(p, 22, first)
    p.close()
    return r


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    rixo = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="traffic_")
    try:
        with open(os.path.join(work, "text.txt"), "w") as f:
            f.write("\n".join(TEXT) + "\n")
        results = {"ours": None, "vim": run_vim(work), "nano": run_nano(work)}
        doc = os.path.join(work, "data", "rixo", "C", "RIXO", "FAX", "DOC")
        os.makedirs(doc, exist_ok=True)
        shutil.copy(os.path.join(work, "text.txt"), os.path.join(doc, "TEXT.TXT"))
        results["ours"] = run_ours(rixo, work)
        names = list(results["vim"].keys())
        print(f"{'bytes sent':24} {'ours':>7} {'vim':>7} {'nano':>7}  {'vim/ours':>8} {'nano/ours':>9}")
        for n in names:
            o, v, a = results["ours"][n], results["vim"][n], results["nano"][n]
            print(f"{n:24} {o:7} {v:7} {a:7}  {v / max(o, 1):8.1f} {a / max(o, 1):9.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
