#!/usr/bin/env bash
# Plays the game: the test build's program runs a play script under Xvfb with no sound device, in a
# throw-away copy of its folder and with a throw-away user folder. Passes when the program ends with
# status 0 after "play: passed", "logs/errors.log" holds no error line, the run left the mod files as
# they were and every picture shows a picture (not a blank window). Prints the seconds each step took
# and copies the pictures into the build folder's play/<script>/.
#
# One world serves a whole test run: a script's "keep world <name>" steps leave copies of its user folder
# (the saved worlds with the settings and tutorial pages read) in the build folder's play-worlds/<name>,
# and a script whose first lines say "# world: <name>" starts with that copy as its user folder. A "restart" step ends the program as a player quits it; the
# run then goes on in a new start of the program, in the same folders.
# Usage: tools/play_test.sh [path/to/tolvren2] [script]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
xvfb_run_name="play test"
source "$root/tools/xvfb_run_lib.sh"
program="${1:-${TOLVREN_TEST_BUILD:-$root/build-test}/bin/tolvren2}"
script="$(realpath "${2:-$root/tests/play/new_game_and_reload.play}")"
min_colours="${TOLVREN_PLAY_MIN_COLOURS:-200}"
# Each start of the program, as a last guard; each step has its own time-out inside the program.
wait_seconds="${TOLVREN_PLAY_TIMEOUT:-900}"
build="$(dirname "$(dirname "$program")")"
# TOLVREN_PLAY_NAME names the run's pictures folder, so runs of one script side by side keep apart.
name="${TOLVREN_PLAY_NAME:-$(basename "$script" .play)}"
pictures="$build/play/$name"
worlds="$build/play-worlds"
xvfb_run_name="play test $name"

[ -x "$program" ] || { echo "play test: no program at $program"; exit 1; }
[ -f "$script" ] || { echo "play test: no script at $script"; exit 1; }

xvfb_run_environment
xvfb_run_prepare "$program"
# TOLVREN_PLAY_LOGS keeps the run's logs/ (crash reports among them) in that folder when the run ends.
if [ -n "${TOLVREN_PLAY_LOGS:-}" ]; then
  trap 'mkdir -p "$TOLVREN_PLAY_LOGS"; cp -r "$work/game/logs/." "$TOLVREN_PLAY_LOGS/" 2>/dev/null || true; rm -rf "$work"' EXIT
fi
# The editors' scratch mod: what a script saves goes there, and is read back by the loader.
xvfb_run_scratch_mods="play_edits"
cp -r "$root/tests/play/mods/play_edits" "$work/game/data/mods/play_edits"
user_folder="$work/home/.local/share/Fenwright/Tolvren2"

wanted="$(sed -n 's/^# world: *\([A-Za-z0-9_-]*\) *$/\1/p' "$script" | head -n 1)"
if [ -n "$wanted" ]; then
  [ -d "$worlds/$wanted" ] || { echo "$xvfb_run_name: no world \"$wanted\" kept; play tests/play/new_game_and_reload.play first"; exit 1; }
  mkdir -p "$user_folder"
  cp -r "$worlds/$wanted/." "$user_folder/"
fi

start=$(date +%s)
status=0
starts=0
display_retried=0
while :; do
  starts=$((starts + 1))
  status=0
  before="$(grep -c '^play: ' "$work/stdout.log" 2>/dev/null || true)"
  xvfb_run_await_server
  (cd "$work/game" && timeout -k 10 "$wait_seconds" \
    xvfb-run -n "$xvfb_server" -e "$work/xvfb.log" -s "-screen 0 1600x900x24" ./tolvren2 --play "$script" >>"$work/stdout.log" 2>>"$work/stderr.log") \
    || status=$?
  # A first start the X server failed before the game read a line of its script is tried once more, and
  # said; its one error line ("Could not initialize glew!") goes with it.
  if [ "$status" -ne 0 ] && [ "$display_retried" -eq 0 ] && [ "$starts" -eq 1 ] &&
    [ "$(grep -c '^play: ' "$work/stdout.log" 2>/dev/null || true)" = "${before:-0}" ] &&
    { grep -q -E '^GLEW Error' "$work/stdout.log" 2>/dev/null || grep -q 'Xvfb failed to start' "$work/stderr.log"; }; then
    echo "$xvfb_run_name: the program found no display it could draw on (display :$xvfb_server); started again"
    grep -h -E '^(GLEW|SDL) Error' "$work/stdout.log" || true
    display_retried=1
    rm -f "$work"/game/logs/errors*.log
    starts=0
    sleep 1
    continue
  fi
  # A restart step left the place to go on from; a run that failed or passed left none.
  [ "$status" -eq 0 ] && [ -f "$work/game/play/resume" ] && [ "$starts" -lt 5 ] || break
done
echo "$xvfb_run_name: the run took $(( $(date +%s) - start )) s in $starts start(s) of the program"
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
  # The marks of a failed picture check are mostly black by design.
  case "$shot" in *-differences.png) continue ;; esac
  shots=$((shots + 1))
  colours=$(convert "$shot" -format "%k" info:)
  [ "$colours" -ge "$min_colours" ] || xvfb_run_fail "$(basename "$shot") is nearly blank ($colours colours, at least $min_colours expected)"
done
[ "$shots" -gt 0 ] || xvfb_run_fail "no picture was taken"
echo "$xvfb_run_name: $shots pictures in $pictures"

if [ "$xvfb_run_failed" -eq 0 ] && [ -d "$work/game/play/worlds" ]; then
  for kept in "$work/game/play/worlds"/*/; do
    [ -d "$kept" ] || continue
    rm -rf "$worlds/$(basename "$kept")"
    mkdir -p "$worlds"
    cp -r "$kept" "$worlds/$(basename "$kept")"
    echo "$xvfb_run_name: kept the world \"$(basename "$kept")\" for the later scripts"
  done
fi

if ! python3 "$root/tools/check_core_mod.py" "$work/game/data/mods/play_edits" >"$work/scratch_check" 2>&1; then
  xvfb_run_fail "the scratch mod play_edits does not check out:"
  head -n 20 "$work/scratch_check"
fi

xvfb_run_finish
