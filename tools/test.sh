#!/usr/bin/env bash
# Installs what is missing, builds the sanitised test build and runs every test.
# Window tests run under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOLVREN_TEST_BUILD:-$root/build-test}"

bash "$root/tools/install-deps.sh"
# The compile jobs and the test processes at once: as many as the cores and the memory carry.
source "$root/tools/jobs_lib.sh"
build_jobs

# Let a cache from an earlier build in another folder serve this one.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

# clang compiles the sanitised build in about half GCC's time (docs/architecture.md, "Build time");
# TOLVREN_TEST_CXX names another compiler, e.g. g++.
source "$root/tools/clang_lib.sh"
cxx="$(command -v "${TOLVREN_TEST_CXX:-$(clang_cxx)}")"
# CMake cannot change the compiler of a configured folder: one configured with another starts afresh.
fresh=()
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$build/CMakeCache.txt"; then
  fresh=(--fresh)
fi

start=$(date +%s)
# The layers and the tests compile in unity batches of 64 files, the tests' batches in a pool as deep as the
# memory carries (docs/architecture.md, "Build time").
build_heavy_jobs
cmake "${fresh[@]}" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
  -DTOLVREN_TESTS=ON -DTOLVREN_BENCH=ON -DTOLVREN_SANITIZE=ON -DTOLVREN_WERROR="${CI:+ON}" \
  -DTOLVREN_UNITY_BATCH=64 -DTOLVREN_LAYER_UNITY_BATCH=64 -DTOLVREN_HEAVY_JOBS="$heavy_jobs" >/dev/null
build_or_advise "bash tools/test.sh" "$build" -j "$jobs"
built=$(date +%s)
echo "Build took $((built - start)) s"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
# Thread-local storage is not scanned for pointers, in the test suites as in the play runs
# (tools/xvfb_run_lib.sh): the walk over it at exit now and then crashes on a stale entry the GL drivers'
# libraries leave behind, failing a suite that passed. Fewer places to find pointers can only add leak
# reports, never hide one.
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export TOLVREN_REQUIRE_DISPLAY=1

status=0
# A display number of its own, as every run of the program has (tools/xvfb_run_lib.sh).
xvfb_run_name="tests"
source "$root/tools/xvfb_run_lib.sh"
xvfb_run_claim_server
# Software GL draws the tests' pictures on this thread alone: its drawing threads, still about at exit,
# now and then crashed the leak checker's stop of every thread (a failed test with nothing of ours in it).
# The sanitiser's allocator keeps the pages it freed (giving them back flushed every core's page tables)
# and notes 10 frames of each allocation and release rather than 30: a tenth to a quarter less processor
# time in the longest suites. Every error and leak is still caught; a report names 10 callers deep.
# The one X server never resets: a server resets when its last client leaves, and a suite opening its
# window in that moment was refused and fell to a driver without GLX (a window test failed on CI).
ASAN_OPTIONS="$ASAN_OPTIONS:allocator_release_to_os_interval_ms=-1:malloc_context_size=10" \
LP_NUM_THREADS=0 xvfb-run -n "$xvfb_server" -s "-screen 0 1600x900x24 -noreset" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
echo "Tests took $(( $(date +%s) - built )) s"

# The core mod's files against each other: ids, references, pictures, sounds and message texts; then
# the checker's own test.
python3 "$root/tools/check_core_mod.py" || status=1
python3 "$root/tools/check_core_mod_test.py" || status=1

# The real program, from launch to the main menu and back out.
smoked=$(date +%s)
bash "$root/tools/smoke_test.sh" "$build/bin/tolvren2" || status=1
echo "Smoke test took $(( $(date +%s) - smoked )) s"

# A fatal signal at the main menu leaves its crash report beside the program, also when a tool traces
# the process (tools/crash_report_test.sh <program> all tries every signal, e.g. on the optimised build).
crashed=$(date +%s)
bash "$root/tools/crash_report_test.sh" "$build/bin/tolvren2" || status=1
echo "Crash report test took $(( $(date +%s) - crashed )) s"

