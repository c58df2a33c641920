#!/usr/bin/env python3
"""Checks that all the source files of each target can share one translation unit.

A unity build compiles neighbouring files of a target together, and which files are neighbours changes
whenever a file is added. Two files that each define the same file-local name (in an anonymous namespace
or as static) build today and break the day they land in one batch. This check puts every file of a target
into one unit and has the compiler read it without generating code, so such a pair is found at once.

Usage: tools/unity_check.py <build folder> [jobs] [target...]
  The build folder is a configured unity build (it reads compile_commands.json); no target: all.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

UNITY = re.compile(r"(.*/CMakeFiles/([^/]+)\.dir)/Unity/unity_\d+_cxx\.cxx$")
INCLUDE = re.compile(r'^#include "(.+)"$', re.M)


def targets(build):
    """Maps each target's folder to (its first unity command, the sources of all its batches)."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    found = {}
    for entry in commands:
        match = UNITY.match(entry["file"])
        if not match:
            continue
        with open(entry["file"]) as unit:
            sources = INCLUDE.findall(unit.read())
        command, all_sources = found.setdefault(match.group(1), (entry, []))
        all_sources.extend(sources)
    return found


def syntax_command(entry, unit):
    """The batch's own command, reading the whole-target unit and writing nothing."""
    args = shlex.split(entry["command"])
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-MT", "-MF"):
            skip = True
            continue
        if arg in ("-MD", "-MMD") or arg.endswith(".cxx"):
            continue
        kept.append(arg)
    if os.path.basename(kept[0]) == "ccache":
        kept = kept[1:]
    return kept + ["-fsyntax-only", unit]


def check(build, folder, entry, sources):
    unit = os.path.join(folder, "Unity", "whole_target_check.cxx")
    with open(unit, "w") as f:
        f.write("".join(f'#include "{source}"\n' for source in sorted(sources)))
    result = subprocess.run(syntax_command(entry, unit), cwd=entry["directory"],
                            capture_output=True, text=True)
    return os.path.basename(folder)[: -len(".dir")], result


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    wanted = set(sys.argv[3:])
    found = {folder: found for folder, found in targets(build).items()
             if not wanted or os.path.basename(folder)[: -len(".dir")] in wanted}
    if not found:
        sys.exit(f"unity check: no unity batches in {build}/compile_commands.json")
    failed = False
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        runs = [pool.submit(check, build, folder, entry, sources)
                for folder, (entry, sources) in sorted(found.items(), key=lambda t: -len(t[1][1]))]
        for run in runs:
            name, result = run.result()
            if result.returncode != 0 or "warning:" in result.stderr:
                failed = True
                print(f"unity check: the files of {name} do not build as one unit:")
                print(result.stderr[:8000])
    if failed:
        print("Give each file-local name a name of its own (docs/architecture.md, 'Unity builds').")
        sys.exit(1)
    print(f"unity check: the files of each of {len(found)} targets build as one unit")


if __name__ == "__main__":
    main()
