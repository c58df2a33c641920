#!/usr/bin/env bash
# Times the CI run as a cold CI machine sees it: a fresh clone of a commit (HEAD by default), the test
# command on two cores, no compiler cache. Prints the build, test, beside, play, fuzz and total times, the
# build's seconds per thousand lines of code and the machine's load before and after (other people's
# builds on a shared machine slow a run down: compare runs made under similar load).
# Usage: tools/ci-time.sh [commit]
#   TOLVREN_CI_CORES=0,1   the cores to run on (taskset list)
#   TOLVREN_CI_KEEP=1      keep the clone and its build (the path is printed)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="$(git -C "$root" rev-parse "${1:-HEAD}")"
cores="${TOLVREN_CI_CORES:-0,1}"
jobs="$(( $(echo "$cores" | tr ',' '\n' | wc -l) ))"

work="$(mktemp -d "${TMPDIR:-/tmp}/tolvren-ci-time.XXXXXX")"
[ -n "${TOLVREN_CI_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
git clone -q --no-checkout "$root" "$work/clone"
git -C "$work/clone" fetch -q "$root" "$commit"
git -C "$work/clone" checkout -q --detach "$commit"

lines=$(cd "$work/clone" && find src tests bench -name '*.cpp' -o -name '*.h' | xargs cat | wc -l)
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s)
status=0
(cd "$work/clone" && CCACHE_DISABLE=1 TOLVREN_JOBS="$jobs" CI=true \
  taskset -c "$cores" bash .ci/run </dev/null) >"$work/ci.log" 2>&1 || status=$?
total=$(( $(date +%s) - start ))
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

took() { grep -h "^$1 took [0-9]* s" "$work/ci.log" | tail -n 1 | grep -o '[0-9]\+' || echo "?"; }
build=$(took Build)
steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$work/ci.log" | tail -n 1 | sed 's|.*/||; s|]||')
per_kloc="?"
[ "$build" = "?" ] || per_kloc=$(awk -v s="$build" -v l="$lines" 'BEGIN { printf "%.1f", s * 1000 / l }')

echo "commit   $(git -C "$root" log -1 --format='%h %s' "$commit")"
echo "cores    $cores (jobs $jobs), compiler cache off"
echo "build    $build s ($steps steps, $lines lines, $per_kloc s per thousand lines)"
echo "tests    $(took Tests) s ($(took "The tests and the lane beside them") s with the lane beside them)"
echo "beside   $(took "Beside the tests") s (the play-through, smoke and crash report tests, the scripts naming no world and the core mod checker)"
echo "play     $(took "Play test") s (the scripts starting from the play-through's world)"
echo "fuzz     $(took Fuzzing) s"
echo "total    $total s ($((total / 60)) min $((total % 60)) s)"
echo "load     $load_before before, $load_after after (1, 5, 15 min averages; $(nproc) cores)"
if [ "$status" -ne 0 ]; then
  echo "The CI run failed (exit $status); its last lines:"
  tail -n 40 "$work/ci.log"
fi
[ -z "${TOLVREN_CI_KEEP:-}" ] || echo "kept     $work"
exit "$status"
