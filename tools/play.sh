#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

bash "$root/tools/install-deps.sh"
source "$root/tools/jobs_lib.sh"
build_jobs
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_or_advise "bash tools/play.sh" "$build" -j "$jobs"
exec "$build/bin/tolvren2" "$@"
