#!/usr/bin/env bash
# The instructions of a new process's `initialize` and first `person` call,
# counted by callgrind, on the generated team with 81, 700 and 5,000 people
# named by the cache (the users table and the tickets' people): the first
# call builds the name tables for all of them. Each program given is
# counted on the same folders, so a program before a change and after it
# stand side by side; the ratio is each size's count over the smallest's.
# The pseudonyms are numbered by a warm-up process first. Run by hand:
#   cmake --build build --target benchmarks w5-mcp && bench/e2e/first_call.sh build/w5-mcp [other programs...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
world=${WORLD:-"$here/../../build/bench/e2e_world"}
sizes=${SIZES:-"81 700 5000"}
[ $# -ge 1 ] || { echo "usage: $0 program [program...]" >&2; exit 2; }
root=$(mktemp -d /tmp/w5-first-call.XXXXXX)
trap 'rm -rf "$root"' EXIT

init='{"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}'
person='{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"person","arguments":{"personId":"Person-1"}}}'
tickets='{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"my_tickets","arguments":{}}}'

printf '%-8s' people
for program in "$@"; do printf '%16s %6s' "$(basename "$(dirname "$program")")" ratio; done
printf '\n'
declare -A first
for n in $sizes; do
  dir="$root/$n"
  "$world" write "$dir" "$n" >/dev/null
  printf '{"level":"noPeople"}' >"$dir/data/agents.json"
  printf '%-8s' "$n"
  for program in "$@"; do
    printf '%s\n%s\n' "$init" "$tickets" |
      TZ=Europe/Warsaw faketime '2025-12-12 10:00:00' "$program" --data "$dir/data" --shared "$dir/shared" >/dev/null
    out="$root/callgrind.out"
    printf '%s\n%s\n' "$init" "$person" |
      TZ=Europe/Warsaw faketime '2025-12-12 10:00:00' valgrind --tool=callgrind --callgrind-out-file="$out" \
        "$program" --data "$dir/data" --shared "$dir/shared" >/dev/null 2>"$root/valgrind.log"
    count=$(grep -m1 '^summary:' "$out" | awk '{print $2}')
    [ -n "${first[$program]:-}" ] || first[$program]=$count
    printf '%16s %6.2f' "$count" "$(echo "$count / ${first[$program]}" | bc -l)"
    rm -f "$out"
  done
  printf '\n'
done
