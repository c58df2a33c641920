#!/usr/bin/env bash
# Builds the tests of the world history's threads (the runner on the pool, the shared registries and
# their locks) with ThreadSanitizer and runs them. Only the sources those tests need are compiled, in
# a few batches side by side, so the pass stays short. Exits non-zero on a failed test or a race.
# Usage: tools/tsan.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-${TOLVREN_TSAN_BUILD:-$root/build-tsan}}"
jobs="${TOLVREN_JOBS:-$(nproc)}"
cxx="${CXX:-g++}"

sources=(
  "$root"/tests/history/*_test.cpp
  "$root"/src/history/*.cpp
  "$root/src/core/WorldClock.cpp" "$root/src/core/WorldTaskGate.cpp"
  "$root/src/data/history/FactionRegistry.cpp" "$root/src/data/history/FactionOperations.cpp"
  "$root/src/data/history/FactionSaveText.cpp" "$root/src/data/history/CompanyRegistry.cpp"
  "$root/src/data/history/CompanySaveText.cpp" "$root/src/data/history/CaravanRegistry.cpp"
  "$root/src/data/history/HistoryEventLog.cpp" "$root/src/data/history/BuildingRegistry.cpp"
  "$root/src/components/SaveText.cpp"
  "$root/src/Kelvane/app/ThreadPool.cpp" "$root/src/Kelvane/log/Logger.cpp"
  "$root/src/Kelvane/log/LoggerRegistry.cpp" "$root/src/Kelvane/io/SafePath.cpp" "$root/src/Kelvane/io/Errors.cpp"
  "$root/src/Kelvane/util/Random.cpp" "$root/src/Kelvane/util/RankedSharedMutex.cpp"
  "$root/src/Kelvane/util/TextUtils.cpp" "$root/src/Kelvane/util/GridPosition.cpp"
  "$root/src/Kelvane/util/ModuleRandom.cpp" "$root/src/Kelvane/map/GridShapes.cpp"
  "$root/src/data/locations/LocationDatabase.cpp"
)
flags=(-std=c++20 -g1 -O1 -fsanitize=thread -fno-omit-frame-pointer -Wno-unused-parameter
  -I "$root/src" -I "$root/tests")

# One translation unit per file: the test and source folders each keep names of their own.
mkdir -p "$out/objects"
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I {} sh -c \
  'ccache_or="$(command -v ccache || true)"; obj="$1/objects/$(echo "$2" | md5sum | cut -c1-12).o";
   $ccache_or '"$cxx"' '"${flags[*]}"' -c "$2" -o "$obj"' _ "$out" {}
"$cxx" -fsanitize=thread "$out"/objects/*.o -o "$out/history_tests_tsan" \
  -lgtest_main -lgtest -lspdlog -lfmt -lSDL2 -pthread

cd "$out"
# Death tests fork a child with threads, which ThreadSanitizer does not follow.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./history_tests_tsan --gtest_filter='-*DeathTest*'
