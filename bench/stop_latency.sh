#!/usr/bin/env bash
# The stop benchmark: how soon a solve ends after the window's Stop. Solves positions of the shared corpus
# (long-mates.tsv, orthodox-direct-mates.tsv, more-direct-mates.tsv) with `kvbench solve-fen --time-limit`,
# each stopped at a random moment (log-uniform between --min and --max seconds, from a seeded generator, so a
# run repeats its moments), with one and with eight threads, with the engine's own heuristics and with
# FindForcedMate forced, always offline. Prints the largest and the median latency (milliseconds from the stop
# request to the end of the solve) per phase the stop met and per thread count, then the worst cases (FEN,
# moment, phase). A stopped solve that names a key the corpus does not list is reported as WRONG KEY, and one
# that does not end within --watchdog seconds of its stop as HUNG (its latency then counts as the watchdog).
# The aim: every latency under 100 ms natively. The default run takes a few minutes.
#
# Usage: bench/stop_latency.sh BUILD [--every K] [--offset I] [--seed S] [--threads 1,8] [--modes default,ffm]
#                              [--min SECONDS] [--max SECONDS] [--jobs J] [--watchdog SECONDS] [--worst N]
#                              [--corpus FOLDER] [--all] [-- kvbench options...]
#   --every K    every K-th position of the corpus (default 4), starting at the I-th (--offset, default 0)
#   --jobs J     J solves at a time (default 1; the latencies then depend on one another)
#   --all        all-solutions mode (default: the first solution)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ] || [[ "$1" == -* ]]; then
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
build=$1
shift
kvbench=$build/bench/kvbench
if [ ! -x "$kvbench" ]; then
  echo "stop_latency.sh: no kvbench in $build/bench (build it first)" >&2
  exit 2
fi
exec python3 - "$kvbench" "$here" "$@" <<'PY'
import math
import random
import re
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

kvbench, here = sys.argv[1], Path(sys.argv[2])
args = sys.argv[3:]
extra = []
if "--" in args:
    extra = args[args.index("--") + 1:]
    args = args[:args.index("--")]

opts = {"every": 4, "offset": 0, "seed": 1, "threads": "1,8", "modes": "default,ffm", "min": 0.005, "max": 2.0,
        "jobs": 1, "watchdog": 30.0, "worst": 10, "corpus": str(here.parent.parent / "shared" / "corpus"), "all": False}
i = 0
while i < len(args):
    key = args[i][2:] if args[i].startswith("--") else None
    if key == "all":
        opts["all"] = True
        i += 1
        continue
    if key not in opts or i + 1 >= len(args):
        sys.exit(f"stop_latency.sh: unknown or incomplete option {args[i]}")
    value = args[i + 1]
    opts[key] = type(opts[key])(value) if not isinstance(opts[key], str) else value
    i += 2
if opts["every"] < 1 or not 0 < opts["min"] <= opts["max"]:
    sys.exit("stop_latency.sh: --every must be at least 1 and 0 < --min <= --max")

corpus = Path(opts["corpus"])
fixtures = here.parent / "tests" / "fixtures"
positions = []  # (fen, n, keys or None)
for name in ("long-mates.tsv", "orthodox-direct-mates.tsv", "more-direct-mates.tsv"):
    path = corpus / name
    if not path.exists() and (fixtures / name).exists():
        path = fixtures / name
    if not path.exists():
        print(f"stop_latency.sh: {name} not found, left out", file=sys.stderr)
        continue
    for line in path.read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        cols = line.split("\t")
        keys = None
        if len(cols) >= 3:
            keys = set() if cols[2].strip() == "-" else set(re.split(r"[ ,]+", cols[2].strip()))
        positions.append((cols[0], int(cols[1]), keys))
positions = positions[opts["offset"]::opts["every"]]

MODES = {"default": [], "ffm": ["--heuristics", "SH_FINDFORCEDMATE"]}
threads = [int(t) for t in opts["threads"].split(",")]
modes = opts["modes"].split(",")
for m in modes:
    if m not in MODES:
        sys.exit(f"stop_latency.sh: unknown mode {m} (default, ffm)")

