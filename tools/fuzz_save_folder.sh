#!/usr/bin/env bash
# Runs the whole-world-folder libFuzzer target (tests/fuzz/save_folder_fuzz.cpp): a small saved world,
# damaged by the input's mutations, opened, played and left in-process; a program of the sanitised test
# build (tools/fuzz_compile.sh).
# Starts from its kept corpus (tests/fuzz/corpus/save_folder) and its seeds; stops after the given runs
# or 40 seconds of fuzzing from seed 1, whichever comes first, or runs TOLVREN_FUZZ_SECONDS from a random
# seed when that is set (tools/fuzz_long.sh; TOLVREN_FUZZ_FOUND then keeps the new inputs). Exits
# non-zero when a load crashes, a sanitizer fires, damage goes unnoticed, a damaged world is written
# over or anything outside the folder changes. Usage: tools/fuzz_save_folder.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/save_folder}"
source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" save_folder_fuzz

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
found="${TOLVREN_FUZZ_FOUND:-$work/found}"
mkdir -p "$found" "$work/seeds"
# A mutation: an operation, a file (by its place among the world's files), three bytes of place, two
# of length, then that many bytes. Operations: 0 cut, 1 overwrite, 2 insert, 3 delete, 4 replace, 5 a
# link in its place, 6 a commit record, 7 swap with another file, 8 the manifest deleted, 9 a region
# file of another index or a regions folder that is a link.
printf '\x00\x00\x00\x01\x00\x00\x00' > "$work/seeds/cut_first_file"
printf '\x03\x05\x00\x00\x00\x00\x00' > "$work/seeds/delete_a_file"
printf '\x01\x02\x00\x00\x10\x00\x08ENTITY:\n' > "$work/seeds/overwrite_a_block"
printf '\x06\x00\x00\x00\x00\x00\x2arename|player.sav.tmp1.1|5|0123456789abcdef\n' > "$work/seeds/record"
printf '\x05\x01\x00\x00\x02\x00\x00\x09\x00\x00\x00\x01\x00\x00' > "$work/seeds/links"
printf '\x08\x00\x00\x00\x00\x00\x00\x04\x03\x00\x00\x00\x00\x0212' > "$work/seeds/older_world"
cd "$work"
budget=(-runs="$runs" -max_total_time=40 -seed=1)
[[ -n "${TOLVREN_FUZZ_SECONDS:-}" ]] && budget=(-max_total_time="$TOLVREN_FUZZ_SECONDS")
folders=("$found" seeds)
[[ -d "$root/tests/fuzz/corpus/save_folder" ]] && folders+=("$root/tests/fuzz/corpus/save_folder")
"$out/save_folder_fuzz" "${budget[@]}" -max_len=4096 -rss_limit_mb=2048 -timeout=30 \
  -artifact_prefix="$out/" "${folders[@]}"
