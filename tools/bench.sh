#!/usr/bin/env bash
# Builds the benchmarks in an optimised build without sanitizers and runs them all.
# Extra arguments go to every benchmark (for example --benchmark_filter=View).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"

bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVREN_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
for bench in "$build"/bin/*_bench; do
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
