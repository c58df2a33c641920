#!/usr/bin/env bash
# A long soak of the wanderers: every founding culture's wander script × the given seeds, each wanderer the
# given number of actions, side by side on the machine's cores, in the sanitised test build. Prints per
# culture the actions taken, the failures with their seeds and actions, and the crash reports left.
# Usage: tools/wander_long.sh [actions] [seeds] [build]
#   actions  actions per wanderer (default 5000)
#   seeds    comma-separated seeds (default 9101,9102,9103)
#   build    the sanitised build folder (default build-test); its bin/tolvren2 must be built
# TOLVREN_SOAK_LANES sets how many wanderers run at once (default: the cores, at most one per 1.5 GB free).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
actions="${1:-5000}"
seeds="${2:-9101,9102,9103}"
build="$(realpath "${3:-${TOLVREN_TEST_BUILD:-$root/build-test}}")"
program="$build/bin/tolvren2"
[ -x "$program" ] || { echo "wander soak: no program at $program; build it with tools/dev-build.sh $build tolvren2"; exit 1; }

memory_lanes=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 1500000 ))
lanes="${TOLVREN_SOAK_LANES:-$(nproc)}"
[ "$lanes" -le "$memory_lanes" ] || lanes="$memory_lanes"
[ "$lanes" -ge 1 ] || lanes=1

out="$build/wander-soak"
rm -rf "$out"
mkdir -p "$out"

# The wanderers start from the play-through's world, made once.
if [ ! -d "$build/play-worlds/new" ]; then
  echo "wander soak: making the play-through's world first"
  bash "$root/tools/play_test.sh" "$program" >"$out/new_game_and_reload.log" 2>&1 \
    || { echo "wander soak: the play-through failed, see $out/new_game_and_reload.log"; exit 1; }
fi

runs=()
for script in "$root"/tests/play/wander_*.play; do
  for seed in ${seeds//,/ }; do
    runs+=("$(basename "$script" .play) $seed")
  done
done
echo "wander soak: ${#runs[@]} wanderers of $actions actions, $lanes at a time, in $out"

start=$(date +%s)
printf '%s\n' "${runs[@]}" | xargs -P "$lanes" -L 1 bash -c '
  culture="$0"; seed="$1"; run="$culture-$seed"
  TOLVREN_WANDER="'"$actions"' $seed" TOLVREN_PLAY_NAME="soak-$run" TOLVREN_PLAY_LOGS="'"$out"'/$run-logs" \
    TOLVREN_PLAY_TIMEOUT=36000 bash "'"$root"'/tools/play_test.sh" "'"$program"'" "'"$root"'/tests/play/$culture.play" \
    >"'"$out"'/$run.log" 2>&1 && echo "passed" >"'"$out"'/$run.verdict" || echo "failed" >"'"$out"'/$run.verdict"
  echo "wander soak: $run $(cat "'"$out"'/$run.verdict") after $(( $(date +%s) - '"$start"' )) s"
' || true

echo "wander soak: took $(( $(date +%s) - start )) s"
failures=0
crashes=0
for script in "$root"/tests/play/wander_*.play; do
  culture="$(basename "$script" .play)"
  taken=0
  lines=()
  for seed in ${seeds//,/ }; do
    run="$culture-$seed"
    if [ "$(cat "$out/$run.verdict" 2>/dev/null)" = "passed" ]; then
      taken=$((taken + actions))
    else
      failures=$((failures + 1))
      # "failed at action N of M (...)": actions before N were taken and judged.
      at="$(grep -o 'failed at action [0-9]*' "$out/$run.log" | head -n 1 | grep -o '[0-9]*$' || true)"
      [ -z "$at" ] || taken=$((taken + at - 1))
      lines+=("  seed $seed: $(grep -m 1 -E 'play: failed|the program ended|did not pass' "$out/$run.log" || echo 'failed, see the log')")
    fi
    for report in "$out/$run-logs"/crash_*.txt; do
      [ -f "$report" ] || continue
      crashes=$((crashes + 1))
      lines+=("  seed $seed: crash report $report: $(head -n 1 "$report")")
    done
  done
  echo "$culture: $taken actions taken"
  for line in "${lines[@]+"${lines[@]}"}"; do echo "$line"; done
done
echo "wander soak: $failures failed wanderers, $crashes crash reports; logs in $out"
[ "$failures" -eq 0 ] && [ "$crashes" -eq 0 ]
