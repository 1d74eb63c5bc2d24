#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in the normal
# build (build/) and in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/). W5_SKIP_SANITIZED=1 runs the normal build only.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== layers: no include points up"
scripts/check_layers.sh
W5_WITH_TESTS=1 scripts/setup.sh
if [ ! -d tests/e2e/sdk/node_modules ]; then
  (cd tests/e2e/sdk && npm ci --no-audit --no-fund --loglevel=error)
  cmake -S . -B build >/dev/null   # the SDK test is registered once its packages are there
fi
jobs="$(nproc)"

echo "== tests: normal build (build/)"
start=$SECONDS
ctest --test-dir build --output-on-failure --parallel "$jobs"
echo "== normal build: tests passed in $((SECONDS - start)) s"

[ "${W5_SKIP_SANITIZED:-0}" = 1 ] && exit 0

echo "== tests: AddressSanitizer and UndefinedBehaviorSanitizer build (build-asan/)"
start=$SECONDS
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DW5_SANITIZE=ON -DW5_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan --parallel "$jobs"
# faketime's preload comes before the sanitizer runtime in the library list;
# the order check would refuse it although the interception works.
export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
echo "== sanitized build: built and tests passed in $((SECONDS - start)) s"
