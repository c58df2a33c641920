#!/usr/bin/env bash
# Builds the PNG decoder's libFuzzer target in the sanitised test build (tools/fuzz_compile.sh) and runs
# it a fixed number of times, seeded with the test corpus. Exits non-zero when the decoder crashes or a
# sanitizer fires. Needs clang (Debian package "clang"). Usage: tools/fuzz_png.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/png}"

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" png_fuzz

# New inputs the fuzzer finds go to a scratch folder, never into the committed corpus.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
cp "$root"/tests/fixtures/png/*.png "$work/seeds/"
cd "$work"
fuzz_run "$out/png_fuzz" png "$work/seeds" "$runs" -max_len=8192 -artifact_prefix="$out/"
