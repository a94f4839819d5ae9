#!/usr/bin/env bash
# Builds qxbase and qxfeat from nothing and runs every test, twice: an
# optimised build, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer whose tests use big-endian data files; then the
# fuzz step (scripts/fuzz.sh: the fuzz targets built with clang, their
# corpora replayed and each fuzzed a few seconds).
# Variables: QX_JOBS, the jobs of the builds and of ctest (default: all
# cores); QX_PRESETS, the builds (default "default asan"); QX_FUZZ=0 skips
# the fuzz step; QX_FUZZ_SECONDS, each target's fuzzing time (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QX_JOBS:-$(nproc 2>/dev/null || echo 4)}
presets=${QX_PRESETS:-"default asan"}
for preset in $presets; do
  echo "== $preset build"
  rm -rf "build/$preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --output-on-failure --no-tests=error
done
if [ "${QX_FUZZ:-1}" != 0 ]; then
  QX_JOBS="$jobs" bash scripts/fuzz.sh
fi
