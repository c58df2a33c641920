#!/usr/bin/env bash
# Builds the component save-text readers' libFuzzer target in the sanitised test build
# (tools/fuzz_compile.sh), and runs it a fixed number of times from one well-formed seed per component
# type. Exits non-zero when a reader crashes, a sanitizer fires or a written text does not read back.
# Installs clang (Debian package "clang") when it is missing. Usage: tools/fuzz_components.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/components}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" components_fuzz

# New inputs the fuzzer finds go to a scratch folder that is removed afterwards.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
# The first byte picks the type in the target's list (alphabetical); the rest is the text.
seed() { printf "\\x$(printf %02x "$1")%s" "$2" > "$work/seeds/type_$1"; }
seed 0 "1|rat|3|0|0|0|1|2|5|2|1|2|0|0|0|91|-5|9000000000|1|axe|2"
seed 2 "2|3,-2|12,1234|1|1|0|0|2|7|8"
seed 3 "1|1*2*3*4*5"
seed 4 "7"
seed 5 "1|3.5|1234.75"
seed 6 "axe|3|0.1|2|axe|saw|1|iron*2|9|1|1|e*3*3*4"
seed 7 "10|2|1|0|0|0|0|6|2|a|b"
seed 8 "0|0|4|Fist|Kick|Elbow|Knee"
seed 9 "8|20|0|1"
seed 10 "dwarf|hill|5|2|0"
seed 11 "4|0|1|2|3|5|6|7|2|1|10|2|20|8"
seed 12 "135|10|-20|3"
seed 13 "goblin|Grik%7CX|Sneaky||, the Tall"
seed 14 "1|2|1|0"
seed 15 "3"
seed 16 "1200|45|1|1|2|3|4|5|-|7|6"
seed 18 "3*5|7*1+2"
seed 19 "1|0|7|1|0|0|1"
seed 20 "1|archery*2*10*7|a*b|2|m1*1&2&1*3&4&0|m2*|note"
seed 21 "1234|10000|99|10000|-123"
seed 22 "1|2|3|4|5|7|8|6|9|250|99|12|13|14"
seed 24 "1439953"
cd "$work"
fuzz_run "$out/components_fuzz" components "$work/seeds" "$runs" -max_len=4096 -artifact_prefix="$out/"
