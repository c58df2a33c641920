#!/usr/bin/env bash
# Plays the game from start to finish: the test build's program runs the play script under Xvfb with
# no sound device, in a throw-away copy of its folder and with a throw-away user folder. Passes when
# the program ends with status 0 after "play: passed", "logs/errors.log" holds no error line, the run
# left the mod files as they were and every picture shows a picture (not a blank window). Prints the
# seconds each step took and copies the pictures into the build folder's play/.
# Usage: tools/play_test.sh [path/to/tolvren2] [script]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
xvfb_run_name="play test"
source "$root/tools/xvfb_run_lib.sh"
program="${1:-${TOLVREN_TEST_BUILD:-$root/build-test}/bin/tolvren2}"
script="$(realpath "${2:-$root/tests/play/new_game_and_reload.play}")"
min_colours="${TOLVREN_PLAY_MIN_COLOURS:-200}"
# The whole road, as a last guard; each step has its own time-out inside the program.
wait_seconds="${TOLVREN_PLAY_TIMEOUT:-900}"
pictures="$(dirname "$(dirname "$program")")/play"

[ -x "$program" ] || { echo "play test: no program at $program"; exit 1; }
[ -f "$script" ] || { echo "play test: no script at $script"; exit 1; }

xvfb_run_environment
xvfb_run_prepare "$program"
# The editors' scratch mod: what a script saves goes there, and is read back by the loader.
xvfb_run_scratch_mods="play_edits"
cp -r "$root/tests/play/mods/play_edits" "$work/game/data/mods/play_edits"

start=$(date +%s)
status=0
(cd "$work/game" && timeout -k 10 "$wait_seconds" \
  xvfb-run -a -s "-screen 0 1600x900x24" ./tolvren2 --play "$script" >"$work/stdout.log" 2>"$work/stderr.log") \
  || status=$?
echo "play test: the run took $(( $(date +%s) - start )) s"
grep '^play: ' "$work/stdout.log" || true

[ "$status" -eq 0 ] || xvfb_run_fail "the program ended with status $status"
grep -q '^play: passed$' "$work/stdout.log" || xvfb_run_fail "the script did not pass"

rm -rf "$pictures"
mkdir -p "$pictures"
if [ -d "$work/game/play" ]; then
  cp "$work/game/play/"*.png "$pictures/" 2>/dev/null || true
fi
shots=0
for shot in "$pictures"/*.png; do
  [ -f "$shot" ] || continue
  shots=$((shots + 1))
  colours=$(convert "$shot" -format "%k" info:)
  [ "$colours" -ge "$min_colours" ] || xvfb_run_fail "$(basename "$shot") is nearly blank ($colours colours, at least $min_colours expected)"
done
[ "$shots" -gt 0 ] || xvfb_run_fail "no picture was taken"
echo "play test: $shots pictures in $pictures"

if ! python3 "$root/tools/check_core_mod.py" "$work/game/data/mods/play_edits" >"$work/scratch_check" 2>&1; then
  xvfb_run_fail "the scratch mod play_edits does not check out:"
  head -n 20 "$work/scratch_check"
fi

xvfb_run_finish
