#!/usr/bin/env python3
"""How long a hand-over takes, end to end: the workstation runs in an 80x25
pseudo-terminal, idle, and `rixo handover` hands it a document through its
control socket, again and again; each run is timed from start to exit, and
`rixo handover` against no workstation (which fails at once) is timed as
the cost of starting the command itself. The same request is also sent
straight to the control socket and timed from its last byte out to the
whole answer in: the time the workstation takes to serve it, with no call
on the line (each hand-over goes to a number the exchange refuses at once)
and while a ten-page fax goes out with error correction (the queue written
as its pages and bytes come in).

  bench/handover.py RIXO-BINARY [RUNS]
"""
import fcntl
import glob
import os
import pty
import select
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time


def request(words):
    """A control request: 'R', the count of words, each a length and its bytes (LE16)."""
    out = b"R" + len(words).to_bytes(2, "little")
    for w in words:
        out += len(w).to_bytes(2, "little") + w.encode()
    return out


def served_ms(path, words):
    """From the request's last byte sent to the whole answer received."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(path)
        data = request(words)
        s.sendall(data[:-1])
        start = time.perf_counter()
        s.sendall(data[-1:])
        answer = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
        took = (time.perf_counter() - start) * 1000
    return took, answer[:1] == b"\0"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    rixo = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    work = tempfile.mkdtemp(prefix="handover_")
    env = dict(os.environ, TERM="xterm-256color", XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_RUNTIME_DIR=os.path.join(work, "run"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    fax = os.path.join(work, "data", "rixo", "C", "RIXO", "FAX")
    os.makedirs(fax)
    # REPORT.FAX: a page list of one page, PAGE1 (a PCX file that need not exist to be handed over).
    record = bytearray(91)
    record[0], record[1] = 1, 5
    record[2:7] = b"PAGE1"
    open(os.path.join(fax, "REPORT.FAX"), "wb").write(record)
    header = bytearray(128)  # a bilevel PCX page of 8 x 1 white pixels
    header[0:4] = bytes([0x0A, 5, 1, 1])
    header[8:10] = (7).to_bytes(2, "little")
    header[12:16] = (204).to_bytes(2, "little") + (196).to_bytes(2, "little")
    header[65] = 1
    header[66:68] = (2).to_bytes(2, "little")
    header[68:70] = (1).to_bytes(2, "little")
    open(os.path.join(work, "data", "rixo", "C", "PAGE1.PCX"), "wb").write(bytes(header) + bytes([0xC2, 0xFF]))
    # LONG.FAX: ten text pages of 50 lines, for a call that lasts.
    record = bytearray(91)
    record[0] = 10
    for n in range(10):
        name = f"LONG{n}".encode()
        record[1 + 9 * n] = len(name)
        record[2 + 9 * n:2 + 9 * n + len(name)] = name
        text = "".join(f"Page {n + 1} line {i:2}: the quick brown fox jumps over the lazy dog.\r\n" for i in range(50))
        open(os.path.join(work, "data", "rixo", "C", f"LONG{n}.PAG"), "w").write(text)
    open(os.path.join(fax, "LONG.FAX"), "wb").write(record)
    cas = os.path.join(work, "data", "rixo", "C", "CAS")
    os.makedirs(cas)
    # Line time runs 20 times real time: a refused number is over in a fraction of a second, the ten
    # pages take some 15 s.
    open(os.path.join(cas, "CAS.INI"), "w").write("station = 5550000 bad-number\r\ntime-scale = 20\r\n")

    codes = []

    def timed():
        start = time.perf_counter()
        done = subprocess.run([rixo, "handover", "REPORT", "5550000@Bench"], env=env, cwd=work,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if os.environ.get("DUMP"):
            print(done.returncode, done.stderr.decode(errors="replace").strip(), file=sys.stderr)
        codes.append(done.returncode)
        return (time.perf_counter() - start) * 1000

    alone = [timed() for _ in range(runs)]
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execve(rixo, [rixo], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    try:
        seen, end = b"", time.time() + 20
        while b"Waiting for event" not in seen and time.time() < end:
            if select.select([fd], [], [], 0.5)[0]:
                seen += os.read(fd, 65536)
        def drain():  # keep the terminal drained
            while select.select([fd], [], [], 0.05)[0]:
                os.read(fd, 65536)

        def keep_drained():  # also while a request waits for its answer
            try:
                while True:
                    os.read(fd, 65536)
            except OSError:
                pass

        served = []
        for _ in range(runs):
            served.append(timed())
            drain()
        path = glob.glob(os.path.join(env["XDG_RUNTIME_DIR"], "rixo-*.sock"))[0]

        def hand_overs(number, pause):
            took, queued = [], 0
            for _ in range(runs):
                t, ok = served_ms(path, ["handover", "REPORT", number])
                took.append(t)
                queued += ok
                time.sleep(pause)
            return took, queued

        threading.Thread(target=keep_drained, daemon=True).start()

        def queue_listing():
            return subprocess.run([rixo, "queue"], env=env, cwd=work, capture_output=True).stdout

        def until_idle():  # nothing waits, nothing on the line
            end = time.time() + 120
            while time.time() < end:
                listing = queue_listing()
                if b"Waiting: none" in listing and b"On the line: nothing" in listing:
                    return
                time.sleep(0.2)

        until_idle()
        idle, queued_idle = hand_overs("5550000@Bench", 0.5)
        until_idle()
        status = [served_ms(path, ["queue"])[0] for _ in range(runs)]
        served_ms(path, ["handover", "LONG", "5551234@Long"])
        end = time.time() + 30
        while b"sending" not in queue_listing() and time.time() < end:
            time.sleep(0.1)
        calling, queued_calling = hand_overs("5550000@Bench", 0.02)
        listing = queue_listing()
        if os.environ.get("DUMP"):
            print(listing.decode(errors="replace"), file=sys.stderr)
        still = b"sending" in listing

        def row(name, values):
            p99 = statistics.quantiles(values, n=100)[98] if len(values) > 1 else values[0]
            return f"{name:34} {statistics.median(values):10.2f} {p99:8.2f} {min(values):8.2f} {max(values):8.2f}"

        print(f"{'rixo handover':34} {'median ms':>10} {'min ms':>8}")
        print(f"{'no workstation (start and fail)':34} {statistics.median(alone):10.1f} {min(alone):8.1f}")
        print(f"{'served by an idle workstation':34} {statistics.median(served):10.1f} {min(served):8.1f}")
        print(f"handed over: {codes[runs:].count(0)} of {runs}; refused without a workstation: {runs - codes[:runs].count(0)} of {runs}")
        print(f"the workstation's part (median difference): {statistics.median(served) - statistics.median(alone):.1f} ms")
        print(f"{'served, request in to answer out':34} {'median ms':>10} {'p99 ms':>8} {'min ms':>8} {'max ms':>8}")
        print(row("a hand-over, no call on the line", idle))
        print(row("a hand-over, a 10-page fax going", calling))
        print(row("rixo queue (a listing)", status))
        print(f"queued: {queued_idle} of {runs} idle, {queued_calling} of {runs} during the call"
              f" (the call {'still' if still else 'no longer'} sending at the end)")
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
