#!/usr/bin/env bash
# Builds the level tile-text reader's libFuzzer target in the sanitised test build
# (tools/fuzz_compile.sh) and runs it a fixed number of times from a few well-formed levels. Exits
# non-zero when the reader crashes, a sanitizer fires or an accepted layer does not write back the same.
# Usage: tools/fuzz_tiles.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/tiles}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" tiles_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
# Two bytes of size (here 3 × 2), then the text.
printf '\x02\x01grass|0|1*wooden_door|812|1,,grass|0|0|37|90|120|40,stone|0|0,a%%7Cb|5|0,\n' > "$work/seeds/level"
printf '\x00\x00x|0|1*y|4294967295|0*z|0|0|1|2|3|4|5\r\n' > "$work/seeds/odd"
cd "$work"
fuzz_run "$out/tiles_fuzz" tiles "$work/seeds" "$runs" -max_len=4096 -artifact_prefix="$out/"
