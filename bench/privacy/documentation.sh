#!/usr/bin/env bash
# Lines of real documentation that the masking changes, on texts nobody here
# wrote: the manual pages of sections 5 and 8 installed on this machine
# (files and settings, and the commands that administer them, where
# passwords, keys and tokens are written about most), rendered by man, and
# the text files of /usr/share/doc (not compressed, not the copyright
# files), nothing of which is committed. For each program given, the sample
# folders (examples/) get one ticket per document (a long one cut into
# pieces of 500 lines; a tab reads as four blanks) whose description is the text in <pre>, as teams
# paste configurations and manuals, and the program, started once, is asked
# `ticket` for each, as a client asks. A line loses text when it comes back
# other than written. Printed per program: the lines read, the lines
# changed and their share in 10,000, then every line that changes, as
# written and as shown ("line<TAB>shown"), and last the lines that one
# program changes and another does not.
#
# LEVEL sets the assistant's level (default "full": secrets and personal
# numbers only, people as written); DOCS=<file> reads the texts from a file
# instead, documents separated by form feeds. The same machine gives the
# same texts, so programs before and after a change are compared on the
# same lines. Run by hand, not in CI:
#   cmake --build build --target w5-mcp && bench/privacy/documentation.sh build/w5-mcp [other programs...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 program [program...]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
exec python3 - "$root" "${LEVEL:-full}" "${DOCS:-}" "$@" <<'PY'
import glob, html, os, subprocess, sys

source, level, docs_file, programs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
examples = os.path.join(source, "examples")
sys.path.insert(0, os.path.join(source, "bench", "privacy"))
import sample_tickets  # noqa: E402
PIECE = 500


def documents():
    if docs_file:
        with open(docs_file, encoding="utf-8", errors="replace") as f:
            return [d for d in f.read().split("\f") if d.strip()]
    texts = []
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    for page in sorted(glob.glob("/usr/share/man/man5/*") + glob.glob("/usr/share/man/man8/*")):
        out = subprocess.run(f"man -l {page!r} 2>/dev/null | col -bx", shell=True, capture_output=True, env=env)
        texts.append(out.stdout.decode("utf-8", "replace"))
    listed = subprocess.run("find /usr/share/doc -type f ! -name '*.gz' ! -name copyright -print0 | sort -z | "
                            "xargs -0 file --mime-type -0 2>/dev/null", shell=True, capture_output=True).stdout
    for entry in listed.decode("utf-8", "replace").splitlines():
        path, _, kind = entry.partition("\0")
        if not kind.strip().startswith("text/"):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            texts.append(f.read())
    return [t for t in texts if t.strip()]


def pieces(texts):
    out = []
    for text in texts:
        lines = [l.rstrip().replace("\t", "    ") for l in text.splitlines()]
        for k in range(0, len(lines), PIECE):
            piece = lines[k:k + PIECE]
            if any(l.strip() for l in piece):
                out.append(piece)
    return out


def shown(program, docs):
    """Each piece's lines as `ticket` shows its description."""
    first = 900000

    def plant(cache):
        template = cache["issues"]["4101"]
        for k, piece in enumerate(docs):
            cache["issues"][str(first + k)] = dict(
                template, id=first + k, subject="Dokumentacja", journals=[], attachments=[], children=[], relations=[],
                description="<pre>" + html.escape("\n".join(piece), quote=False) + "</pre>")

    result = []
    for content in sample_tickets.ask_tickets(program, examples, level, plant, [first + k for k in range(len(docs))]):
        text = content["descriptionHtml"]
        if text.startswith("<pre>"):
            text = text[len("<pre>"):]
        if text.endswith("</pre>"):
            text = text[:-len("</pre>")]
        result.append(html.unescape(text).split("\n"))
    return result


def changed_lines(docs, out):
    """Each line that comes back other than written (blanks at its ends aside): (line, shown) in order."""
    import difflib
    changed = []
    for piece, back in zip(docs, out):
        if piece == back:
            continue
        matcher = difflib.SequenceMatcher(None, piece, back, autojunk=False)
        for op, a1, a2, b1, b2 in matcher.get_opcodes():
            if op == "equal":
                continue
            shown_lines = back[b1:b2]
            for j, original in enumerate(piece[a1:a2]):
                masked = shown_lines[j] if j < len(shown_lines) else ""
                if original.strip() != masked.strip():
                    changed.append((original, masked))
    return changed


docs = pieces(documents())
total = sum(len(p) for p in docs)
changed = {}
for program in programs:
    out = shown(program, docs)
    if len(out) != len(docs):
        sys.exit(f"{program}: {len(out)} texts came back for {len(docs)}")
    found = changed_lines(docs, out)
    changed[program] = dict(found)
    print(f"{program}: {total} lines, {len(found)} changed ({10000 * len(found) / total:.2f} in 10,000)")
    for original, masked in found:
        print(f"  {original}\t{masked}")
sample_tickets.print_differences(changed)
PY
