#!/usr/bin/env bash
# The tools as a client meets them: the built program started on the
# benchmarks' generated team (bench/generate.h, about 75 MB of cache.json)
# and driven over standard input and output. For every tool of the
# catalogue (and every screen of on_screen) it starts the program RUNS
# times; each process answers `initialize`, then the tool's call (the first
# call of a new process), then REPEATS more calls of the same tool (the
# repeat call); the time to exit after the input ends and the process's
# minor page faults and peak memory are read too. Beside them stands the
# in-process `cache::load_cache` of the same folders, timed by
# build/bench/e2e_world with the program's allocator: the first load of a
# process and the median of later ones, which the ratios divide by.
#
# The clock stands at Friday 2025-12-12 10:00 in Warsaw (faketime), the
# cache's fetch day; masking is on (level noPeople) and the pseudonyms are
# numbered by a warm-up process. Run by hand, not in CI:
#   cmake --build build --target benchmarks w5-mcp && bench/e2e/e2e.sh [build dir] [RUNS] [REPEATS]
# PROGRAM=<path> times another program than the build's (the helper still
# comes from the build); ONLY="my_tickets search_tickets" times those tools
# alone.
set -euo pipefail
build=${1:-"$(dirname "$0")/../../build"}
exec python3 - "$build" "${2:-5}" "${3:-10}" <<'PY'
import atexit, json, os, shutil, statistics, subprocess, sys, tempfile, time

build, runs, repeats = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
program = os.environ.get("PROGRAM") or os.path.join(build, "w5-mcp")
world = os.path.join(build, "bench", "e2e_world")
for path in (program, world):
    if not os.access(path, os.X_OK):
        sys.exit(f"{path} is missing: cmake --build {build} --target benchmarks w5-mcp")

root = tempfile.mkdtemp(prefix="w5-e2e-")
atexit.register(shutil.rmtree, root, True)
data, shared = os.path.join(root, "data"), os.path.join(root, "shared")
env = dict(os.environ, TZ="Europe/Warsaw")
prefix = ["faketime", "2025-12-12 10:00:00"]


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def line(id_, method, params):
    return (json.dumps({"jsonrpc": "2.0", "id": id_, "method": method, "params": params}) + "\n").encode()


