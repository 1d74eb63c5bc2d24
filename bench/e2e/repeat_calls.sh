#!/usr/bin/env bash
# The first and repeat calls of `my_tickets`, `search_tickets`, `team_stuck`,
# `moved_this_week` and `person` as a user meets them (TOOLS="..." names
# others), for each program given: bench/e2e/e2e.sh cut to those tools (a new
# process on the generated team, `initialize`, the first call, then REPEATS
# more), RUNS processes per tool, the programs taken in turn ROUNDS times so
# that each meets the same load. Prints e2e.sh's rows per program and round,
# with the load average before and after each. Wall-clock figures: take them
# on a quiet machine. Run by hand:
#   cmake --build build --target e2e_world && bench/e2e/repeat_calls.sh PROGRAM [PROGRAM...]
# (RUNS=5 REPEATS=20 ROUNDS=2 by default; BUILD= the build holding bench/e2e_world.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-"$here/../../build"}
[ $# -ge 1 ] || { echo "usage: $0 program [program...]" >&2; exit 2; }
tools=${TOOLS:-"my_tickets search_tickets team_stuck moved_this_week person"}
for round in $(seq "${ROUNDS:-2}"); do
  for program in "$@"; do
    echo "## $program, round $round"
    PROGRAM=$program ONLY="$tools" "$here/e2e.sh" "$build" "${RUNS:-5}" "${REPEATS:-20}" |
      grep -E "^(medians|\| (call|${tools// /|}) )"
  done
done
