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
import os, subprocess, sys

source, level, names_file, programs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
examples = os.path.join(source, "examples")
sys.path.insert(0, os.path.join(source, "bench", "privacy"))
import sample_tickets  # noqa: E402

if names_file:
    with open(names_file, encoding="utf-8", errors="replace") as f:
        names = sorted({n for n in f.read().splitlines() if n})
else:
    packages = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\n"], capture_output=True, text=True,
                              check=True).stdout.split()
    listed = subprocess.run(["dpkg", "-L", *packages], capture_output=True, text=True, errors="replace").stdout
    names = sorted({os.path.basename(p) for p in listed.splitlines() if p.startswith("/") and os.path.isfile(p)})
    names = [n for n in names if n]


def shown(program):
    """The file names as `ticket` shows them, in the order of the names."""
    def attach(cache):
        cache["issues"]["4101"]["attachments"] = [
            {"id": 100000 + k, "filename": name, "filesize": 1, "created_on": "2025-12-01T08:00:00Z"}
            for k, name in enumerate(names)]

    [content] = sample_tickets.ask_tickets(program, examples, level, attach, [4101])
    return [f["filename"] for f in content["attachments"]]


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
sample_tickets.print_differences(changed)
PY
