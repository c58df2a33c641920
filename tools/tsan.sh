#!/usr/bin/env bash
# Builds the history's test executable with ThreadSanitizer and runs it: the runner on the pool, the
# shared registries and their locks, and every simulator as the runner drives them. Then, from the world
# generator's tests, five years of a tiny core_2 world's history on four workers beside the screen's
# readers of regions and caravan markers. Then the game systems' tests of suites named "...Threads",
# which run the player's changes to the shared registries beside history tasks. The executables are
# built by CMake from the layers they link; the last two hold only the test files of those cases
# (tests/CMakeLists.txt), so a new simulator, registry or "...Threads" suite needs no edit here. GCC
# builds them, so CI compiles these layers with both compilers. Exits non-zero on a failed test or a race.
# Usage: tools/tsan.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-${TOLVREN_TSAN_BUILD:-$root/build-tsan}}"
source "$root/tools/jobs_lib.sh"
build_jobs
cxx="$(command -v "${CXX:-g++}")"

# Unity batches of 64 files, twice the test build's: GCC generates the template code a batch shares once
# per batch. Two neighbouring batches took 29 % less processor time as one; the largest batch takes about
# 1.7 GB. Unoptimised: the runs take seconds and the build minutes, and the checker sees every access
# at any level. A data-layer batch compiled in 28 % less processor time than at -O1, the history's test
# batch in 31 % less; the three runs took 31 s of processor time against 14 s.
if [[ ! -f "$out/build.ninja" ]]; then
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DTOLVREN_TESTS=ON -DTOLVREN_BENCH=OFF -DTOLVREN_UNITY_BATCH=64 \
    -DTOLVREN_TSAN=ON -DTOLVREN_WERROR="${CI:+ON}" >/dev/null
fi
build_or_advise "bash tools/tsan.sh" "$out" -j "$jobs" --target history_tests worldgen_thread_tests systems_thread_tests

cd "$out"
# Death tests fork a child with threads, which ThreadSanitizer does not follow. Saves and logs stay
# in the build folder, as in the test build's runs.
TOLVREN_SOURCE_DIR="$root" XDG_DATA_HOME="$out/test_user" TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ./bin/history_tests --gtest_filter='-*DeathTest*'
TOLVREN_SOURCE_DIR="$root" XDG_DATA_HOME="$out/test_user" TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ./bin/worldgen_thread_tests --gtest_filter='NewWorldPipeline.AHistoryRunsBesideTheScreensReadersOfRegionsAndCaravans'
TOLVREN_SOURCE_DIR="$root" XDG_DATA_HOME="$out/test_user" TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ./bin/systems_thread_tests --gtest_filter='*Threads.*'
