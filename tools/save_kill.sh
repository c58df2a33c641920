#!/usr/bin/env bash
# Builds the save kill test optimised and kills saves at every file step and at least 100 random
# instants, then the writer of a cemetery record at 100 random instants. Extra arguments go to
# save_kill (for example --seed 7 to repeat a run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOLVREN_KILL_BUILD:-$root/build-kill}"

source "$root/tools/jobs_lib.sh"
build_jobs
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVREN_TESTS=ON >/dev/null
build_or_advise "bash tools/save_kill.sh" "$build" -j "$jobs" --target save_kill
"$build/bin/save_kill" --random 100 --steps all "$@"
"$build/bin/save_kill" --mode cemetery --random 100 "$@"
