#!/usr/bin/env bash
# The time of a call whose ticket holds a wide table: one header row with
# the key word "Hasło" in every column over one row of values that look
# like passwords (letters and digits mixed), 0.2 to 1.6 MB of HTML, as a
# ticket's description and as a teammate's comment of this week. For each
# program given, the sample folders (examples/) get that ticket at each size
# and the program is asked `ticket`, `person` (the comment's author) and
# `moved_this_week`, as a client asks; each in a new process, after a call
# of another ticket that compiles what the masking needs, timed from its
# request to its reply (a later call of the same text is answered from
# what the first one masked). Printed per program and size: each call's
# seconds, and its seconds per MB beside the 0.2 MB figure's (a masking
# that grows faster than its text shows as a ratio above 1). Programs
# before and after a change are timed on the same folders, in turn.
# VALUE=<word> sets the cells' value (default "x1y2z3", the same in every
# column; "{n}" in it is the column's number);
# RUNS=3 the processes for each call (the median is printed). Run by hand:
#   cmake --build build --target w5-mcp && bench/privacy/wide_table.sh build/w5-mcp [other programs...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 program [program...]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
exec python3 - "$root" "${VALUE:-x1y2z3}" "${RUNS:-3}" "$@" <<'PY'
import json, os, shutil, statistics, subprocess, sys, tempfile, time

source, value, runs, programs = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
examples = os.path.join(source, "examples")
SIZES = [0.2, 0.4, 0.8, 1.6]
TICKET = 900000
AUTHOR = {"id": 102, "name": "Tomasz Lis"}


def table(mb):
    header = "<th>Hasło</th>"
    cell = lambda k: "<td>" + value.replace("{n}", str(k)) + "</td>"
    columns = int(mb * 1e6 / (len(header.encode()) + len(cell(0)) + 2))
    return "<table><tr>" + header * columns + "</tr>\n<tr>" + "".join(cell(k) for k in range(columns)) + "</tr></table>"


def folders(mb):
    root = tempfile.mkdtemp(prefix="w5-wide-table-")
    data, shared = os.path.join(root, "data"), os.path.join(root, "shared")
    shutil.copytree(os.path.join(examples, "data"), data)
    shutil.copytree(os.path.join(examples, "shared"), shared)
    with open(os.path.join(data, "agents.json"), "w") as f:
        json.dump({"level": "noPeople"}, f)
    path = os.path.join(data, "cache.json")
    with open(path, encoding="utf-8") as f:
        cache = json.load(f)
    html = table(mb)
    template = cache["issues"]["4101"]
    comment = {"id": 990001, "user": AUTHOR, "notes": html, "private_notes": False,
               "created_on": "2025-12-11T09:00:00Z", "details": []}
    cache["issues"][str(TICKET)] = dict(
        template, id=TICKET, subject="Tabela", description=html, journals=[comment], attachments=[], children=[],
        relations=[], updated_on="2025-12-11T09:00:00Z")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(cache, f, ensure_ascii=False)
    return root, data, shared, len(html.encode())


# A comment of the sample ticket #4101 by the same author.
SAMPLE_COMMENT = 90007


def first_call(program, data, shared, tool):
    """The seconds of `tool`'s call on the wide ticket in a new process,
    after a call that compiles what the masking needs: the first call of
    its kind, which no text masked before can answer."""
    env = dict(os.environ, TZ="Europe/Warsaw")
    proc = subprocess.Popen(["faketime", "2025-12-12 10:00:00", program, "--data", data, "--shared", shared],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    n = 0

    def ask(method, params):
        nonlocal n
        n += 1
        proc.stdin.write((json.dumps({"jsonrpc": "2.0", "id": n, "method": method, "params": params}) + "\n").encode())
        proc.stdin.flush()
        reply = json.loads(proc.stdout.readline())
        if "error" in reply or reply["result"].get("isError"):
            sys.exit(f"{program}: {method} failed: {json.dumps(reply)[:300]}")
        return reply

    ask("initialize", {"protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "bench", "version": "1"}})
    # The sample ticket's comment by the same author names them as the
    # assistant sees them.
    sample = ask("tools/call", {"name": "ticket", "arguments": {"id": 4101}})["result"]["structuredContent"]
    author = next(c["author"] for c in sample["comments"] if c["id"] == SAMPLE_COMMENT)
    arguments = {"ticket": {"id": TICKET}, "person": {"personId": author}, "moved_this_week": {}}[tool]
    start = time.perf_counter()
    ask("tools/call", {"name": tool, "arguments": arguments})
    seconds = time.perf_counter() - start
    proc.stdin.close()
    proc.wait()
    return seconds


def timed(program, data, shared):
    """Each tool's first call, in seconds: the median of `runs` processes."""
    return {tool: statistics.median(first_call(program, data, shared, tool) for _ in range(runs))
            for tool in ("ticket", "person", "moved_this_week")}


print(f"value {value!r}, median of {runs} runs; s/MB: seconds per MB of the table, x: that over the 0.2 MB figure")
first_per_mb = {}  # program -> call -> s/MB at the first size
for mb in SIZES:
    root, data, shared, size = folders(mb)
    try:
        for program in programs:
            figures = timed(program, data, shared)
            row = "  ".join(f"{name} {s:.3f} s" for name, s in figures.items())
            print(f"{program}  {size / 1e6:.2f} MB  {row}", flush=True)
            for name, s in figures.items():
                per_mb = s / (size / 1e6)
                first = first_per_mb.setdefault(program, {}).setdefault(name, per_mb)
                print(f"    {name}: {per_mb:.3f} s/MB, x {per_mb / first:.2f}")
    finally:
        shutil.rmtree(root, True)
PY
