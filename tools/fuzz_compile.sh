# Compiles a libFuzzer target with clang; sourced by tools/fuzz_*.sh.
# The sources go into a few unity batches per folder (a folder's files share one translation unit as
# they do in the test build), compiled side by side on TOLVREN_JOBS cores; only the target's own file
# is linked with the fuzzing engine.
# Usage: fuzz_compile <out folder> <target name> <target source> <sources...>
# FUZZ_COMPILE_FLAGS and FUZZ_LINK_LIBRARIES (arrays, set by the caller) add compile options and
# libraries to the link.
# fuzz_run then runs the target as the test command does (see there).

source "$(dirname "${BASH_SOURCE[0]}")/clang_lib.sh"

fuzz_compile() {
  local out="$1" name="$2" target="$3"
  shift 3
  local clang jobs
  clang="$(clang_cxx)" || return
  jobs="${TOLVREN_JOBS:-$(nproc)}"
  local flags=(-std=c++20 -gline-tables-only -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -DFMT_HEADER_ONLY -I "$root/src" ${FUZZ_COMPILE_FLAGS[@]+"${FUZZ_COMPILE_FLAGS[@]}"})

  rm -rf "$out/batches"
  mkdir -p "$out/batches"
  local folder batch=0
  for folder in $(printf '%s\n' "$@" | xargs -n 1 dirname | sort -u); do
    local files=() file
    for file in "$@"; do
      [[ "$(dirname "$file")" == "$folder" ]] && files+=("$file")
    done
    local per=$(((${#files[@]} + jobs - 1) / jobs)) i
    for ((i = 0; i < ${#files[@]}; i += per)); do
      printf '#include "%s"\n' "${files[@]:i:per}" >"$out/batches/batch_$batch.cpp"
      batch=$((batch + 1))
    done
  done

  # Within one test run several targets read the same folders (the components, the utilities): a
  # batch already compiled by an earlier target of the run is taken from TOLVREN_FUZZ_SHARED, keyed
  # by its text and the flags. The folder lives only as long as the run, so no edit is ever missed.
  local shared="${TOLVREN_FUZZ_SHARED:-}" source key objects=() todo=()
  for source in "$out"/batches/batch_*.cpp; do
    if [[ -n "$shared" ]]; then
      key=$({ cat "$source"; echo "$clang ${flags[*]}"; } | sha1sum | cut -c1-40)
      objects+=("$shared/$key.o")
      [[ -f "$shared/$key.o" ]] || todo+=("$source:$shared/$key.o")
    else
      objects+=("$source.o")
      todo+=("$source:$source.o")
    fi
  done
  if [[ ${#todo[@]} -gt 0 ]]; then
    [[ -n "$shared" ]] && mkdir -p "$shared"
    # Written under a temporary name, so a target that stops half-way leaves no object for the next.
    printf '%s\n' "${todo[@]}" |
      xargs -P "$jobs" -I {} bash -c 'src="${1%%:*}" obj="${1#*:}"; shift
        "$@" -fsanitize=fuzzer-no-link -c "$src" -o "$obj.$$" && mv "$obj.$$" "$obj"' _ {} "$clang" "${flags[@]}"
  fi
  "$clang" "${flags[@]}" -fsanitize=fuzzer "$target" "${objects[@]}" ${FUZZ_LINK_LIBRARIES[@]+"${FUZZ_LINK_LIBRARIES[@]}"} \
    -o "$out/$name"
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
