#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer (with
# AddressSanitizer and UndefinedBehaviorSanitizer), writes their seed
# corpora with the library's own writers, replays every corpus, then fuzzes
# each target for QX_FUZZ_SECONDS seconds (default 5).  A crash, a sanitizer
# report or a handle, channel, unit or translator slot left taken after an
# input fails the step; libFuzzer leaves that input in build/fuzz/artifacts/.
# Jobs for the build: QX_JOBS (default: all cores).
#
# A long run of one target, from the corpus the step left:
#   build/fuzz/tests/fuzz/tavo_fuzz -max_total_time=3600 build/fuzz/corpus/tavo
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QX_JOBS:-$(nproc 2>/dev/null || echo 4)}
seconds=${QX_FUZZ_SECONDS:-5}
dir=build/fuzz

echo "== fuzz build"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"

rm -rf "$dir/corpus"
mkdir -p "$dir/artifacts" "$dir/logs"
"$dir/tests/fuzz/fuzz_seeds" "$dir/corpus"

passed=0
failed=0
while read -r target; do
  [ -n "$target" ] || continue
  corpus="$dir/corpus/${target%_fuzz}"
  mkdir -p "$corpus"
  log="$dir/logs/$target.log"
  echo "== $target: $(ls "$corpus" | wc -l) seeds replayed, then ${seconds}s of fuzzing"
  if "$dir/tests/fuzz/$target" -runs=0 "$corpus" >"$log" 2>&1 &&
     "$dir/tests/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$dir/artifacts/$target-" \
       "$corpus" >>"$log" 2>&1; then
    grep -E "DONE" "$log" | tail -n 1 || true
    passed=$((passed + 1))
  else
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
done <"$dir/fuzz_targets.txt"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
