#!/usr/bin/env bash
# Builds the PNG decoder's libFuzzer target with clang and runs it a fixed number of times,
# seeded with the test corpus. Exits non-zero when the decoder crashes or a sanitizer fires.
# Needs clang (Debian package "clang"). Usage: tools/fuzz_png.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/png}"
clang="${CLANGXX:-$(command -v clang++ || command -v clang++-14 || true)}"
if [[ -z "$clang" ]]; then
  echo "fuzz_png.sh: clang++ not found (apt-get install clang)" >&2
  exit 2
fi

mkdir -p "$out"
"$clang" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/src" "$root/tests/fuzz/png_fuzz.cpp" "$root"/src/Kelvane/image/*.cpp -o "$out/png_fuzz"

# New inputs the fuzzer finds go to a scratch folder, never into the committed corpus.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/found" "$work/seeds"
cp "$root"/tests/fixtures/png/*.png "$work/seeds/"
cd "$work"
"$out/png_fuzz" -runs="$runs" -seed=1 -max_len=8192 -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$out/" found seeds
