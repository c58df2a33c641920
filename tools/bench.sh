#!/usr/bin/env bash
# Builds the benchmarks in an optimised build without sanitizers and runs them all.
# Extra arguments go to every benchmark (for example --benchmark_filter=View).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"

bash "$root/tools/install-deps.sh"
source "$root/tools/jobs_lib.sh"
build_jobs
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVREN_BENCH=ON >/dev/null
build_or_advise "bash tools/bench.sh" "$build" -j "$jobs"
for bench in "$build"/bin/*_bench; do
  echo "== $(basename "$bench")"
  if [ "$(basename "$bench")" = startup_bench ]; then
    # The game and the bare window it is measured against start on the smoke test's display.
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1600x900x24" "$bench" "$@"
  else
    "$bench" "$@"
  fi
done
