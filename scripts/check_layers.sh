#!/usr/bin/env bash
# The layers of src/, bottom up. A file may include its own layer and the
# layers before it in this list, never one after it; tests/ is not checked.
# src/mcp is layered the same way inside, by its sub-folders: a file of mcp
# may include its own sub-folder of mcp and those before it. Outside
# src/privacy, only the face headers of privacy below may be included: the
# rest of privacy (secrets/, people/, the views and passes) is its own
# business. Prints every include that points up or past the face, with the
# file, the line and both layers, and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform json text calendar store html core velloran cache privacy proposals analytics mcp app)
# The sub-folders of src/mcp, bottom up.
mcp_layers=(call rows screens tools protocol)
# The headers of src/privacy that the layers above it include.
privacy_face=(excerpt.h labels.h mask.h mask_state.h mask_text.h pseudonyms.h secrets.h shown.h)

if [ "${1:-}" = --list ]; then printf '%s\n' "${layers[@]}"; exit 0; fi

find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 awk -v order="${layers[*]}" -v mcp_order="${mcp_layers[*]}" -v face="${privacy_face[*]}" '
    BEGIN {
      n = split(face, names, " "); for (i = 1; i <= n; i++) in_face["privacy/" names[i]] = 1
      n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i
      n = split(mcp_order, names, " "); for (i = 1; i <= n; i++) mcp_rank[names[i]] = i
      bad = 0
    }
    FNR == 1 {
      depth = split(FILENAME, parts, "/"); own = parts[2]; own_sub = ""
      if (!(own in rank)) { print FILENAME ": not in a layer folder of src/"; bad = 1 }
      if (own == "mcp") {
        own_sub = depth > 3 ? parts[3] : ""
        if (!(own_sub in mcp_rank)) { print FILENAME ": not in a sub-folder of src/mcp"; bad = 1; own_sub = "" }
      }
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      included = $0; sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
      split(included, parts, "/"); layer = parts[1]
      if (!(layer in rank)) { print FILENAME ":" FNR ": " own " includes " included ", which is in no layer"; bad = 1 }
      else if ((own in rank) && rank[layer] > rank[own]) {
        print FILENAME ":" FNR ": " own " includes " included " of " layer ", a layer above it"; bad = 1
      }
      else if (layer == "privacy" && own != "privacy" && !(included in in_face)) {
        print FILENAME ":" FNR ": " own " includes " included ", which is not on the face of privacy"; bad = 1
      }
      else if (layer == "mcp") {
        folder = split(included, parts, "/") > 2 ? parts[2] : ""
        if (!(folder in mcp_rank)) { print FILENAME ":" FNR ": " own " includes " included ", which is in no sub-folder of mcp"; bad = 1 }
        else if (own_sub != "" && mcp_rank[folder] > mcp_rank[own_sub]) {
          print FILENAME ":" FNR ": mcp/" own_sub " includes " included " of mcp/" folder ", a sub-folder above it"; bad = 1
        }
      }
    }
    END { exit bad }'
