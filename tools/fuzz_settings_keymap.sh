#!/usr/bin/env bash
# Builds the libFuzzer target over the user's settings file and key map in the sanitised test build
# (tools/fuzz_compile.sh) and runs it a fixed number of times from the game's own defaults and a few
# hostile files. Exits non-zero when a reader crashes or hangs, a sanitizer fires, a value the game uses
# leaves its range, or what the game writes back does not read again as it was.
# Usage: tools/fuzz_settings_keymap.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20000}"
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/settings_keymap}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" settings_keymap_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
# The first byte picks the file: "s" (even) the settings, "k" (odd) the key map.
printf 's{"sound": {"master": 150}, "viewport": {"scaling": 1e-30}, "fonts": {"main_font_size_ui": 512}, "mods": ["core_2"]}' \
  > "$work/seeds/settings_range"
printf 's{"gameplay": {"animations": {"on_death": 54}}, "viewport": {"resolution": {"w": 3000, "h": 2000}}}' \
  > "$work/seeds/settings_viewport"
printf 's{"unknown": [[[[[[[[[[[[]]]]]]]]]]]], "mods": "core_2"}' > "$work/seeds/settings_nested"
printf 'k[{"gameplay_key": 3, "kvn_key": 119, "string_key": "w", "description": "Up", "shift": false}]' \
  > "$work/seeds/keymap"
printf 'k[{"gameplay_key": 3, "kvn_key": 4294967296}, 7, {"gameplay_key": 1, "kvn_key": 97, "string_key": "a", "description": "", "shift": true}]' \
  > "$work/seeds/keymap_bad"
cd "$work"
fuzz_run "$out/settings_keymap_fuzz" settings_keymap "$work/seeds" "$runs" -max_len=4096 -artifact_prefix="$out/"
