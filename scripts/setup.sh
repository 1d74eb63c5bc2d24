#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those absent) and builds
# the program alone, build/w5-mcp (`scripts/setup.sh packages` stops after the
# packages). Used by scripts/run.sh, and by scripts/test.sh for the packages;
# the tests build the rest.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config libfmt-dev libre2-dev libicu-dev libgumbo-dev
          icu-devtools  # uconv, whose Latin-ASCII folds the letters of names when the build is configured
          libgtest-dev libgmock-dev libbenchmark-dev tzdata
          libfaketime  # its preload fixes the clock of the programs the tests start
          faketime  # the wrapper, for the measuring scripts of bench/
          libmimalloc-dev libsimdjson-dev rapidjson-dev  # these two for the JSON comparison benchmark only
          hunspell-pl hunspell-en-us  # their common words tell a lower-case name from a word
          libphonenumber-dev  # its numbering plans, read when the build is configured
          ccache)  # keeps the objects of earlier builds, also those of other clones
[ "${W5_WITH_TESTS:-0}" = 1 ] && packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
# node and npm may come from outside Debian's packages; take them as they are.
if [ "${W5_WITH_TESTS:-0}" = 1 ] && command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
[ "${1:-}" = packages ] && exit 0

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target w5-mcp
