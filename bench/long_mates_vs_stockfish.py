#!/usr/bin/env python3
"""Long mates side by side: Karvenlode's kvbench against a UCI engine (Debian's `stockfish`).

For every position of a FEN/n file (default: the shared corpus's long-mates.tsv) the two programs run one
after the other on the same machine, each with the same thread count and time limit per position:
  - kvbench: `kvbench solve-fen FEN n --offline --threads T [more options]`, first solution;
  - the engine: `setoption Threads T`, `position fen FEN`, `go mate n`; `stop` at the limit.
A position counts as mated by the engine when it reported `score mate k` with 0 < k <= n before its
`bestmove`; by kvbench when it answered `result mate` within the limit. Prints one line per position
and the totals of both, then the same per band of n (#6-7, #8-10, #11-15, #16-20).

Usage: bench/long_mates_vs_stockfish.py --kvbench build/bench/kvbench [--stockfish /usr/games/stockfish]
       [--file long-mates.tsv] [--limit 10] [--threads 8] [--every K] [--first N] [-- kvbench options...]
"""
import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BANDS = [(6, 7), (8, 10), (11, 15), (16, 20)]
DEFAULT_FILE = os.path.join(HERE, "..", "..", "shared", "corpus", "long-mates.tsv")


def read_positions(path):
    positions = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) < 2 or not parts[1].strip().isdigit():
                raise SystemExit(f"long_mates_vs_stockfish: bad line in {path}: {line!r}")
            positions.append((parts[0].strip(), int(parts[1])))
    return positions


def field(line, key):
    words = line.split()
    for i in range(len(words) - 1):
        if words[i] == key:
            return words[i + 1]
    return ""


def run_kvbench(kvbench, fen, n, limit, threads, extra):
    cmd = [kvbench, "solve-fen", fen, str(n), "--offline", "--threads", str(threads)] + extra
    start = time.monotonic()
    try:
        out = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=limit)
    except subprocess.TimeoutExpired:
        return False, "TIMEOUT", int((time.monotonic() - start) * 1000)
    ms = int((time.monotonic() - start) * 1000)
    line = out.stdout.strip().splitlines()[-1] if out.stdout.strip() else ""
    result = field(line, "result") or f"exit{out.returncode}"
    return result == "mate", f"{result} {field(line, 'keys')}".strip(), ms


class Engine:
    def __init__(self, path, threads):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.fd = self.proc.stdout.fileno()
        self.pending = b""
        self.send("uci")
        self.wait_for("uciok", 10)
        self.send(f"setoption name Threads value {threads}")
        self.send("isready")
        self.wait_for("readyok", 10)

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def readline(self, deadline):
        # Reads the pipe unbuffered, so that select sees every line the engine wrote.
        while b"\n" not in self.pending:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            ready, _, _ = select.select([self.fd], [], [], remaining)
            if not ready:
                return None
            chunk = os.read(self.fd, 65536)
            if not chunk:
                raise SystemExit("long_mates_vs_stockfish: the engine ended")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode("utf-8", "replace").strip()

    def wait_for(self, prefix, seconds):
        deadline = time.monotonic() + seconds
        while True:
            line = self.readline(deadline)
            if line is None:
                raise SystemExit(f"long_mates_vs_stockfish: no '{prefix}' from the engine")
            if line.startswith(prefix):
                return line

    def mate(self, fen, n, limit):
        self.send("ucinewgame")
        self.send("isready")
        self.wait_for("readyok", 10)
        self.send(f"position fen {fen}")
        start = time.monotonic()
        self.send(f"go mate {n}")
        deadline = start + limit
        best = None
        stopped = False
        while True:
            line = self.readline(deadline if not stopped else time.monotonic() + 30)
            if line is None:
                if stopped:
                    raise SystemExit("long_mates_vs_stockfish: the engine did not answer the stop")
                self.send("stop")
                stopped = True
                continue
            m = re.search(r"\bscore mate (-?\d+)", line)
            if m and not stopped:
                k = int(m.group(1))
                if 0 < k <= n:
                    best = k
            if line.startswith("bestmove"):
                ms = int((time.monotonic() - start) * 1000)
                move = field(line, "bestmove")
                if best is not None and not stopped:
                    return True, f"mate{best} {move}", ms
                return False, "TIMEOUT" if stopped else "none", ms

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()


def main():
    argv = sys.argv[1:]
    extra = []
    if "--" in argv:
        i = argv.index("--")
        argv, extra = argv[:i], argv[i + 1:]
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--kvbench", required=True)
    ap.add_argument("--stockfish", default=shutil.which("stockfish") or "/usr/games/stockfish")
    ap.add_argument("--file", default=DEFAULT_FILE)
    ap.add_argument("--limit", type=float, default=10.0)
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--every", type=int, default=1, help="take every K-th position")
    ap.add_argument("--first", type=int, default=0, help="only the first N positions taken")
    args = ap.parse_args(argv)
    if not os.access(args.kvbench, os.X_OK):
        raise SystemExit(f"long_mates_vs_stockfish: no kvbench at {args.kvbench}")
    if not os.access(args.stockfish, os.X_OK):
        raise SystemExit(f"long_mates_vs_stockfish: no engine at {args.stockfish} (apt-get install stockfish)")
    positions = read_positions(args.file)[:: max(1, args.every)]
    if args.first > 0:
        positions = positions[: args.first]
    engine = Engine(args.stockfish, args.threads)
    kv_mated = sf_mated = 0
    kv_ms = sf_ms = 0
    # Per band: positions, mated by kvbench, mated by the engine.
    bands = {band: [0, 0, 0] for band in BANDS}
    try:
        for number, (fen, n) in enumerate(positions, 1):
            kv_ok, kv_text, kv_time = run_kvbench(args.kvbench, fen, n, args.limit, args.threads, extra)
            sf_ok, sf_text, sf_time = engine.mate(fen, n, args.limit)
            kv_mated += kv_ok
            sf_mated += sf_ok
            kv_ms += kv_time if kv_ok else 0
            sf_ms += sf_time if sf_ok else 0
            for lo, hi in BANDS:
                if lo <= n <= hi:
                    row = bands[(lo, hi)]
                    row[0] += 1
                    row[1] += kv_ok
                    row[2] += sf_ok
            print(f"{number:3d} #{n:<2d} karvenlode {kv_text} ms {kv_time} | engine {sf_text} ms {sf_time}\t{fen}",
                  flush=True)
    finally:
        engine.close()
    total = len(positions)
    print(f"total: {total} positions, {args.limit:g} s each, {args.threads} threads; "
          f"karvenlode mated {kv_mated} (ms {kv_ms}), engine mated {sf_mated} (ms {sf_ms})")
    for (lo, hi), (count, kv, sf) in bands.items():
        if count:
            print(f"band #{lo}-{hi}: {count} positions; karvenlode {kv}, engine {sf}")


if __name__ == "__main__":
    main()
