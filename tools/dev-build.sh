#!/usr/bin/env bash
# Developer build: the sanitised test configuration in a build folder of one's own, so several people
# can build the same tree at once. Builds only the named targets (all when none is named).
# Usage: tools/dev-build.sh <folder> [target...]    e.g. tools/dev-build.sh build-alice data_tests
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/${1:?build folder name}"
shift
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
if [ ! -f "$build/build.ninja" ]; then
  # The compiler of the test command (tools/test.sh), when it is installed, and its warnings as errors, as
  # CI builds: a warning the developer build only printed failed CI's build.
  source "$root/tools/clang_lib.sh"
  cxx="$(clang_cxx 2>/dev/null || true)"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug ${cxx:+-DCMAKE_CXX_COMPILER="$cxx"} \
    -DTOLVREN_TESTS=ON -DTOLVREN_BENCH=OFF -DTOLVREN_SANITIZE=ON -DTOLVREN_WERROR=ON >/dev/null
fi
source "$root/tools/jobs_lib.sh"
build_jobs
build_or_advise "bash tools/dev-build.sh ${build#"$root/"} $*" "$build" -j "$jobs" ${1:+--target "$@"}
