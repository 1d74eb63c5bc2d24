#!/usr/bin/env bash
# HTML of awkward shapes planted in one ticket, as a client meets it: the
# sample folders (examples/) with ticket 4101's description and its latest
# comment each replaced by SIZE bytes of one shape (a unit repeated), then
# the built program started once per shape and size and asked `ticket`
# (4101), `person` (the comment's author, as the ticket names them) and
# `moved_this_week`, after a
# call that loads the cache. Prose of the same size stands beside every
# shape as the baseline. Printed per shape and size: the seconds of the
# three calls, their time per byte against the same shape's at the first
# size and against prose at that size, and the process's peak memory. A
# process that runs longer than the limit is stopped and shown as "over".
#
# The clock stands at Friday 2025-12-12 10:00 in Warsaw (faketime), masking
# at the samples' level. Run by hand, not in CI:
#   cmake --build build --target w5-mcp && bench/e2e/planted.sh [program] [sizes in KB] [limit s] [shape words]
#   e.g. bench/e2e/planted.sh build/w5-mcp 100,400,1200 600
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exec python3 - "$root" "${1:-$root/build/w5-mcp}" "${2:-100,400,1200}" "${3:-600}" "${4:-}" <<'PY'
import json, os, shutil, signal, subprocess, sys, tempfile, threading, time

source, program, sizes, limit, only = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), sys.argv[5]
sizes = [int(s) * 1000 for s in sizes.split(",")]
examples = os.path.join(source, "examples")

PROSE = ("<p>Po wdrożeniu poprawki klient nadal widzi stary rabat w koszyku, więc sprawdziłem logi z nocy "
         "i wygląda na to, że import cen kończy się przed przeliczeniem promocji. Proponuję przenieść "
         "przeliczenie na koniec importu i dodać test, który złapie taki przypadek następnym razem.</p>\n")

# The shapes of the report, then more of the same families. "{n}" counts
# the repetitions, for units that differ each time.
SHAPES = [
    ("prose", PROSE),
    ("div-unclosed", "<div>x "),
    ("b-own-attribute", '<b id="k{n}">x '),
    ("b-div-misnested", "<b><div>x</b>"),
    ("div-p-unclosed", "<div><p>x "),
    ("span-stray-end", "<span>x</foo>"),
    ("b-i-unclosed", "<b>x <i>y "),
    ("five-formatting", "<em><strong><u><s><code>"),
    ("div-closed-deep", None),
    ("quote-p-unclosed", "<blockquote><p>x</p> "),
    ("font-unclosed", '<font color="red">'),
    ("a-div", "<a><div>x</a>"),
    ("quote-closed-deep", None),
    ("ol-li-closed-deep", None),
    ("p-b-reopened", '<p><b id="k{n}">x</p>'),
    ("ul-li-unclosed", "<ul><li>x "),
    ("dl-unclosed", "<dl><dt>x<dd>y"),
    ("template-row", "<template><tr><td>x"),
    ("table-b-unclosed", None),
    ("attributes", None),
    # Beside them: an unknown element per line never closed, a cell per
    # line never closed, quotes with lines of text inside, references out
    # of range.
    ("x-unclosed", "<x>"),
    ("table-cells", "<tr><td>x "),
    ("quotes-150-lines", None),
    ("references", "a&#2147483648;b "),
    # Attributes without a value, each beside the same markup with `=""`:
    # a table of cells that do not wrap, as spreadsheets and mail clients
    # write it; runs of "<i a>x</i>"; a documentation page of their texture.
    ("td-nowrap", '<tr><td nowrap{v}>cell {n}</td><td nowrap{v} align="right">{n}</td></tr>\n'),
    ("td-nowrap-empty-value", None),
    ("i-a-runs", "<i a{v}>x</i> "),
    ("i-a-runs-empty-value", None),
    ("doc-page", None),
    ("doc-page-empty-value", None),
    # A header row of one key word in every column over a row of values, in
    # HTML and in Markdown.
    ("th-keyword-row", None),
    ("markdown-keyword-row", None),
]

