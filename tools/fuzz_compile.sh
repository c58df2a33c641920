# Builds a libFuzzer target of the sanitised test build (tests/CMakeLists.txt); sourced by tools/fuzz_*.sh.
# The layers of that build carry the coverage that guides the fuzzer (the sanitize block of the top
# CMakeLists.txt), so the target is its own file linked against them: no fuzzing pass compiles the game
# again. The test build is the one the target's folder lies in (tools/test.sh puts it at
# <test build>/fuzz/<name>), TOLVREN_FUZZ_TEST_BUILD, or one configured for the purpose in
# build-fuzz/build. With TOLVREN_FUZZ_BUILT set, a program built before is taken as it is
# (tools/fuzz_long.sh and the test command, whose targets then run side by side).
# Usage: fuzz_build <out folder> <target name>; the program is then at <out folder>/<target name>.
# fuzz_run then runs the target as the test command does (see there).

source "$(dirname "${BASH_SOURCE[0]}")/clang_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/jobs_lib.sh"

fuzz_has_target() {
  [[ -f "$1/build.ninja" ]] && cmake --build "$1" --target help 2>/dev/null | grep -q "^$2:"
}

fuzz_build() {
  local out="$1" name="$2" build="${TOLVREN_FUZZ_TEST_BUILD:-}"
  if [[ -n "${TOLVREN_FUZZ_BUILT:-}" ]]; then
    [[ -x "$out/$name" ]] && return
    # The test command built every target before it runs these scripts side by side: each takes the
    # test build's program, as two builds in one folder at once would trip over each other.
    local built="${build:-$(dirname "$(dirname "$out")")}/bin/$name"
    if [[ -x "$built" ]]; then
      mkdir -p "$out"
      ln -sfn "$built" "$out/$name"
      return
    fi
  fi
  mkdir -p "$out"
  if [[ -z "$build" ]]; then
    build="$(dirname "$(dirname "$out")")"
    fuzz_has_target "$build" "$name" || build="$root/build-fuzz/build"
  fi
  if ! fuzz_has_target "$build" "$name"; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$(clang_cxx)" \
      -DTOLVREN_TESTS=ON -DTOLVREN_BENCH=OFF -DTOLVREN_SANITIZE=ON >/dev/null
  fi
  build_jobs
  build_or_advise "bash tools/fuzz_${name%_fuzz}.sh" "$build" -j "$jobs" --target "$name"
  # Where tools/fuzz_long.sh looks for every target's program.
  ln -sfn "$build/bin/$name" "$out/$name"
}

# Runs a built target from its kept corpus (tests/fuzz/corpus/<name>, what long runs found) and the
# script's own seeds; new inputs go to a scratch folder. A fixed number of runs from seed 1, unless
# TOLVREN_FUZZ_SECONDS asks for a run of that many seconds from a random seed; TOLVREN_FUZZ_FOUND names
# a folder that keeps the new inputs (tools/fuzz_long.sh adds them to the corpus).
# Usage: fuzz_run <target binary> <name> <seeds folder> <runs> [libFuzzer options...]
fuzz_run() {
  local binary="$1" name="$2" seeds="$3" runs="$4"
  shift 4
  local found="${TOLVREN_FUZZ_FOUND:-$(dirname "$seeds")/found}"
  mkdir -p "$found"
  local budget=(-runs="$runs" -seed=1)
  [[ -n "${TOLVREN_FUZZ_SECONDS:-}" ]] && budget=(-max_total_time="$TOLVREN_FUZZ_SECONDS")
  local folders=("$found" "$seeds")
  [[ -d "$root/tests/fuzz/corpus/$name" ]] && folders+=("$root/tests/fuzz/corpus/$name")
  "$binary" "${budget[@]}" -rss_limit_mb=2048 -timeout=10 "$@" "${folders[@]}"
}
