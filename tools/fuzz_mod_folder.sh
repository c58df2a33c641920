#!/usr/bin/env bash
# Builds the libFuzzer target over a whole mod folder in the sanitised test build
# (tools/fuzz_compile.sh): the real mod loader reading a folder of fuzzed files. Runs it a fixed number
# of times from a few small mods. Exits non-zero when the load crashes or hangs, a sanitizer fires,
# something stays staged or a file outside the mod changes. Usage: tools/fuzz_mod_folder.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A run loads a whole mod through every loader, some ten times the work of another target's run: the
# test command's 20,000 become 3,000, about its share of a minute.
runs=$(( ${1:-20000} * 3 / 20 ))
((runs > 0)) || runs=1
out="${TOLVREN_FUZZ_BUILD:-$root/build-fuzz/mod_folder}"
if [[ -z "${CLANGXX:-}" ]] && ! command -v clang++ >/dev/null && ! command -v clang++-14 >/dev/null; then
  apt-get install -y clang
fi

source "$root/tools/fuzz_compile.sh"
fuzz_build "$out" mod_folder_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
# Files are separated by NUL bytes; each is its name, a line feed, then its bytes.
printf 'entities/wolf.json\n{"id": "fuzzed_Wolf", "name": "Wolf", "description": "A wolf.", "components": ["name"], "corpse": [{"id": 12}]}\0entities/old.json\n{"id": 12, "name": "Old", "description": "", "components": ["name"]}' \
  > "$work/seeds/entities"
printf 'animations/a.json\n{"id": "a", "name": "A", "sound": {"id": "s", "volume": 10}, "animation": "b"}\0animations/b.json\n{"id": "b", "name": "B", "sound": {"id": "s", "volume": 10}, "animation": "a"}' \
  > "$work/seeds/animations"
printf 'mod.json\n{"name": "fuzzed", "mods_required": ["fuzzed", "other"], "overwrite": true}\0messages.json\n{"main": [{"format": "{} {:>9}", "color": [1, 2, 3, 4]}]}' \
  > "$work/seeds/messages"
printf 'milestones/group/one.json\n{"name": "One", "steps": [[[1]]]}\0skills.json\n[{"name": "Skill", "id": 1}]\0passives.json\n[]' \
  > "$work/seeds/skills"
for file in character.json locations.json worldgen.json weather.json dialogues.json conversations.json; do
  [[ -f "$root/data/mods/core_2/$file" ]] && [[ $(stat -c %s "$root/data/mods/core_2/$file") -lt 4096 ]] &&
    { printf '%s\n' "$file"; cat "$root/data/mods/core_2/$file"; } > "$work/seeds/$file"
done
cd "$work"
fuzz_run "$out/mod_folder_fuzz" mod_folder "$work/seeds" "$runs" -max_len=8192 -artifact_prefix="$out/"
