#!/usr/bin/env bash
# Starts the real program under Xvfb with no sound device, in a throw-away copy of its folder and with a
# throw-away user folder, waits for the main menu, takes a screenshot and checks that it shows a picture
# (not a blank window), that "logs/errors.log" holds no error lines, that the start left the mod files
# as they were, and that the program ends cleanly when asked to. Prints the time from launch to the menu.
# Builds nothing: it runs the test build's program, or the one given.
# Usage: tools/smoke_test.sh [path/to/tolvren2]   (TOLVREN_SMOKE_SCREEN=1920x1080 for another screen size)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
xvfb_run_name="smoke test"
source "$root/tools/xvfb_run_lib.sh"
program="${1:-${TOLVREN_TEST_BUILD:-$root/build-test}/bin/tolvren2}"
wait_seconds="${TOLVREN_SMOKE_TIMEOUT:-180}"
min_colours="${TOLVREN_SMOKE_MIN_COLOURS:-200}"
shot="${TOLVREN_SMOKE_SHOT:-$(dirname "$program")/smoke_main_menu.png}"
# The virtual screen; the window takes the desktop's size, so this is also the window size.
screen="${TOLVREN_SMOKE_SCREEN:-1600x900}"

[ -x "$program" ] || { echo "smoke test: no program at $program"; exit 1; }

xvfb_run_environment
xvfb_run_prepare "$program"
xvfb_run_menu_starter

# Runs inside the X server: start, wait for the menu, let it draw, take the picture, ask it to quit.
cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -u
work="$1"; wait_seconds="$2"
source "$work/start_at_menu.sh"
echo $(( ($(date +%s%N) - start) / 1000000 )) >"$work/menu_ms"
# A few frames of the menu, so the picture is not the first one drawn.
sleep 2
xwd -root -silent | convert xwd:- "$work/shot.png"
end_program TERM "$pid" || { echo "hung at exit" >"$work/status"; exit 0; }
wait "$pid"
echo "exit $?" >"$work/status"
INNER

xvfb_run_await_server
(cd "$work/game" && xvfb-run -n "$xvfb_server" -e "$work/xvfb.log" -s "-screen 0 ${screen}x24" bash "$work/run.sh" "$work" "$wait_seconds")

status="$(cat "$work/status" 2>/dev/null || echo "no status")"
if [ -f "$work/menu_ms" ]; then
  echo "smoke test: launch to main menu took $(cat "$work/menu_ms") ms"
else
  xvfb_run_fail "the main menu never appeared ($status)"
fi
[ "$status" = "exit 0" ] || xvfb_run_fail "the program did not end cleanly ($status)"

if [ -f "$work/shot.png" ]; then
  cp "$work/shot.png" "$shot"
  colours=$(convert "$work/shot.png" -format "%k" info:)
  echo "smoke test: screenshot $shot has $colours colours"
  [ "$colours" -ge "$min_colours" ] || xvfb_run_fail "the screenshot is nearly blank ($colours colours, at least $min_colours expected)"
fi

xvfb_run_finish
