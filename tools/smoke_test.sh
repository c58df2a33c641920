#!/usr/bin/env bash
# Starts the real program under Xvfb with no sound device, in a throw-away copy of its folder and with a
# throw-away user folder, waits for the main menu, takes a screenshot and checks that it shows a picture
# (not a blank window), that "logs/errors.log" holds no error lines, that the start left the mod files
# as they were, and that the program ends cleanly when asked to. Prints the time from launch to the menu.
# Builds nothing: it runs the test build's program, or the one given.
# Usage: tools/smoke_test.sh [path/to/tolvren2]   (TOLVREN_SMOKE_SCREEN=1920x1080 for another screen size)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-${TOLVREN_TEST_BUILD:-$root/build-test}/bin/tolvren2}"
wait_seconds="${TOLVREN_SMOKE_TIMEOUT:-180}"
min_colours="${TOLVREN_SMOKE_MIN_COLOURS:-200}"
shot="${TOLVREN_SMOKE_SHOT:-$(dirname "$program")/smoke_main_menu.png}"
# The virtual screen; the window takes the desktop's size, so this is also the window size.
screen="${TOLVREN_SMOKE_SCREEN:-1600x900}"

[ -x "$program" ] || { echo "smoke test: no program at $program"; exit 1; }

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
# LeakSanitizer's walk over dynamic thread-local storage at exit crashes on a stale entry the GL
# drivers' loaded libraries leave behind (glibc 2.36, Mesa): thread-local storage is not scanned here.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}:use_tls=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER=dummy

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The program finds data/, Assets/ and version.txt beside itself and writes logs/ there; the copy keeps
# the source tree out of reach, and the per-user folder lands in the throw-away home.
mkdir -p "$work/game" "$work/home"
ln "$program" "$work/game/tolvren2" 2>/dev/null || cp "$program" "$work/game/tolvren2"
cp -r "$root/data" "$work/game/data"
cp -r "$root/data/Assets" "$work/game/Assets"
cp "$root/data/version.txt" "$work/game/version.txt"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"

# Runs inside the X server: start, wait for the menu, let it draw, take the picture, ask it to quit.
cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -u
work="$1"; wait_seconds="$2"
start=$(date +%s%N)
"$work/game/tolvren2" >"$work/stdout.log" 2>"$work/stderr.log" &
pid=$!
deadline=$(( $(date +%s) + wait_seconds ))
until grep -q "^Main menu entered" "$work/stdout.log" 2>/dev/null; do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; echo "exit $?" >"$work/status"; exit 0
  fi
  if [ "$(date +%s)" -ge "$deadline" ]; then
    kill -9 "$pid"; echo "timeout" >"$work/status"; exit 0
  fi
  sleep 0.05
done
echo $(( ($(date +%s%N) - start) / 1000000 )) >"$work/menu_ms"
# A few frames of the menu, so the picture is not the first one drawn.
sleep 2
xwd -root -silent | convert xwd:- "$work/shot.png"
kill -TERM "$pid"
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  kill -9 "$pid"; echo "hung at exit" >"$work/status"; exit 0
fi
wait "$pid"
echo "exit $?" >"$work/status"
INNER

(cd "$work/game" && xvfb-run -a -s "-screen 0 ${screen}x24" bash "$work/run.sh" "$work" "$wait_seconds")

failed=0
fail() { echo "smoke test: $*"; failed=1; }
status="$(cat "$work/status" 2>/dev/null || echo "no status")"
if [ -f "$work/menu_ms" ]; then
  echo "smoke test: launch to main menu took $(cat "$work/menu_ms") ms"
else
  fail "the main menu never appeared ($status)"
fi
[ "$status" = "exit 0" ] || fail "the program did not end cleanly ($status)"

if [ -f "$work/shot.png" ]; then
  cp "$work/shot.png" "$shot"
  colours=$(convert "$work/shot.png" -format "%k" info:)
  echo "smoke test: screenshot $shot has $colours colours"
  [ "$colours" -ge "$min_colours" ] || fail "the screenshot is nearly blank ($colours colours, at least $min_colours expected)"
fi

errors="$work/game/logs/errors.log"
if [ -f "$errors" ] && grep -E '\[(error|critical)\]' "$errors" >"$work/error_lines"; then
  fail "logs/errors.log holds error lines:"
  head -n 20 "$work/error_lines"
fi
if ! diff -r -q "$root/data" "$work/game/data" >"$work/changed"; then
  fail "the start changed files of data/:"
  head -n 20 "$work/changed"
fi

if [ "$failed" -ne 0 ]; then
  echo "--- standard error (last lines)"
  tail -n 40 "$work/stderr.log" 2>/dev/null || true
  exit 1
fi
echo "smoke test: passed"
