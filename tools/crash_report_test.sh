#!/usr/bin/env bash
# Starts the real program under Xvfb (a throw-away copy of its folder, as the smoke test does), sends it
# a fatal signal at the main menu and checks that it ended by it and left its crash report beside it:
# the signal, the version, the thread, a backtrace naming the program's own functions and the last lines
# of the game's log. The first run goes under a tracer (strace, when installed): a process some tool
# traces must report its crash too. Builds nothing.
# Usage: tools/crash_report_test.sh [path/to/tolvren2] [signal...]   (default SEGV; "all" for
# SEGV ABRT BUS FPE ILL), e.g. tools/crash_report_test.sh build-rel/bin/tolvren2 all for the player's build.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
xvfb_run_name="crash report test"
source "$root/tools/xvfb_run_lib.sh"
program="${1:-${TOLVREN_TEST_BUILD:-$root/build-test}/bin/tolvren2}"
shift || true
signals=("$@")
[ ${#signals[@]} -eq 0 ] && signals=(SEGV)
[ "${signals[0]}" = "all" ] && signals=(SEGV ABRT BUS FPE ILL)
wait_seconds="${TOLVREN_SMOKE_TIMEOUT:-180}"

[ -x "$program" ] || { echo "$xvfb_run_name: no program at $program"; exit 1; }
xvfb_run_environment
# The sanitiser's own report of the signal follows ours; its exit code is not the signal's.
export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"

failed=0
first=1
for signal in "${signals[@]}"; do
  xvfb_run_failed=0
  xvfb_run_prepare "$program"
  tracer=""
  if [ "$first" -eq 1 ] && command -v strace >/dev/null 2>&1; then
    tracer="strace -o /dev/null -e trace=none"
  fi
  first=0
  xvfb_run_menu_starter
  cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -u
work="$1"; wait_seconds="$2"; signal="$3"; tracer="$4"
source "$work/start_at_menu.sh"
sleep 1
# The game itself, the tracer's child when there is one.
game="$(pgrep -n -f "^$work/game/tolvren2")"
end_program "$signal" "$game" || { echo "did not end" >"$work/status"; exit 0; }
wait "$pid"
echo "killed: $?" >"$work/status"
INNER
  xvfb_run_await_server
  (cd "$work/game" && xvfb-run -n "$xvfb_server" -e "$work/xvfb.log" -s "-screen 0 1280x720x24" bash "$work/run.sh" "$work" "$wait_seconds" "$signal" "$tracer")
  status="$(cat "$work/status" 2>/dev/null || echo "no status")"
  shown="SIG$signal${tracer:+ under a tracer}"
  case "$status" in
    "killed: 0"|"exit "*|timeout|"did not end"|"no status") xvfb_run_fail "$shown: $status" ;;
  esac
  reports=("$work"/game/logs/crash_*.txt)
  report="${reports[0]}"
  if [ ! -f "$report" ]; then
    xvfb_run_fail "$shown: no crash report in logs/ ($(ls "$work/game/logs" 2>/dev/null | tr '\n' ' '))"
  else
    last="$(tail -n 1 "$work/game/logs/errors.log" | tr -d '\r')"
    # The signal reaches whichever thread the system picks; the handler's own frame is named on every one.
    for line in "Signal: SIG$signal " "Version: 2." "Thread: " "Backtrace:" "onFatalSignal" \
                "Last lines of $work/game/logs/errors.log:" "$last"; do
      grep -qF -- "$line" "$report" || xvfb_run_fail "$shown: the report lacks \"$line\""
    done
  fi
  if [ "$xvfb_run_failed" -ne 0 ]; then
    failed=1
    echo "--- report"; head -n 40 "$report" 2>/dev/null
    echo "--- standard error (last lines)"; tail -n 20 "$work/stderr.log" 2>/dev/null
  else
    echo "$xvfb_run_name: SIG$signal${tracer:+ under a tracer}: reported"
  fi
  rm -rf "$work"
  trap - EXIT
done
[ "$failed" -eq 0 ] && echo "$xvfb_run_name: passed"
exit "$failed"