INIT = line(0, "initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                              "clientInfo": {"name": "bench", "version": "1"}})


class Server:
    """One process of the program, driven line by line."""

    def __init__(self):
        self.start = time.perf_counter()
        self.p = subprocess.Popen(prefix + [program, "--data", data, "--shared", shared], env=env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 1
        self.ask(INIT, "initialize")

    def ask(self, message, what):
        self.p.stdin.write(message)
        self.p.stdin.flush()
        reply = self.p.stdout.readline()
        if not reply:
            sys.exit(f"no reply to {what}")
        return reply

    def call(self, tool, arguments):
        """The reply's text and the seconds from the line sent to the reply read."""
        message = line(self.next_id, "tools/call", {"name": tool, "arguments": arguments})
        self.next_id += 1
        start = time.perf_counter()
        reply = self.ask(message, tool)
        took = time.perf_counter() - start
        return reply, took

    def close(self):
        """Seconds from the end of input to the exit, minor faults, peak KB."""
        self.p.stdin.close()
        start = time.perf_counter()
        _, status, usage = os.wait4(self.p.pid, 0)
        took = time.perf_counter() - start
        self.p.stdout.close()
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"exit code {os.waitstatus_to_exitcode(status)}")
        return took, usage.ru_minflt, usage.ru_maxrss


def answered(reply, tool):
    message = json.loads(reply)
    result = message.get("result")
    if result is None or result.get("isError"):
        sys.exit(f"{tool} did not answer: {reply[:400]!r}")
    return message


def pending_estimate(ticket):
    """A pending proposal written by a process of its own; its id."""
    server = Server()
    reply, _ = server.call("propose_estimate", {"issueId": ticket, "hours": 5, "why": "Klient pyta o termin"})
    server.close()
    return answered(reply, "propose_estimate")["result"]["structuredContent"]["id"]


# The folders: the generated team, masked, with a history naming the team
# and a roadmap of 40 rows on cached tickets.
subprocess.run([world, "write", root], check=True, stdout=subprocess.DEVNULL)
cache_mb = os.path.getsize(os.path.join(data, "cache.json")) / 1e6
team = json.load(open(os.path.join(data, "team.json"), encoding="utf-8"))["people"]
write(os.path.join(data, "agents.json"), '{"level":"noPeople"}')
write(os.path.join(data, "history.json"), json.dumps({
    "version": 1, "fetched_on": "2025-12-12", "people": [p["id"] for p in team],
    "closed": [{"id": 20000 + i, "assignee": team[i % len(team)]["id"], "project": 12 + i % 3,
                "created": f"2025-{8 + i % 3:02}-03", "closed": f"2025-{10 + i % 3:02}-{1 + i % 28:02}"}
               for i in range(600)]}))
columns = [{"key": f"c{c}", "label": f"Sprint {20 + c}", "later": c == 5} for c in range(6)]
rows = [{"id": f"r{r}", "team": f"Team {r % 4}", "title": f"Etap {r} wdrożenia", "info": f"Opis etapu {r}",
         "pm": team[r % len(team)]["name"], "from": f"c{r % 3}", "to": f"c{3 + r % 3}", "issueId": 10000 + r * 7}
        for r in range(40)]
write(os.path.join(data, "roadmap.json"), json.dumps(
    {"version": 1, "columns": columns, "current": "c2", "anchor": "2025-12-01",
     "teams": ["Team 0", "Team 1", "Team 2", "Team 3"], "rows": rows}, ensure_ascii=False))

# The user's notes, stash, reminders and saved week, as the screens read them.
write(os.path.join(data, "notes.json"), json.dumps({
    str(10000 + i * 11): {"text": f"Notatka {i} o kliencie, tel. 600 700 {i:03}",
                          "updatedAt": f"2025-12-{1 + i % 11:02}T10:{i % 60:02}:00Z"} for i in range(300)},
    ensure_ascii=False))
write(os.path.join(data, "free-notes.json"), json.dumps({
    f"f{i}": {"text": f"Wolna notatka {i}", "createdAt": "2025-12-01T08:00:00Z",
              "updatedAt": f"2025-12-{1 + i % 11:02}T09:00:00Z"} for i in range(100)}))
write(os.path.join(data, "stash.json"), json.dumps([
    {"issueId": 10003 + i * 13, "addedAt": "2025-12-10T12:00:00Z", "subject": f"Odłożone zgłoszenie {i}",
     "project": "Sklep", "status": "Nowy", "assignee": team[i % len(team)]["name"], "unavailable": False}
    for i in range(100)], ensure_ascii=False))
write(os.path.join(shared, "reminders.json"), json.dumps({"version": 1, "reminders": [
    {"issueId": 10005 + i * 17, "at": "2025-12-15T09:00:00+01:00", "setAt": "2025-12-11T08:00:00Z",
     "setIn": "ticket", "subject": f"Przypomnienie {i}", "project": "Sklep"} for i in range(50)]}))
write(os.path.join(data, "timesheets.json"), json.dumps([{"sheet": {
    "monday": "2025-12-08", "days": [], "tickets": {}, "recent": [], "defaultActivityId": 9, "entries": [
        {"id": 9000 + i, "issueId": 10000 + i, "projectName": "Sklep", "activityId": 9,
         "activityName": "Programowanie", "hours": 1.5, "spentOn": f"2025-12-{8 + i % 5:02}",
         "comments": f"Praca nad zgłoszeniem {i}"} for i in range(40)]},
    "savedAt": "2025-12-12T09:00:00Z"}]))

# The pseudonyms numbered, and the files in the page cache.
warm = Server()
answered(warm.call("my_tickets", {})[0], "my_tickets")
warm.close()

load = subprocess.run([world, "load", root, "20"], check=True, capture_output=True, text=True).stdout.split()
load_first, load_median = float(load[1]), float(load[3])

on = {"issueId": 10001}
screens = [("Stuck", {"kind": "stuck"}), ("Team", {"kind": "team", "section": "people"}),
           ("Daily", {"kind": "standup"}), ("Moved", {"kind": "moved", "range": "lastWeek"}),
           ("History", {"kind": "history", "week": 7}), ("Roadmap", {"kind": "roadmap"}),
           ("My plan", {"kind": "plan"}), ("Notes", {"kind": "notes", "who": "all", "query": "klient"}),
           ("Stash", {"kind": "stash", "query": "x"}), ("My time", {"kind": "time", "monday": "2025-12-08"}),
           ("Search", {"kind": "search", "query": "faktury", "ids": [10000, 10001, 10002]}),
           ("Proposals", {"kind": "proposals"})]
cases = [
    ("my_tickets", {}), ("search_tickets", {"query": "faktury eksportu"}), ("ticket", {"id": 10001}),
    ("subtasks", {"id": 10000}), ("my_day", {}), ("my_notes", {}), ("proposals", {}),
    ("team_stuck", {}), ("team_history", {}), ("moved_this_week", {}), ("person", {"personId": "Person-1"}),
    ("team_load", {}),
] + [("on_screen", {"view": view}, name) for name, view in screens] + [
    ("propose_log_time", {**on, "hours": 1.5, "comment": "Poprawiony eksport", "why": "Praca z dzisiaj"}),
    ("propose_estimate", {**on, "hours": 3, "why": "Wycena po analizie"}),
    ("propose_story_points", {**on, "points": 5, "why": "Wycena zespołu"}),
    ("propose_hand_off", {**on, "assigneeId": "Person-2", "statusId": 2, "note": "Przejmij proszę", "why": "Urlop"}),
    ("propose_nudge", {**on, "personId": "Person-2", "text": "Jest coś nowego?", "why": "Cisza od tygodnia"}),
    ("propose_reminder", {**on, "at": "2025-12-15T09:00", "why": "Wrócić w poniedziałek"}),
    ("propose_note", {**on, "text": "Zapytać o eksport.", "why": "Na później"}),
    ("propose_quiet", {**on, "why": "Czeka na klienta"}),
    ("propose_comment", {**on, "text": "Poprawka jest na serwerze testowym.", "why": "Klient czeka"}),
    ("propose_issue", {"projectId": 12, "title": "Rozdzielić eksport", "why": "Za duże zgłoszenie"}),
    ("propose_field", {**on, "field": "parent", "value": 10002, "why": "Porządek"}),
    ("propose_roadmap", {"rowId": "r3", "change": {"kind": "move", "from": "c0", "to": "c2"}, "why": "Przegląd"}),
    ("revise_proposal", None), ("withdraw_proposal", None),
]
if os.environ.get("ONLY"):
    cases = [case for case in cases if case[0] in os.environ["ONLY"].split()]


def measure(case):
    tool, arguments = case[0], case[1]
    proposals = os.path.join(shared, "proposals.json")
    if os.path.exists(proposals):
        os.remove(proposals)
    firsts, later, exits, faults, peaks, size = [], [], [], [], [], 0
    for _ in range(runs):
        if tool == "revise_proposal":
            arguments = {"id": pending_estimate(10004), "why": "Mniej po rozmowie", "hours": 4}
        elif tool == "withdraw_proposal":
            arguments = {"id": pending_estimate(10004)}
        server = Server()
        reply, took = server.call(tool, arguments)
        answered(reply, tool)
        firsts.append(took)
        size = len(reply)
        for _ in range(repeats):
            if tool == "withdraw_proposal":
                proposed, _ = server.call("propose_estimate", {"issueId": 10005, "hours": 2, "why": "Ponownie"})
                arguments = {"id": answered(proposed, "propose_estimate")["result"]["structuredContent"]["id"]}
            reply, took = server.call(tool, arguments)
            answered(reply, tool)
            later.append(took)
        took, minflt, peak = server.close()
        exits.append(took)
        faults.append(minflt)
        peaks.append(peak)
    ms = lambda values: statistics.median(values) * 1000
    return ms(firsts), ms(later), size, ms(exits), statistics.median(faults), statistics.median(peaks)


load_before = os.getloadavg()
results = [(case, measure(case)) for case in cases]
load_after = os.getloadavg()

print(f"cache.json {cache_mb:.1f} MB; in-process cache::load_cache: first of a process {load_first:.1f} ms, "
      f"later ones (median of 19) {load_median:.1f} ms")
print(f"medians of {runs} processes, repeat calls {repeats} per process; "
      f"load average {load_before[0]:.2f} before, {load_after[0]:.2f} after")
print()
header = ("call", "first ms", "x load", "repeat ms", "x load", "reply KB", "exit ms", "faults", "peak MB")
print("| " + " | ".join(header) + " |")
print("|" + "|".join("---" if i == 0 else "---:" for i in range(len(header))) + "|")
for case, (first, repeat, size, exit_ms, faults, peak) in results:
    name = case[0] + (f" {case[2]}" if len(case) > 2 else "")
    print(f"| {name} | {first:.1f} | {first / load_median:.2f} | {repeat:.2f} | {repeat / load_median:.3f} | "
          f"{size / 1024:.1f} | {exit_ms:.1f} | {faults:.0f} | {peak / 1024:.0f} |")
PY
