#!/usr/bin/env bash
# Fuzzes one target for real with AFL++, under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from its committed seed corpus. The
# build uses AFL++'s GCC mode through afl-as (the GCC plugin of Debian's
# package refuses this g++ release), so each input runs in a forked process;
# the targets of W5_FUZZ_PERSISTENT_TARGETS (tests/fuzz/CMakeLists.txt) run
# many inputs per process instead, through AFL++'s own runtime.
# An input that runs longer than the target's limit below counts as a
# finding (a hang), so a masking that grows faster than its text shows up.
#   scripts/fuzz.sh TARGET MINUTES      e.g. scripts/fuzz.sh json 10
# W5_BUILD_JOBS sets the build's parallel jobs (default: the core count).
# Targets: the names of tests/fuzz/*_fuzz.cpp. Findings land in
# build-fuzz/findings/TARGET/; copy every input that found a fault into
# tests/fuzz/corpus/TARGET/ once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 2 ] || { echo "usage: scripts/fuzz.sh TARGET MINUTES" >&2; exit 2; }
target=$1 minutes=$2
[ -f "tests/fuzz/${target}_fuzz.cpp" ] || { echo "no fuzz target '$target'" >&2; exit 2; }

W5_WITH_TESTS=1 scripts/setup.sh >/dev/null
if ! command -v afl-fuzz >/dev/null; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq afl++ >/dev/null
fi

export AFL_USE_ASAN=1 AFL_USE_UBSAN=1 AFL_QUIET=1
# No ccache here: it does not hash the AFL_ settings above, which change what
# afl-g++ puts into the objects.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER= \
  -DCMAKE_CXX_COMPILER=afl-g++ -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized -DW5_FUZZ_AFL=ON -DW5_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --parallel "${W5_BUILD_JOBS:-$(nproc)}" --target "${target}_fuzz"

# Milliseconds an input may take under the sanitizers. The masking runs an
# input in a few milliseconds once its patterns are compiled, and the HTML
# cleaning in less: a limit that catches a pass growing faster than its
# markup. The others still pay their whole start-up at every input.
case $target in
  mask_text | html | bound) limit=300 ;;
  *) limit=2000 ;;
esac

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
export ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0:${ASAN_OPTIONS:-}"

# The fork server answers only once the target has started, which under the
# sanitizers includes compiling the masking's patterns: seconds, more on a
# busy machine, past AFL++'s own wait (ten times the input's limit). The
# target is timed on one seed here, on this machine as it is now, and the
# fork server gets five times that and ten seconds more, unless
# AFL_FORKSRV_INIT_TMOUT is set already.
if [ -z "${AFL_FORKSRV_INIT_TMOUT:-}" ]; then
  # sed reads to the end: head would close the pipe early, and under
  # pipefail the SIGPIPE of sort ended the script.
  seed=$(find "tests/fuzz/corpus/${target}" -type f | sort | sed -n 1p)
  started=$(date +%s%N)
  "build-fuzz/tests/fuzz/${target}_fuzz" ${seed:+"$seed"} </dev/null >/dev/null 2>&1 || true
  startup_ms=$((($(date +%s%N) - started) / 1000000))
  export AFL_FORKSRV_INIT_TMOUT=$((startup_ms * 5 + 10000))
  echo "fuzz.sh: the target starts in ${startup_ms} ms; the fork server waits ${AFL_FORKSRV_INIT_TMOUT} ms"
fi
mkdir -p build-fuzz/findings
exec afl-fuzz -i "tests/fuzz/corpus/${target}" -o "build-fuzz/findings/${target}" \
  -V "$((minutes * 60))" -t "$limit" -m none -- "build-fuzz/tests/fuzz/${target}_fuzz" @@