rng = random.Random(opts["seed"])
lo, hi = math.log(opts["min"]), math.log(opts["max"])
runs = []
for fen, n, keys in positions:
    for t in threads:
        for m in modes:
            runs.append((fen, n, keys, t, m, round(math.exp(rng.uniform(lo, hi)), 3)))


def long_algebraic(text):
    """The engine's move text (Qf8-e7, e7:d8Q, 0-0) as the corpus writes moves (f8e7, e7d8q, e1g1)."""
    if text == "0-0":
        return "e1g1"
    if text == "0-0-0":
        return "e1c1"
    squares = re.findall(r"[a-h][1-8]", text)
    promotion = text[-1].lower() if text[-1].isalpha() and len(squares) == 2 and text[-1] not in "abcdefgh" else ""
    return "".join(squares[:2]) + promotion


def field(line, key):
    parts = line.split()
    return parts[parts.index(key) + 1] if key in parts[:-1] else None


def solve(run):
    fen, n, keys, t, mode, moment = run
    command = [kvbench, "solve-fen", fen, str(n), "--offline", "--threads", str(t), "--time-limit", str(moment)]
    command += MODES[mode] + (["--all"] if opts["all"] else []) + extra
    started = time.monotonic()
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=moment + opts["watchdog"])
        line = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else ""
    except subprocess.TimeoutExpired:
        return dict(run=run, outcome="hung", latency=opts["watchdog"] * 1000, phase="?", wall=time.monotonic() - started)
    result = field(line, "result") or "error"
    out = dict(run=run, outcome=result, latency=None, phase=None, wall=time.monotonic() - started, line=line)
    if result == "stopped":
        out["latency"] = int(field(line, "stop-latency-ms"))
        out["phase"] = field(line, "phase")
        found = [] if field(line, "keys") in (None, "-") else field(line, "keys").split(",")
        if keys is not None and any(long_algebraic(k) not in keys for k in found):
            out["outcome"] = "wrong-key"
    return out


print(f"stop latency: {len(positions)} positions x threads {threads} x modes {modes} = {len(runs)} solves, "
      f"moments {opts['min']}..{opts['max']} s (seed {opts['seed']})", flush=True)
with ThreadPoolExecutor(max_workers=max(1, opts["jobs"])) as pool:
    results = list(pool.map(solve, runs))

stopped = [r for r in results if r["latency"] is not None]
ended = sum(1 for r in results if r["outcome"] in ("mate", "nomate", "undecided"))
errors = [r for r in results if r["outcome"] == "error"]
hung = [r for r in results if r["outcome"] == "hung"]
wrong = [r for r in results if r["outcome"] == "wrong-key"]


def summary(rows):
    values = [r["latency"] for r in rows]
    return f"{len(values):5d} {statistics.median(values):8.0f} {max(values):8.0f}"


print(f"\n{'threads':>7} {'phase':<18} {'stops':>5} {'median':>8} {'largest':>8}   (latency in ms)")
for t in threads:
    rows = [r for r in stopped if r["run"][3] == t]
    if not rows:
        continue
    for phase in sorted({r["phase"] for r in rows}):
        print(f"{t:7d} {phase:<18} " + summary([r for r in rows if r["phase"] == phase]))
    print(f"{t:7d} {'all':<18} " + summary(rows))
print(f"\n{len(stopped)} stopped, {ended} ended before their stop, {len(errors)} errors, {len(hung)} hung, "
      f"{len(wrong)} with a key the corpus does not list")
for r in wrong + errors:
    print(f"  {r['outcome']}: {r['line']}  ({r['run'][0]} #{r['run'][1]})")
print(f"\nworst cases (latency ms, threads, mode, moment s, phase, FEN, n):")
for r in sorted(stopped, key=lambda r: -r["latency"])[:opts["worst"]]:
    fen, n, _, t, mode, moment = r["run"]
    print(f"  {r['latency']:6.0f}  {t}  {mode:<7} {moment:6.3f}  {r['phase']:<16} {fen}  {n}")
sys.exit(1 if hung or wrong else 0)
PY
