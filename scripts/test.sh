#!/usr/bin/env bash
# Builds qxbase and qxfeat from nothing and runs every test, twice: an
# optimised build, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer whose tests use big-endian data files.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
presets=${QX_PRESETS:-"default asan"}
for preset in $presets; do
  echo "== $preset build"
  rm -rf "build/$preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --output-on-failure --no-tests=error
done
