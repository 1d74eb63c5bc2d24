#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests), and starts
# the server on standard input and output. Without arguments it serves the
# sample folders in examples/; the files it writes there are ignored by git.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
if [ $# -eq 0 ]; then
  set -- --data examples/data --shared examples/shared
fi
exec build/w5-mcp "$@"
