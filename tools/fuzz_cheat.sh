#!/usr/bin/env bash
# Builds the cheat console's line reader as a libFuzzer target in the sanitised test build
# (tools/fuzz_compile.sh) and runs it a fixed number of times from a few typed lines. Exits non-zero when
# the reader crashes, a sanitizer fires or a number is read outside its range.
# Usage: tools/fuzz_cheat.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/cheat}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" cheat_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
printf 'gold 250' > "$work/seeds/gold"
printf 'teleport 5,-3,0' > "$work/seeds/teleport"
printf 'spawn 367 99999999999999999999' > "$work/seeds/spawn"
printf 'set_stat str -0 +5 1e3' > "$work/seeds/stat"
printf 'heal ' > "$work/seeds/heal"
printf 'weather [link=webLink@http://x]{}{:>99999}\x01\xff\xc3' > "$work/seeds/hostile"
cd "$work"
fuzz_run "$out/cheat_fuzz" cheat "$work/seeds" "$runs" -max_len=512 -artifact_prefix="$out/"
