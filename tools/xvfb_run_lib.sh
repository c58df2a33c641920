# What every run of the real program under Xvfb shares (tools/smoke_test.sh, tools/play_test.sh): the
# sanitisers' settings, a throw-away copy of the program's folder with a throw-away user folder, and the
# checks the run ends with. Sourced; the caller sets `root` (the source tree) and `xvfb_run_name` (the
# name its lines start with) first.

xvfb_run_failed=0

xvfb_run_fail() {
  echo "$xvfb_run_name: $*"
  xvfb_run_failed=1
}

# LeakSanitizer's walk over dynamic thread-local storage at exit crashes on a stale entry the GL
# drivers' loaded libraries leave behind (glibc 2.36, Mesa): thread-local storage is not scanned here,
# also when the caller brings its own leak options. The sanitiser's allocator keeps the pages it freed:
# giving them back every few seconds made every processor running one of the program's threads (the
# software GL driver's too) flush its page tables, about a tenth of a play script's processor time.
xvfb_run_environment() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}:allocator_release_to_os_interval_ms=-1"
  # Ten frames of each allocation's stack, as the test suites keep (tools/test.sh), not thirty: recording
  # them on every allocation and release was a few hundredths of a play script's processor time.
  [[ "$ASAN_OPTIONS" == *malloc_context_size=* ]] || ASAN_OPTIONS="$ASAN_OPTIONS:malloc_context_size=10"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}:use_tls=0"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export SDL_AUDIODRIVER=dummy
}

# Sets `xvfb_server` to an X server number no other run of ours takes while this shell lives, for
# `xvfb-run -n "$xvfb_server"`. xvfb-run's own pick (-a) raced when the play scripts started side by side:
# now and then a program found no X server it could draw with ("Could not initialize glew!"). The number
# is held by a lock on a file in /tmp, let go when this shell ends; one another X server holds is passed
# over.
xvfb_run_claim_server() {
  local n
  for n in $(seq 120 999); do
    [ -e "/tmp/.X$n-lock" ] && continue
    exec {xvfb_claim_fd}>"/tmp/.tolvren-xvfb-$n.lock"
    if flock -n "$xvfb_claim_fd" && [ ! -e "/tmp/.X$n-lock" ]; then
      xvfb_server="$n"
      return 0
    fi
    exec {xvfb_claim_fd}>&-
  done
  echo "$xvfb_run_name: no free X server number"
  exit 1
}

# Waits, up to 30 s, for the X server that last held `xvfb_server` to be gone: xvfb-run ends without
# waiting for its server, so a start right after another (a play script's restart, the crash report's
# next signal) found the number still taken ("Server is already active").
xvfb_run_await_server() {
  local lock="/tmp/.X$xvfb_server-lock" pid
  for _ in $(seq 1 300); do
    [ -e "$lock" ] || return 0
    pid="$(tr -d ' \n' <"$lock" 2>/dev/null || true)"
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}

# Sets `work` to a new folder, removed on exit, holding game/ (the program with data/, Assets/ and
# version.txt beside it, where it also writes logs/) and home/ (the per-user folder). The copy keeps the
# source tree out of the program's reach.
xvfb_run_prepare() {
  local program="$1"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/game" "$work/home"
  ln "$program" "$work/game/tolvren2" 2>/dev/null || cp "$program" "$work/game/tolvren2"
  cp -r "$root/data" "$work/game/data"
  cp -r "$root/data/Assets" "$work/game/Assets"
  cp "$root/data/version.txt" "$work/game/version.txt"
  export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
  [ -n "${xvfb_server:-}" ] || xvfb_run_claim_server
}

# Writes $work/start_at_menu.sh, which a script run inside the X server sources with `work`,
# `wait_seconds` and, when the program is to run under one, `tracer` set: it starts the program, sets `pid`
# and `start` (nanoseconds) and returns once the main menu is entered; when the program ends first or the
# time runs out it writes "exit <status>" or "timeout" to $work/status and exits. It also defines
# `end_program <signal> <pid>`: sends the signal and waits up to 30 s for the process to end; false, the
# process killed, when it did not.
xvfb_run_menu_starter() {
  cat >"$work/start_at_menu.sh" <<'INNER'
end_program() {
  kill -"$1" "$2"
  for _ in $(seq 1 600); do
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -9 "$2"
  return 1
}
start=$(date +%s%N)
${tracer:-} "$work/game/tolvren2" >"$work/stdout.log" 2>"$work/stderr.log" &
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
INNER
}

# No error line in logs/errors.log and data/ as it was; then the verdict of the whole run, with the
# last lines of the program's standard error when anything failed. Each start of the program keeps the
# errors file of the one before as errors.1.log (a full file moves on the same way): all are read.
xvfb_run_finish() {
  local errors=("$work"/game/logs/errors*.log)
  if [ -f "${errors[0]}" ] && grep -h -E '\[(error|critical)\]' "${errors[@]}" >"$work/error_lines"; then
    xvfb_run_fail "logs/errors.log holds error lines:"
    head -n 20 "$work/error_lines"
  fi
  # What the logs came to (their files have caps, Kelvane::LogFileCaps).
  [ ! -d "$work/game/logs" ] || echo "$xvfb_run_name: logs/ holds $(du -sk "$work/game/logs" | cut -f1) kB"
  # The scratch mods of the play tests are the one place a run may write into.
  local excluded=()
  for scratch in ${xvfb_run_scratch_mods:-}; do excluded+=(-x "$scratch"); done
  if ! diff -r -q "${excluded[@]}" "$root/data" "$work/game/data" >"$work/changed"; then
    xvfb_run_fail "the run changed files of data/:"
    head -n 20 "$work/changed"
  fi
  if [ "$xvfb_run_failed" -ne 0 ]; then
    echo "--- standard error (last lines)"
    tail -n 40 "$work/stderr.log" 2>/dev/null || true
    # What a start that never drew says of its display, and the X server's own lines.
    grep -h -E '^(GLEW|SDL) Error' "$work/stdout.log" 2>/dev/null || true
    if [ -s "$work/xvfb.log" ]; then
      echo "--- the X server (display :$xvfb_server)"
      tail -n 20 "$work/xvfb.log"
    fi
    exit 1
  fi
  echo "$xvfb_run_name: passed"
}
