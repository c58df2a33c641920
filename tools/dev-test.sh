#!/usr/bin/env bash
# Runs one test executable of a developer build with the environment CI gives it.
# Usage: tools/dev-test.sh <folder> <executable> [gtest arguments]   e.g. ... build-alice data_tests --gtest_filter='Json*'
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/${1:?build folder name}"
exe="${2:?test executable}"
shift 2
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
# As the test command: no walk over thread-local storage (see tools/test.sh).
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export TOLVREN_SOURCE_DIR="$root"
cd "$build"
if [ -n "${DISPLAY:-}" ] || [ -z "${TOLVREN_XVFB:-}" ]; then
  exec "bin/$exe" "$@"
fi
xvfb_run_name="dev test"
source "$root/tools/xvfb_run_lib.sh"
xvfb_run_claim_server
exec xvfb-run -n "$xvfb_server" -s "-screen 0 1600x900x24 -noreset" "bin/$exe" "$@"
