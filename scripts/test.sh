#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in the normal
# build (build/) and in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/). W5_SKIP_SANITIZED=1 runs the normal build only. Prints how
# long each phase took, and at the end all of them together.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

phases=()
run_start=$SECONDS
phase_start=$SECONDS
# Ends the phase that began at the previous call (or at the start).
phase_done() {
  local took=$((SECONDS - phase_start))
  echo "== $1: $took s"
  phases+=("$(printf '%6d s  %s' "$took" "$1")")
  phase_start=$SECONDS
}
summary() {
  local status=$?
  echo "== time per phase"
  for line in "${phases[@]}"; do echo "$line"; done
  printf '%6d s  %s\n' "$((SECONDS - run_start))" "the whole run"
  if command -v ccache >/dev/null && [ -f build/ccache-stats.log ]; then
    echo "== compiler cache in this run"
    CCACHE_STATSLOG=build/ccache-stats.log ccache --show-log-stats || true
  fi
  return $status
}
trap summary EXIT

# Each compilation adds a line here: the summary counts this run's cache hits.
mkdir -p build && rm -f build/ccache-stats.log
export CCACHE_STATSLOG="$PWD/build/ccache-stats.log"

echo "== layers: no include points up"
scripts/check_layers.sh
phase_done "layers checked"

W5_WITH_TESTS=1 scripts/setup.sh packages
phase_done "packages"

# The SDK test is registered when its packages are there at configuration.
if [ ! -d tests/e2e/sdk/node_modules ]; then
  (cd tests/e2e/sdk && npm ci --no-audit --no-fund --loglevel=error)
  phase_done "MCP SDK packages"
fi
# Claude Code for its own test, which is skipped when it cannot be installed.
if [ ! -d tests/e2e/claude/node_modules ]; then
  (cd tests/e2e/claude && npm ci --no-audit --no-fund --loglevel=error) ||
    echo "== Claude Code could not be installed: its test (claude_code) will be skipped"
  phase_done "Claude Code package"
fi

echo "== normal build (build/); the benchmarks are configured, not built"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"
phase_done "normal build"

echo "== tests: normal build (build/)"
# Each test program runs in shards (see tests/CMakeLists.txt), not once per case.
ctest --test-dir build --output-on-failure --parallel "$jobs" --label-exclude case
phase_done "normal build: tests"

[ "${W5_SKIP_SANITIZED:-0}" = 1 ] && exit 0

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build (build-asan/)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DW5_SANITIZE=ON -DW5_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan --parallel "$jobs"
phase_done "sanitized build"

echo "== tests: sanitized build (build-asan/)"
# faketime's preload comes before the sanitizer runtime in the library list;
# the order check would refuse it although the interception works.
export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --label-exclude case
phase_done "sanitized build: tests"
