#!/usr/bin/env bash
# Starts the built server N times, sends one `initialize` line and measures the
# time from start to the reply line; prints the median in milliseconds, beside
# the same measure for /bin/cat (the cost of starting any process here).
# Usage: bench/startup.sh [path of w5-mcp] [N]
set -euo pipefail
program=${1:-"$(dirname "$0")/../build/w5-mcp"}
runs=${2:-200}
exec python3 - "$program" "$runs" <<'PY'
import os, statistics, subprocess, sys, tempfile, time

program, runs = sys.argv[1], int(sys.argv[2])
work = tempfile.mkdtemp()
for sub in ("data", "shared"):
    os.makedirs(os.path.join(work, sub))
line = (b'{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",'
        b'"capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}\n')

def median_ms(argv):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        p.stdin.write(line)
        p.stdin.flush()
        reply = p.stdout.readline()
        times.append(time.perf_counter() - start)
        p.stdin.close()
        p.wait()
        if not reply:
            sys.exit("no reply")
    return statistics.median(times) * 1000

own = median_ms([program, "--data", os.path.join(work, "data"), "--shared", os.path.join(work, "shared")])
cat = median_ms(["/bin/cat"])
print(f"start to initialize reply, median of {runs} runs: {own:.2f} ms (/bin/cat: {cat:.2f} ms)")
PY
