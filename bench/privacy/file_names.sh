#!/usr/bin/env bash
# File names that the masking changes, on real names nobody here wrote: the
# base names of every file the Debian packages installed on this machine
# list (dpkg -L), nothing of which is committed. For each program given, the
# sample folders (examples/) get one ticket (4101) whose attachments are
# those names, and the program, started once, is asked `ticket` for it, as
# a client asks: each attachment's file name comes back masked. Printed per
# program: the names read, the names changed and their share, then every
# name that changes, as written and as shown ("name<TAB>shown"), and last
# the names that one program changes and another does not.
#
# LEVEL sets the assistant's level (default "full": secrets and personal
# numbers only, people as written; "noPeople" masks people too); NAMES=<file>
# reads the names from a file instead, one a line. The same
# machine gives the same names, so programs before and after a change are
# compared on the same list. Run by hand, not in CI:
#   cmake --build build --target w5-mcp && bench/privacy/file_names.sh build/w5-mcp [other programs...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 program [program...]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
exec python3 - "$root" "${LEVEL:-full}" "${NAMES:-}" "$@" <<'PY'
import json, os, shutil, subprocess, sys, tempfile

source, level, names_file, programs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
examples = os.path.join(source, "examples")

if names_file:
    with open(names_file, encoding="utf-8", errors="replace") as f:
        names = sorted({n for n in f.read().splitlines() if n})
else:
    packages = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\n"], capture_output=True, text=True,
                              check=True).stdout.split()
    listed = subprocess.run(["dpkg", "-L", *packages], capture_output=True, text=True, errors="replace").stdout
    names = sorted({os.path.basename(p) for p in listed.splitlines() if p.startswith("/") and os.path.isfile(p)})
    names = [n for n in names if n]


def line(id_, method, params):
    return (json.dumps({"jsonrpc": "2.0", "id": id_, "method": method, "params": params}) + "\n").encode()


def shown(program):
    """The file names as `ticket` shows them, in the order of the names."""
    root = tempfile.mkdtemp(prefix="w5-file-names-")
    try:
        data, shared = os.path.join(root, "data"), os.path.join(root, "shared")
        shutil.copytree(os.path.join(examples, "data"), data)
        shutil.copytree(os.path.join(examples, "shared"), shared)
        with open(os.path.join(data, "agents.json"), "w") as f:
            json.dump({"level": level}, f)
        path = os.path.join(data, "cache.json")
        with open(path, encoding="utf-8") as f:
            cache = json.load(f)
        issue = cache["issues"]["4101"]
        issue["attachments"] = [{"id": 100000 + k, "filename": name, "filesize": 1, "created_on": "2025-12-01T08:00:00Z"}
                                for k, name in enumerate(names)]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(cache, f, ensure_ascii=False)
        requests = line(0, "initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                                           "clientInfo": {"name": "bench", "version": "1"}})
        requests += line(1, "tools/call", {"name": "ticket", "arguments": {"id": 4101}})
        out = subprocess.run(["faketime", "2025-12-12 10:00:00", program, "--data", data, "--shared", shared],
                             input=requests, capture_output=True, check=True, env=dict(os.environ, TZ="Europe/Warsaw"))
        reply = json.loads(out.stdout.splitlines()[1])
        if "error" in reply or reply["result"].get("isError"):
            sys.exit(f"ticket failed: {json.dumps(reply)[:300]}")
        files = reply["result"]["structuredContent"]["attachments"]
        return [f["filename"] for f in files]
    finally:
        shutil.rmtree(root, True)


changed = {}
for program in programs:
    out = shown(program)
    if len(out) != len(names):
        sys.exit(f"{program}: {len(out)} names came back for {len(names)}")
    changed[program] = {n: s for n, s in zip(names, out) if n != s}
    share = 100 * len(changed[program]) / len(names)
    print(f"{program}: {len(names)} names, {len(changed[program])} changed ({share:.3f} %)")
    for name, masked in changed[program].items():
        print(f"  {name}\t{masked}")
for program in programs:
    for other in programs:
        if other == program:
            continue
        only = [n for n in changed[program] if n not in changed[other]]
        print(f"changed by {program}, not by {other}: {len(only)}")
        for name in only:
            print(f"  {name}\t{changed[program][name]}")
PY
