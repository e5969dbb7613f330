#!/usr/bin/env bash
# Sets up, builds and runs every test of the suite; exits non-zero when any test fails.
#   FUZZ_SECONDS  seconds each fuzz target runs on its corpus (default 15; 0 skips fuzzing)
#
# Two builds of the same sources:
#   build-release  the programs alone (agent, import server, manager, discovery and the control
#                  libraries) as a packager builds them: Release, g++ -O3;
#   build          the tests: clang with AddressSanitizer and UndefinedBehaviorSanitizer (and
#                  libFuzzer's coverage, so that the fuzz targets come from the same objects).
# The tests check the Release agent's records too, beside the tested agent's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

jobs=$(nproc)
status=0

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release -j "$jobs" --target lumitax Intakvo manager discovery \
  zv_snmpbrowser zv_wmibrowser

# Optimised lightly and without debug information: the sanitizers want -O1, the tests need no
# more, and compiling is most of what a two-core machine spends.
# A build/ that the demo scripts made with g++ is made again from the start: CMake takes the
# compilers only for a new folder, and a change of them drops the other settings of the cache.
if [ -f build/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' build/CMakeCache.txt; then
  rm -rf build
fi
CC=clang CXX=clang++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" \
  -DLT_SANITIZE=ON "-DLT_RELEASE_DIST=$root/build-release/dist"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 || status=1

fuzz_seconds=${FUZZ_SECONDS:-15}
if [ "$fuzz_seconds" -gt 0 ]; then
  while IFS='|' read -r name corpus; do
    [ -n "$name" ] || continue
    work=$(mktemp -d)
    [ -n "$corpus" ] && [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    echo "fuzz smoke: $name for ${fuzz_seconds}s"
    (cd "$work" && "$root/build/fuzz/$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" >"$work/log.txt" 2>&1) || { cat "$work/log.txt"; status=1; }
    rm -rf "$work"
  done < build/fuzz/targets.txt
fi
if [ "$status" -ne 0 ]; then
  echo "some tests failed"
  exit 1
fi
echo "all tests passed"
