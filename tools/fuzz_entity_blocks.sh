#!/usr/bin/env bash
# Builds the entity block reader's libFuzzer target in the sanitised test build (tools/fuzz_compile.sh)
# and runs it a fixed number of times from a few well-formed files. Exits non-zero when the reader
# crashes, a sanitizer fires, an id it reports is not registered or above the counter, or written blocks
# do not read back to the same text. Usage: tools/fuzz_entity_blocks.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/entity_blocks}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" entity_blocks_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
# Save names are "c" and the type id: c3 Actor, c27 Health, c28 Height, c42 Name, c45 Openable, c66 Tags.
printf 'framing\nENTITY:\n12;core_2_Wolf\nSET:\nc3;\nc27;7|20|0|1\nc42;core_2_Wolf|Wolf|0|||\nc66;2|wolf|animal\n' \
  > "$work/seeds/wolf"
printf 'ENTITY:\n7;door%%3B1\r\nSET:\r\nc28;2\r\nc45;1\r\nc5;1|wolves|0\nENTITY:\n-1;x\nSET:\nc28;5\nENTITY:\n40;rat\nSET:\nc59;\nc28;3;4\n' \
  > "$work/seeds/odd"
cd "$work"
fuzz_run "$out/entity_blocks_fuzz" entity_blocks "$work/seeds" "$runs" -max_len=4096 -artifact_prefix="$out/"
