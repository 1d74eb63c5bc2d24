#!/usr/bin/env bash
# The bound's differential figures in one command (bench/html/bound_figures.cpp):
# the oracle validated on html5lib's tree-construction tests, then each set
# counted — the tests and their variants, N seeded random documents, and the
# HTML pages of this machine's /usr/share/doc (read in place, compressed ones
# unpacked to a temporary folder; nothing of them is kept).
#   bench/html/bound_figures.sh [BUILD_DIR] [N] [SEED]
# Defaults: build, 80000, 1. Needs the program built:
#   cmake --build build --target bound_figures
# HTML5LIB_TESTS names the folder of the .dat files (default:
# /work/shared/html5lib-tests/tree-construction). BOUND_FIGURES_SHOW=K
# prints the K shortest documents of each kind of failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build} documents=${2:-80000} seed=${3:-1}
tests=${HTML5LIB_TESTS:-/work/shared/html5lib-tests/tree-construction}
program=$build/bench/bound_figures
[ -x "$program" ] || { echo "build it first: cmake --build $build --target bound_figures" >&2; exit 2; }

"$program" oracle "$tests"
"$program" html5lib "$tests"
"$program" random "$documents" "$seed"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
i=0
while IFS= read -r -d '' page; do
  i=$((i + 1))
  gzip -dc "$page" > "$unpacked/$i.html"
done < <(find /usr/share/doc -type f \( -name '*.html.gz' -o -name '*.htm.gz' \) -print0)
{ find /usr/share/doc -type f \( -name '*.html' -o -name '*.htm' -o -name '*.xhtml' \); find "$unpacked" -type f; } |
  "$program" files -
