#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
W5_WITH_TESTS=1 scripts/setup.sh
if [ ! -d tests/e2e/sdk/node_modules ]; then
  (cd tests/e2e/sdk && npm ci --no-audit --no-fund --loglevel=error)
  cmake -S . -B build >/dev/null   # the SDK test is registered once its packages are there
fi
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