# A section of an API reference as documentation generators write it.
DOC_SECTION = (
    '<section><h3 id="api-{n}">process.cpuUsage([previousValue])<span><a class="mark" '
    'href="#api-{n}">#</a></span></h3>\n'
    '<div class="api_metadata"><span>Added in: v6.1.0</span></div>\n'
    '<ul><li><code>previousValue</code> <a href="#all_object" class="type">&lt;Object&gt;</a> A previous '
    'return value from calling <code>process.cpuUsage()</code></li>\n'
    '<li>Returns: <a href="#all_object" class="type">&lt;Object&gt;</a></li></ul>\n'
    '<p>The method returns the user and system CPU time usage of the current process, in an object with '
    'properties <code>user</code> and <code>system</code>, whose values are microsecond values.</p>\n'
    '<div class="mjs-cjs"><input class="js-flavor-toggle" type="checkbox" checked{v} '
    'aria-label="Show modern ES modules syntax"><pre class="with-42-chars"><code class="language-js '
    'mjs"><span class="hljs-keyword">import</span> { cpuUsage } <span class="hljs-keyword">from</span> '
    '<span class="hljs-string">\'node:process\'</span>;\n'
    '<span class="hljs-keyword">const</span> startUsage = <span class="hljs-title '
    'function_">cpuUsage</span>();</code></pre></div>\n'
    '<details open{v}><summary>History</summary><table><tr><th>Version</th><th>Changes</th></tr>'
    '<tr><td nowrap{v}>v6.1.0</td><td>Added in: v6.1.0</td></tr></table></details>\n'
    '<p><label><input type="radio" name="o{n}" disabled{v}> off</label> <select><option '
    'selected{v}>all</option><option>none</option></select></p>\n'
    '</section>\n')
VALUELESS = {"td-nowrap": SHAPES[-6][1], "i-a-runs": SHAPES[-4][1], "doc-page": DOC_SECTION}


