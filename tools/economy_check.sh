#!/usr/bin/env bash
# The economy check: a generated world (a Medium one unless TOLVREN_ECONOMY="<seed> <world power>
# <year>" names another; the seed may hold spaces) run to the year play starts in; prints, per people,
# the settlements with families selling, with a market and with a building to build, and per
# settlement its largest family store and its market's most food over the last twenty years; fails on a
# settlement lacking one of the three, or whose stores grew without bound. ctest runs it as the entry
# economy_check.
# Usage: tools/economy_check.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
bash "$root/tools/dev-build.sh" "$build" economy_check
cd "$root/$build"
TOLVREN_SOURCE_DIR="$root" XDG_DATA_HOME="$root/$build/test_user" "$root/$build/bin/economy_check"
