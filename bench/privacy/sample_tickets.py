"""Texts nobody here wrote, put into the sample folders' tickets and read back
through `ticket` as a client reads them: what the scripts that measure the
masking on real text (documentation.sh, file_names.sh) share."""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def _request(id_, method, params):
    return (json.dumps({"jsonrpc": "2.0", "id": id_, "method": method, "params": params}) + "\n").encode()


def ask_tickets(program, examples, level, edit_cache, ids):
    """Copies the sample folders (`examples`), sets the assistant's level,
    lets `edit_cache(cache)` change the parsed cache, starts `program` once
    and asks `ticket` for each of `ids`. Returns each reply's structured
    content, in the order of `ids`; a failed call stops the script."""
    root = tempfile.mkdtemp(prefix="w5-sample-tickets-")
    try:
        data, shared = os.path.join(root, "data"), os.path.join(root, "shared")
        shutil.copytree(os.path.join(examples, "data"), data)
        shutil.copytree(os.path.join(examples, "shared"), shared)
        with open(os.path.join(data, "agents.json"), "w") as f:
            json.dump({"level": level}, f)
        path = os.path.join(data, "cache.json")
        with open(path, encoding="utf-8") as f:
            cache = json.load(f)
        edit_cache(cache)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(cache, f, ensure_ascii=False)
        requests = _request(0, "initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                                               "clientInfo": {"name": "bench", "version": "1"}})
        for k, id_ in enumerate(ids):
            requests += _request(k + 1, "tools/call", {"name": "ticket", "arguments": {"id": id_}})
        out = subprocess.run(["faketime", "2025-12-12 10:00:00", program, "--data", data, "--shared", shared],
                             input=requests, capture_output=True, check=True, env=dict(os.environ, TZ="Europe/Warsaw"))
        contents = []
        for raw in out.stdout.splitlines()[1:]:
            reply = json.loads(raw)
            if "error" in reply or reply["result"].get("isError"):
                sys.exit(f"ticket failed: {json.dumps(reply)[:300]}")
            contents.append(reply["result"]["structuredContent"])
        if len(contents) != len(ids):
            sys.exit(f"{program}: {len(contents)} tickets came back for {len(ids)}")
        return contents
    finally:
        shutil.rmtree(root, True)


def print_differences(changed):
    """`changed` maps each program to {written: shown} of what it changed;
    prints, for each pair, what one program changes and the other does not."""
    for program in changed:
        for other in changed:
            if other == program:
                continue
            only = [text for text in changed[program] if text not in changed[other]]
            print(f"changed by {program}, not by {other}: {len(only)}")
            for text in only:
                print(f"  {text}\t{changed[program][text]}")
