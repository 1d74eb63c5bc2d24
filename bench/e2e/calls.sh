#!/usr/bin/env bash
# The instructions of the tools' first and repeat calls, counted by
# callgrind, for each program given, on the generated team of bench/e2e
# (bench/generate.h, masked, pseudonyms numbered by a warm-up process):
#   first   the main thread of a new process that answers `initialize` and
#           one call (patterns compiled on their own thread are not in it);
#   x L     that over L, one in-process load of the same cache
#           (build/bench/e2e_world load: three loads less two);
#   repeat  the main thread's instructions of one more call of the same
#           tool in that process: (the count with REPEATS more calls less
#           the count with none) / REPEATS.
# The programs are counted on the same folders, a program before a change
# and after it side by side. Run by hand:
#   cmake --build build --target benchmarks w5-mcp && bench/e2e/calls.sh /work/wt/base/build/w5-mcp build/w5-mcp
# TOOLS="my_tickets person" counts those tools (default: the five below),
# REPEATS=5 by default, JOBS=3 callgrind runs at once, BUILD= the build
# holding bench/e2e_world.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-"$here/../../build"}
world="$build/bench/e2e_world"
repeats=${REPEATS:-5}
tools=${TOOLS:-"my_tickets search_tickets team_stuck moved_this_week person"}
[ $# -ge 1 ] || { echo "usage: $0 program [program...]" >&2; exit 2; }
[ -x "$world" ] || { echo "$world is missing: cmake --build $build --target e2e_world" >&2; exit 2; }
root=$(mktemp -d /tmp/w5-calls.XXXXXX)
trap 'rm -rf "$root"' EXIT

"$world" write "$root" >/dev/null
printf '{"level":"noPeople"}' >"$root/data/agents.json"

init='{"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}'
arguments() {
  case $1 in
    search_tickets) echo '{"query":"faktury eksportu"}' ;;
    person) echo '{"personId":"Person-1"}' ;;
    *) echo '{}' ;;
  esac
}
messages() {  # tool, number of calls
  printf '%s\n' "$init"
  for i in $(seq "$2"); do
    printf '{"jsonrpc":"2.0","id":%d,"method":"tools/call","params":{"name":"%s","arguments":%s}}\n' "$i" "$1" "$(arguments "$1")"
  done
}
export -f messages arguments
export init root

# The pseudonyms numbered and the files in the page cache.
messages my_tickets 1 | TZ=Europe/Warsaw faketime '2025-12-12 10:00:00' "$1" --data "$root/data" --shared "$root/shared" >/dev/null

# One callgrind run: the main thread's count into $root/counts/<key>.
count() {  # key program tool calls
  local key=$1 program=$2 tool=$3 calls=$4 out="$root/cg-$1"
  if [ "$tool" = load ]; then
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out" "$program" load "$root" "$calls" \
      >/dev/null 2>"$out.log"
  else
    messages "$tool" "$calls" | TZ=Europe/Warsaw faketime '2025-12-12 10:00:00' valgrind --tool=callgrind \
      --separate-threads=yes --callgrind-out-file="$out" "$program" --data "$root/data" --shared "$root/shared" \
      >"$out.replies" 2>"$out.log"
    [ "$(wc -l <"$out.replies")" -eq $((calls + 1)) ] || { echo "no reply from $program to $tool" >&2; exit 1; }
  fi
  grep -m1 '^summary:' "$out-01" | awk '{print $2}' >"$root/counts/$key"
  rm -f "$out" "$out"-*
}
export -f count
mkdir -p "$root/counts"
{
  echo "L2 $world load 2"
  echo "L3 $world load 3"
  n=0
  for program in "$@"; do
    n=$((n + 1))
    for tool in $tools; do
      echo "$n-$tool-1 $program $tool 1"
      echo "$n-$tool-r $program $tool $((repeats + 1))"
    done
  done
} | xargs -P "${JOBS:-3}" -L 1 bash -c 'count "$@"' _

load=$(($(cat "$root/counts/L3") - $(cat "$root/counts/L2")))
echo "main-thread instructions; L = the in-process load of the same cache: $load"
n=0
for program in "$@"; do
  n=$((n + 1))
  echo "program $n: $program"
done
printf '%-16s' call
n=0
for program in "$@"; do
  n=$((n + 1))
  printf '%20s %6s %12s' "$n first" "x L" "$n repeat"
done
printf '\n'
for tool in $tools; do
  printf '%-16s' "$tool"
  n=0
  for program in "$@"; do
    n=$((n + 1))
    first=$(cat "$root/counts/$n-$tool-1")
    more=$(cat "$root/counts/$n-$tool-r")
    printf '%20s %6.2f %12s' "$first" "$(echo "$first / $load" | bc -l)" "$(((more - first) / repeats))"
  done
  printf '\n'
done
