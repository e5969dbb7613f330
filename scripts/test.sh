#!/usr/bin/env bash
# Sets up, builds and runs every test of the suite; exits non-zero when any test fails.
#   FUZZ_SECONDS  seconds each fuzz target runs on its corpus (default 15; 0 skips fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

jobs=$(nproc)
# Optimised as RelWithDebInfo builds, without debug information: the tests need none, and it
# is most of what a two-core machine spends compiling and linking.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

fuzz_seconds=${FUZZ_SECONDS:-15}
if [ "$fuzz_seconds" -gt 0 ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLT_FUZZ=ON
  cmake --build build-fuzz -j "$jobs" --target fuzz_all
  while IFS='|' read -r name corpus; do
    [ -n "$name" ] || continue
    work=$(mktemp -d)
    [ -n "$corpus" ] && [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    echo "fuzz smoke: $name for ${fuzz_seconds}s"
    (cd "$work" && "$root/build-fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" >"$work/log.txt" 2>&1) || { cat "$work/log.txt"; exit 1; }
    rm -rf "$work"
  done < build-fuzz/fuzz/targets.txt
fi
echo "all tests passed"
