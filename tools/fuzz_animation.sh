#!/usr/bin/env bash
# Builds the animation definitions' libFuzzer target in the sanitised test build (tools/fuzz_compile.sh)
# and runs it a fixed number of times from a few well-formed definitions. Exits non-zero when the check
# or the builder crashes, a sanitizer fires, or a definition the check accepted fails to build.
# Usage: tools/fuzz_animation.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/animation}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" animation_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
# A few of the core mod's own definitions: explosions, orbits, chains and sub-animations.
for id in 16 core_2_Firebolt core_2_Arrow_Flight 54 37; do
  [[ -f "$root/data/mods/core_2/animations/$id.json" ]] && cp "$root/data/mods/core_2/animations/$id.json" "$work/seeds/"
done
printf '%s' '{"id":"s","sound":{"id":"a","volume":300},"animation":"t","repeat":3,"random_target":1,"explosion_range":3,"particles":[{"flags":14337,"explosion_range":3,"velocity":20,"life":5,"background":[[1,2,3,4],[5,6,7,8]],"repeat":2,"random_delay":[0,9]}]}' > "$work/seeds/loop"
cd "$work"
fuzz_run "$out/animation_fuzz" animation "$work/seeds" "$runs" -max_len=4096 -artifact_prefix="$out/"