# The real program played from the main menu through a new world, a walk and a fight to saving and
# loading again, driven by its play script. It keeps its world for every script of tests/play/ that names
# one (the reload's picture, a wanderer of each people of the core mod, ...); a script that names none
# plays beside it. The rest run as many at a time as the build ran jobs (TOLVREN_PLAY_LANES chooses):
# a play process takes about a core and as much memory as a compile job. Each prints its time and the
# processor time it took.
played=$(date +%s)
lanes="${TOLVREN_PLAY_LANES:-$jobs}"
mkdir -p "$build/play-logs"
play_script() {
  local script="$1" name started cpu
  name="$(basename "$script" .play)"
  started=$(date +%s)
  if /usr/bin/time -f "%U %S" -o "$build/play-logs/$name.cpu" \
    bash "$root/tools/play_test.sh" "$build/bin/tolvren2" "$script" >"$build/play-logs/$name.log" 2>&1; then
    cpu=$(tail -n 1 "$build/play-logs/$name.cpu" | awk '{ printf "%.0f", $1 + $2 }')
    echo "Play script $name passed in $(( $(date +%s) - started )) s ($cpu s of processor time)"
  else
    echo "Play script $name failed in $(( $(date +%s) - started )) s:"
    tail -n 40 "$build/play-logs/$name.log"
    return 1
  fi
}
names_world() { grep -q '^# world: ' "$1"; }
running=0
through=""
through_status=0
# One lane's job ended; the play-through's status is kept apart, as the later scripts depend on it.
reap() {
  local ended=""
  wait -n -p ended && code=0 || code=$?
  running=$((running - 1))
  if [ "$ended" = "$through" ]; then
    through_status=$code
    through=""
    echo "Play-through took $(( $(date +%s) - played )) s"
  fi
  [ "$code" -eq 0 ] || status=1
}
# Up to `lanes` scripts at once; a finished one frees its lane.
start_script() {
  [ "$running" -lt "$lanes" ] || reap
  play_script "$1" &
  running=$((running + 1))
}
bash "$root/tools/play_test.sh" "$build/bin/tolvren2" &
through=$!
running=1
for script in "$root"/tests/play/*.play; do
  [ "$(basename "$script")" = new_game_and_reload.play ] && continue
  names_world "$script" || start_script "$script"
done
while [ -n "$through" ]; do reap; done
if [ "$through_status" -ne 0 ]; then
  echo "The play-through failed: the scripts that start from its world are not played"
fi
seen=" "
# The wanderers are the longest: they start first, so the short scripts fill the lanes at the end.
for script in "$root"/tests/play/wander_*.play "$root"/tests/play/*.play; do
  [ "$through_status" -eq 0 ] || break
  [ "$(basename "$script")" = new_game_and_reload.play ] && continue
  names_world "$script" || continue
  [[ "$seen" == *" $script "* ]] && continue
  seen="$seen $script "
  start_script "$script"
done
while [ "$running" -gt 0 ]; do reap; done
echo "Play test took $(( $(date +%s) - played )) s"

# A short, fixed fuzzing run over every reader of outside bytes. Each target is a program of this build
# (tests/CMakeLists.txt), built above with the rest. A fuzzer keeps one core busy: those with a fixed
# number of runs go as many at once as the build ran jobs. Those given a time (the history's days, the
# world folders) do as many runs as their time allows, and the history's days use the history's
# workers: they run alone afterwards, or they would run less.
fuzzed=$(date +%s)
fuzz_script() {
  local name
  name="$(basename "$1" .sh)"
  if TOLVREN_FUZZ_BUILT=1 TOLVREN_FUZZ_BUILD="$build/fuzz/$name" bash "$1" 20000 >"$build/$name.log" 2>&1; then
    grep -h "^Done [0-9]* runs" "$build/$name.log" | sed "s|^|$name: |" || true
  else
    echo "Fuzzing failed: $1"
    tail -n 40 "$build/$name.log"
    return 1
  fi
}
timed=()
running=0
for fuzz in "$root"/tools/fuzz_*.sh; do
  # The long runs and the shared build step are no target.
  [[ "$fuzz" == */fuzz_long.sh || "$fuzz" == */fuzz_compile.sh ]] && continue
  if grep -q 'max_total_time=[0-9]' "$fuzz"; then
    timed+=("$fuzz")
    continue
  fi
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_script "$fuzz" &
  running=$((running + 1))
done
for _ in $(seq "$running"); do wait -n || status=1; done
for fuzz in "${timed[@]}"; do fuzz_script "$fuzz" || status=1; done
echo "Fuzzing took $(( $(date +%s) - fuzzed )) s"

# The world history's threads under ThreadSanitizer.
tsan=$(date +%s)
bash "$root/tools/tsan.sh" "$build/tsan" >"$build/tsan.log" 2>&1 \
  || { echo "ThreadSanitizer pass failed"; tail -n 60 "$build/tsan.log"; status=1; }
echo "ThreadSanitizer pass took $(( $(date +%s) - tsan )) s"
exit $status
