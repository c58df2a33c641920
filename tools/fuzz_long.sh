#!/usr/bin/env bash
# Runs every fuzz target (tools/fuzz_<target>.sh) side by side for the given number of minutes, each from
# its kept corpus and its seeds, then adds to tests/fuzz/corpus/<target> the inputs that reached code the
# corpus did not (libFuzzer's merge keeps the fewest and smallest that do). Commit the corpus it grew:
# the test command's short runs start from it. Exits non-zero when any target failed; the target's log
# and the input that made it fail ("crash-*", "timeout-*", "leak-*") are in its build folder.
# Usage: tools/fuzz_long.sh [minutes]   (default 30; TOLVREN_JOBS cores per target while compiling)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-30}"
build="${TOLVREN_FUZZ_LONG_BUILD:-$root/build-fuzz/long}"
mkdir -p "$build"

targets=()
for script in "$root"/tools/fuzz_*.sh; do
  target="$(basename "$script" .sh)"
  target="${target#fuzz_}"
  [[ "$target" == long || "$target" == compile ]] || targets+=("$target")
done

# Built one after another first (a single run each) in one test build (tools/fuzz_compile.sh), so the
# compiling takes TOLVREN_JOBS cores, not that many per target; the side-by-side runs then take the
# programs as built and leave the build folder alone.
status=0
for target in "${targets[@]}"; do
  TOLVREN_FUZZ_BUILD="$build/$target" bash "$root/tools/fuzz_$target.sh" 1 >"$build/$target.log" 2>&1 ||
    { echo "Building failed: $target (log $build/$target.log)"; tail -n 30 "$build/$target.log"; status=1; }
done

pids=()
for target in "${targets[@]}"; do
  script="$root/tools/fuzz_$target.sh"
  rm -rf "$build/$target/found"
  mkdir -p "$build/$target/found"
  TOLVREN_FUZZ_BUILD="$build/$target" TOLVREN_FUZZ_SECONDS=$((minutes * 60)) TOLVREN_FUZZ_BUILT=1 \
    TOLVREN_FUZZ_FOUND="$build/$target/found" bash "$script" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -h '^Done [0-9]* runs' "$build/$target.log" || echo 'done')"
  else
    echo "Fuzzing failed: $target (log $build/$target.log)"
    tail -n 30 "$build/$target.log"
    status=1
  fi
done

# Whatever a target found before it stopped still counts: a failing input is no corpus entry, as
# libFuzzer writes it apart.
for target in "${targets[@]}"; do
  binary="$build/$target/${target}_fuzz"
  [[ -x "$binary" ]] || continue
  corpus="$root/tests/fuzz/corpus/$target"
  mkdir -p "$corpus"
  before=$(find "$corpus" -type f | wc -l)
  # Edges alone, not how often each is taken: a few hundred inputs per target rather than thousands.
  (cd "$build/$target" && "$binary" -merge=1 -use_counters=0 -rss_limit_mb=2048 -timeout=10 "$corpus" "$build/$target/found" \
    >"$build/$target.merge.log" 2>&1) || { echo "Merging failed: $target"; status=1; }
  echo "$target: corpus $before -> $(find "$corpus" -type f | wc -l) inputs"
done
exit "$status"
