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
# The real program played from the main menu through a new world, a walk and a fight to saving and
# loading again, driven by its play script. It keeps its world for every script of tests/play/ that names
# one (the reload's picture, a wanderer of each people of the core mod, ...). Each play prints its time and
# the processor time it took; its output is in the build folder's play-logs/.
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

# Beside the tests, in a lane of their own: the play-through, the program's start to the main menu and
# its crash report, the scripts that name no world and the core mod's checker. The tests leave a core idle
# now and then (a suite waiting on its window, the last suites ending), the checker's own test is a minute
# of one process, and the later scripts need the play-through's world. The lane's lines follow the tests'
# (beside.log). Where the memory carries no process beside the compile jobs' number, the tests take one
# lane fewer.
beside_lane() {
  local started lane_started code=0 script
  lane_started=$(date +%s)
  started=$lane_started
  play_script "$root/tests/play/new_game_and_reload.play" || code=1
  echo "Play-through took $(( $(date +%s) - started )) s"
  [ "$code" -eq 0 ] || echo "The play-through failed: the scripts that start from its world are not played"
  echo "$code" >"$build/play-logs/through.status"
  started=$(date +%s)
  bash "$root/tools/smoke_test.sh" "$build/bin/tolvren2" || code=1
  echo "Smoke test took $(( $(date +%s) - started )) s"
  # A fatal signal at the main menu leaves its crash report beside the program, also when a tool traces
  # the process (tools/crash_report_test.sh <program> all tries every signal, e.g. on the optimised build).
  started=$(date +%s)
  bash "$root/tools/crash_report_test.sh" "$build/bin/tolvren2" || code=1
  echo "Crash report test took $(( $(date +%s) - started )) s"
  for script in "$root"/tests/play/*.play; do
    [ "$(basename "$script")" = new_game_and_reload.play ] && continue
    names_world "$script" || play_script "$script" || code=1
  done
  # The core mod's files against each other: ids, references, pictures, sounds and message texts; then
  # the checker's own test.
  python3 "$root/tools/check_core_mod.py" || code=1
  python3 "$root/tools/check_core_mod_test.py" || code=1
  echo "Beside the tests took $(( $(date +%s) - lane_started )) s"
  return "$code"
}
test_jobs=$jobs
if [ "$jobs" -gt 1 ] && [ -z "${TOLVREN_JOBS:-}" ] && [ "$(memory_available_kb)" -lt $(( (jobs + 1) * build_job_kb )) ]; then
  test_jobs=$((jobs - 1))
fi
beside_lane >"$build/beside.log" 2>&1 &
beside=$!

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
  ctest --test-dir "$build" --output-on-failure -j "$test_jobs" || status=$?
echo "Tests took $(( $(date +%s) - built )) s"
wait "$beside" || status=1
cat "$build/beside.log"
echo "The tests and the lane beside them took $(( $(date +%s) - built )) s"
through_status=$(cat "$build/play-logs/through.status" 2>/dev/null || echo 1)

# The scripts that start from the play-through's world run as many at a time as the build ran jobs
# (TOLVREN_PLAY_LANES chooses): a play process takes about a core and as much memory as a compile job.
played=$(date +%s)
lanes="${TOLVREN_PLAY_LANES:-$jobs}"
running=0
# One lane's job ended.
reap() {
  wait -n && code=0 || code=$?
  running=$((running - 1))
  [ "$code" -eq 0 ] || status=1
}
# Up to `lanes` scripts at once; a finished one frees its lane.
start_script() {
  [ "$running" -lt "$lanes" ] || reap
  play_script "$1" &
  running=$((running + 1))
}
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
# (tests/CMakeLists.txt), built above with the rest. A fuzzer keeps one core busy: they go as many at once
# as the build ran jobs. Those given a time rather than a number of runs (the world folders, the history's
# days) do as many runs as their time allows: they start first, as the longest, but one marked "fuzz:
# alone" runs by itself afterwards (the history's days did a third fewer runs beside another; the world
# folders a twentieth fewer, less than from one machine to the next).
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
counted=()
alone=()
for fuzz in "$root"/tools/fuzz_*.sh; do
  # The long runs and the shared build step are no target.
  [[ "$fuzz" == */fuzz_long.sh || "$fuzz" == */fuzz_compile.sh ]] && continue
  if grep -q '^# fuzz: alone$' "$fuzz"; then
    alone+=("$fuzz")
  elif grep -q 'max_total_time=[0-9]' "$fuzz"; then
    timed+=("$fuzz")
  else
    counted+=("$fuzz")
  fi
done
running=0
for fuzz in "${timed[@]}" "${counted[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_script "$fuzz" &
  running=$((running + 1))
done
for _ in $(seq "$running"); do wait -n || status=1; done
for fuzz in "${alone[@]}"; do fuzz_script "$fuzz" || status=1; done
echo "Fuzzing took $(( $(date +%s) - fuzzed )) s"

# The world history's threads under ThreadSanitizer.
tsan=$(date +%s)
bash "$root/tools/tsan.sh" "$build/tsan" >"$build/tsan.log" 2>&1 \
  || { echo "ThreadSanitizer pass failed"; tail -n 60 "$build/tsan.log"; status=1; }
echo "ThreadSanitizer pass took $(( $(date +%s) - tsan )) s"
exit $status