def shape_text(name, unit, size):
    if name == "div-closed-deep":
        n = size // 12
        return "<div>" * n + "x" + "</div>" * n
    if name == "quote-closed-deep":
        n = size // 26
        return "<blockquote>" * n + "x" + "</blockquote>" * n
    if name == "ol-li-closed-deep":
        n = size // 18
        return "<ol><li>" * n + "x" + "</li></ol>" * n
    if name == "table-b-unclosed":
        return "<table>" + "<b>x " * (size // 5)
    if name == "attributes":
        parts, total, n = ["<b"], 2, 0
        while total < size:
            parts.append(f" a{n}=v")
            total += len(parts[-1])
            n += 1
        return "".join(parts) + ">x</b>"
    if name == "th-keyword-row":
        n = size // 30
        return ("<table><tr>" + "<th>Hasło</th>" * n + "</tr>\n<tr>" +
                "".join(f"<td>v{i}</td>" for i in range(n)) + "</tr></table>")
    if name == "markdown-keyword-row":
        n = size // 24
        return "| Hasło " * n + "|\n" + "|---" * n + "|\n" + "".join(f"| v{i} " for i in range(n)) + "|\n"
    if name == "quotes-150-lines":
        head = "<blockquote>" * 150
        line = "<p>a line of a quoted mail</p>\n"
        return head + line * ((size - len(head)) // len(line))
    base = name.removesuffix("-empty-value")
    if base in VALUELESS:
        unit = VALUELESS[base].replace("{v}", '=""' if name != base else "")
    out = ["<table>"] if name in ("table-cells", "td-nowrap", "td-nowrap-empty-value") else []
    total, n = sum(map(len, out)), 0
    while total < size:
        piece = unit.replace("{n}", str(n))
        out.append(piece)
        total += len(piece)
        n += 1
    return "".join(out)


def line(id_, method, params):
    return (json.dumps({"jsonrpc": "2.0", "id": id_, "method": method, "params": params}) + "\n").encode()


CALLS = [("ticket", {"id": 4101}), ("person", None), ("moved_this_week", {})]


def run(html):
    """Seconds of the three calls and the peak memory in MB; None on a stop."""
    root = tempfile.mkdtemp(prefix="w5-planted-")
    try:
        data, shared = os.path.join(root, "data"), os.path.join(root, "shared")
        shutil.copytree(os.path.join(examples, "data"), data)
        shutil.copytree(os.path.join(examples, "shared"), shared)
        path = os.path.join(data, "cache.json")
        with open(path, encoding="utf-8") as f:
            cache = json.load(f)
        issue = cache["issues"]["4101"] if "4101" in cache["issues"] else next(
            i for i in cache["issues"].values() if i["id"] == 4101)
        issue["description"] = html
        notes = [j for j in issue["journals"] if j.get("notes")]
        notes[-1]["notes"] = html
        with open(path, "w", encoding="utf-8") as f:
            json.dump(cache, f, ensure_ascii=False)
        env = dict(os.environ, TZ="Europe/Warsaw")
        # The peak memory is read by time(1): a process started straight from
        # here would count this script's own memory as its peak.
        peak_file = os.path.join(root, "peak")
        p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file, "faketime", "2025-12-12 10:00:00",
                              program, "--data", data, "--shared", shared],
                             env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, start_new_session=True)
        stopped = threading.Event()

        def stop():
            stopped.set()
            os.killpg(p.pid, signal.SIGKILL)

        timer = threading.Timer(limit, stop)
        timer.start()
        took = 0.0
        try:
            def ask(i, method, params):
                p.stdin.write(line(i, method, params))
                p.stdin.flush()
                reply = p.stdout.readline()
                if not reply:
                    raise EOFError
                return reply

            ask(0, "initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                                  "clientInfo": {"name": "bench", "version": "1"}})
            ask(1, "tools/call", {"name": "my_tickets", "arguments": {}})
            author = None
            for k, (tool, arguments) in enumerate(CALLS):
                if arguments is None:
                    arguments = {"personId": author}
                start = time.perf_counter()
                reply = json.loads(ask(2 + k, "tools/call", {"name": tool, "arguments": arguments}))
                took += time.perf_counter() - start
                if "error" in reply or reply["result"].get("isError"):
                    sys.exit(f"{tool} failed: {json.dumps(reply)[:300]}")
                if tool == "ticket":
                    # A comment without text is not shown: then the ticket's author.
                    ticket = json.loads(reply["result"]["content"][0]["text"])["ticket"]
                    author = (ticket.get("comment") or ticket)["author"]
            p.stdin.close()
        except (EOFError, BrokenPipeError):
            pass
        status = p.wait()
        timer.cancel()
        if stopped.is_set():
            return None, None
        if status != 0:
            return "crash", None
        with open(peak_file) as f:
            return took, int(f.read().split()[-1]) / 1024
    finally:
        shutil.rmtree(root, True)


print(f"program {program}; sizes {sizes}; limit {limit:.0f} s; load {os.getloadavg()[0]:.1f}")
print("| shape | " + " | ".join(f"{s // 1000} KB s (per byte x first, x prose) MB" for s in sizes) + " |")
prose = {}
for name, unit in SHAPES:
    if only and name != "prose" and not any(word in name for word in only.split(",")):
        continue
    cells, first = [], None
    for size in sizes:
        took, peak = run(shape_text(name, unit, size))
        if took is None:
            cells.append(f"over {limit:.0f}")
            break
        if took == "crash":
            cells.append("crash")
            break
        per_byte = took / size
        first = first or per_byte
        if name == "prose":
            prose[size] = per_byte
        cells.append(f"{took:.2f} ({per_byte / first:.1f}x, {per_byte / prose[size]:.1f}x) {peak:.0f}")
    print(f"| {name} | " + " | ".join(cells) + " |", flush=True)
PY
