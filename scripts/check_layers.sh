#!/usr/bin/env bash
# The layers of src/, bottom up. A file may include its own layer and the
# layers before it in this list, never one after it; tests/ is not checked.
# Prints every include that points up, with the file, the line and both
# layers, and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform json text calendar store html core velloran cache privacy proposals analytics mcp app)

if [ "${1:-}" = --list ]; then printf '%s\n' "${layers[@]}"; exit 0; fi

find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 awk -v order="${layers[*]}" '
    BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i; bad = 0 }
    FNR == 1 {
      split(FILENAME, parts, "/"); own = parts[2]
      if (!(own in rank)) { print FILENAME ": not in a layer folder of src/"; bad = 1 }
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      included = $0; sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
      split(included, parts, "/"); layer = parts[1]
      if (!(layer in rank)) { print FILENAME ":" FNR ": " own " includes " included ", which is in no layer"; bad = 1 }
      else if ((own in rank) && rank[layer] > rank[own]) {
        print FILENAME ":" FNR ": " own " includes " included " of " layer ", a layer above it"; bad = 1
      }
    }
    END { exit bad }'
