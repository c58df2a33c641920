#!/usr/bin/env bash
# Builds the "world.sav" reader's libFuzzer target in the sanitised test build (tools/fuzz_compile.sh)
# and runs it a fixed number of times from a few well-formed worlds. Exits non-zero when the reader
# crashes, a sanitizer fires, a refused text changes the record or an accepted one does not write back
# the same. Usage: tools/fuzz_world.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/world}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" world_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
printf 'A|1|1|0|0|0*0.000000*0.000000*0.000000*0*0**0*0*0*0*0*-1*-1*-1*-1**-1*0**0*0,0,0,0**-1*-1*-1' \
  > "$work/seeds/new"
region='9*0.250000*0.500000*0.750000*1*0*ew*-42*2*wood&3&1&1*stone&2&0&0*5*6*7*8*9*10*11*ns*12*1*21&1&2&3*harbour*3*4,6,5,8*Elm Vale*13*15*14'
printf '%s' "a%7Cb%2Ac%26d|2|2|1|0|$region|$region|4*0.1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*0|$region" \
  > "$work/seeds/world"
printf 'Old|1|1|1|1|3*1*0*0*-1*-1*s*90*1*x&1&0*0*0*0*0*0*0*0**-1*0*cave\r\n' > "$work/seeds/short"
cd "$work"
fuzz_run "$out/world_fuzz" world "$work/seeds" "$runs" -max_len=4096 -artifact_prefix="$out/"
