#!/usr/bin/env bash
# Installs what is missing, builds, and starts the server on standard input
# and output. Without --data/--shared it serves the sample folders in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
if [ $# -eq 0 ]; then
  set -- --data examples/data --shared examples/shared
fi
exec build/w5-mcp "$@"
