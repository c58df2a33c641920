# Compiles a libFuzzer target with clang; sourced by tools/fuzz_*.sh.
# The sources go into a few unity batches per folder (a folder's files share one translation unit as
# they do in the test build), compiled side by side on TOLVREN_JOBS cores; only the target's own file
# is linked with the fuzzing engine.
# Within a run of several targets (TOLVREN_FUZZ_SHARED set, as by tools/test.sh and tools/fuzz_long.sh)
# a source of the four lowest layers (engine, platform, components, data) is not compiled for its
# target: every target takes those layers whole, compiled once for the run in 32-file units as the test
# build batches them, and links from them what it uses. Compiled target by target, the same files took
# each layer a second and third time.
# Usage: fuzz_compile <out folder> <target name> <target source> <sources...>
# FUZZ_COMPILE_FLAGS and FUZZ_LINK_LIBRARIES (arrays, set by the caller) add compile options and
# libraries to the link.
# fuzz_run then runs the target as the test command does (see there).

source "$(dirname "${BASH_SOURCE[0]}")/clang_lib.sh"

# What the layers link: SDL, OpenGL, curl and the log library.
fuzz_layer_libraries() {
  FUZZ_LAYER_LIBRARIES=($(pkg-config --libs sdl2 SDL2_mixer SDL2_ttf SDL2_image glew gl libcurl) -lspdlog)
}

# Writes the four lowest layers as units of 32 files into the given folder, each unit in a folder of
# its own so that fuzz_compile keeps it whole, and lists them in FUZZ_LAYER_UNITS. A layer's file-scope
# names are unique within it, as its unity batches in the test build ask. The log goes nowhere: the fuzz
# build has its own quiet logger (tests/fuzz/QuietLogger.cpp) instead of the log files.
fuzz_layer_units() {
  local dir="$1" layer files i unit
  FUZZ_LAYER_UNITS=()
  for layer in Kelvane platform components data; do
    mapfile -t files < <(find "$root/src/$layer" -name '*.cpp' ! -path '*/Kelvane/log/Logger.cpp' | sort)
    for ((i = 0; i < ${#files[@]}; i += 32)); do
      unit="$dir/${layer}_$((i / 32))/unit.cpp"
      mkdir -p "$(dirname "$unit")"
      # Under a name of this process's own: the targets of a long run start side by side.
      printf '#include "%s"\n' "${files[@]:i:32}" >"$unit.$$"
      if cmp -s "$unit.$$" "$unit"; then rm "$unit.$$"; else mv "$unit.$$" "$unit"; fi
      FUZZ_LAYER_UNITS+=("$unit")
    done
  done
}

fuzz_compile() {
  local out="$1" name="$2" target="$3"
  shift 3
  local clang jobs
  clang="$(clang_cxx)" || return
  jobs="${TOLVREN_JOBS:-$(nproc)}"
  local flags=(-std=c++20 -gline-tables-only -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -DFMT_HEADER_ONLY -I "$root/src" -I/usr/include/SDL2 ${FUZZ_COMPILE_FLAGS[@]+"${FUZZ_COMPILE_FLAGS[@]}"})
  # lld links these large sanitised programs in well under half the time of the default linker.
  local link=()
  command -v ld.lld >/dev/null && link=(-fuse-ld=lld)

  # In a run of several targets the layers' files come from the run's layer units.
  local shared="${TOLVREN_FUZZ_SHARED:-}" sources=() layered=0 file
  for file in "$@"; do
    if [[ -n "$shared" && ("$file" == "$root"/src/Kelvane/* || "$file" == "$root"/src/platform/* ||
      "$file" == "$root"/src/components/* || "$file" == "$root"/src/data/*) ]]; then
      layered=1
    else
      sources+=("$file")
    fi
  done
  local layer_units=() libraries=(${FUZZ_LINK_LIBRARIES[@]+"${FUZZ_LINK_LIBRARIES[@]}"})
  if ((layered)); then
    fuzz_layer_units "$shared/units"
    layer_units=("${FUZZ_LAYER_UNITS[@]}")
    fuzz_layer_libraries
    libraries+=("${FUZZ_LAYER_LIBRARIES[@]}")
    [[ " ${sources[*]} " == *" $root/tests/fuzz/QuietLogger.cpp "* ]] || sources+=("$root/tests/fuzz/QuietLogger.cpp")
  fi
  set -- ${sources[@]+"${sources[@]}"} ${layer_units[@]+"${layer_units[@]}"}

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
  local source key objects=() todo=() unit_objects=()
  local units=" $(printf '#include "%s"\n' ${layer_units[@]+"${layer_units[@]}"} | tr '\n' ' ')"
  for source in "$out"/batches/batch_*.cpp; do
    if [[ -n "$shared" ]]; then
      key=$({ cat "$source"; echo "$clang ${flags[*]}"; } | sha1sum | cut -c1-40)
      if [[ "$units" == *" $(cat "$source") "* ]]; then
        unit_objects+=("$shared/$key.o")
      else
        objects+=("$shared/$key.o")
      fi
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
  # The layer units as a thin archive: the target links only the units it uses, as from a library.
  local archive=()
  if [[ ${#unit_objects[@]} -gt 0 ]]; then
    rm -f "$out/layers.a"
    ar rcsT "$out/layers.a" "${unit_objects[@]}"
    archive=("$out/layers.a")
  fi
  "$clang" "${flags[@]}" "${link[@]}" -fsanitize=fuzzer "$target" "${objects[@]}" ${archive[@]+"${archive[@]}"} \
    ${libraries[@]+"${libraries[@]}"} -o "$out/$name"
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
