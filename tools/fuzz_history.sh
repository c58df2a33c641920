#!/usr/bin/env bash
# Builds the world-history save-file readers' libFuzzer target in the sanitised test build
# (tools/fuzz_compile.sh), and runs it a fixed number of times from one well-formed seed per file. Exits
# non-zero when a reader crashes, a sanitizer fires, a refused file changes the registry or a written
# text does not read back. Then a day of every simulator on a small world whose history file a reader
# took from the input (tests/fuzz/history_day_fuzz.cpp), a program of the same build; it runs the given
# runs or 20 seconds, whichever comes first, from the world's own files, and exits non-zero on a crash or
# a sanitizer report. Installs clang (Debian package "clang") when it is missing.
# The test command runs it alone: beside another fuzzer its day did a third fewer runs in its time.
# fuzz: alone
# Usage: tools/fuzz_history.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/history}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" history_fuzz

# New inputs the fuzzer finds go to a scratch folder that is removed afterwards.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
# The first byte picks the file: factions, companies, caravans, history events, buildings, roads.
seed() { printf "\\x$(printf %02x "$1")%s" "$2" > "$work/seeds/file_$1"; }
seed 0 "1|1|1|1|1*Oak%7Cford*3*2*-40*1*human*2*3*4*1*wheat&2.500000*1*wheat&7*0*1*9*1*1*0*880*1*12*1*9*0|1|1|2*0*0*5*4*3*2*1*2*0*0*0*0*0*0|1|1*Family 1*0*1*150*1*human*2*17*23*0*0*0*0*0*1*880*0*0*0*0|0|1|1*North*0*3*0*1**0*0*0*0*0*0*0*0*0*0*0*0|0|1|1*1*2||1|4*99|"
seed 1 "1|0|0|1|1*2*Red Band*17*2*17*23*4*2*-1*150*1*880*0*1*9|1|2*War*1*2*0*3*4*1*5*-1*-1|1|1*Ford*2*1*3*0*12*1*5*1"
seed 2 "5|1|2*9*1*2*3*3*1*2*3*2*2*salt&4*iron&6*30*1*1*2*salt*wo%7Cod"
seed 4 "3|1|3*mill*Old %7C Mill*2*5*6|1|3*mill*mill%5Ea*12*1*1*4*5*0*6*7*1*2&oak|4|1|3^2^3*bread*2*1*5*0*1*1*1*flour&2*0^4**1*9*5*0*0*2*0*1"
seed 5 "2|3_7*3*7*5*3|7_3*3*7*5*3|1|-1"
seed 3 "2|2|1*1*2*4*3*0*-1*4*-1*-1*-1*mill*-1*-1*0|2*0*0*0*0*0*-1*-1*-1*-1*-1**-1*-1*7"
cd "$work"
fuzz_run "$out/history_fuzz" history "$work/seeds" "$runs" -max_len=4096 -artifact_prefix="$out/"

# A day of every simulator. Its finds are kept apart from the readers' corpus: they are whole files.
fuzz_build "$out" history_day_fuzz
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir "$work/day_seeds" "$work/day_found"
budget=(-runs="$runs" -max_total_time=20 -seed=1)
[[ -n "${TOLVREN_FUZZ_SECONDS:-}" ]] && budget=(-max_total_time="$TOLVREN_FUZZ_SECONDS")
TOLVREN_SOURCE_DIR="$root" TOLVREN_HISTORY_SEEDS="$work/day_seeds" "$out/history_day_fuzz" "${budget[@]}" \
  -max_len=65536 -rss_limit_mb=2048 -timeout=30 -artifact_prefix="$out/day_" "$work/day_found" "$work/day_seeds"
