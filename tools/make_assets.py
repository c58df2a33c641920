#!/usr/bin/env python3
"""Makes every asset of the core mod: pictures, sounds, music, fonts, data/mods/core_2/assets.json and
docs/art.md. Everything is drawn or synthesised here; nothing is taken from another game.

Run from the repository root:  /usr/bin/python3 tools/make_assets.py [docs|pictures|sounds|fonts|manifest]...
(no argument makes everything). Needs PIL and numpy, sox and oggenc, and the Debian font packages
fonts-lato, fonts-liberation and fonts-dejavu-core. The output is committed; the build never runs this.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # keep the tools folder free of caches
sys.path.insert(0, os.path.join(ROOT, "tools"))

from art import docs  # noqa: E402

STEPS = ["docs", "pictures", "sounds", "fonts", "manifest"]


def main(args):
    steps = args or STEPS
    for step in steps:
        if step not in STEPS:
            sys.exit(f"unknown step {step}; choose from {' '.join(STEPS)}")
    if "docs" in steps:
        docs.write(os.path.join(ROOT, "docs", "art.md"))
    if "pictures" in steps:
        from art import pictures
        pictures.make_all(ROOT)
    if "sounds" in steps:
        from art import audio
        audio.make_all(ROOT)
    if "fonts" in steps:
        from art import fonts
        fonts.make_all(ROOT)
    if "manifest" in steps:
        from art import manifest
        manifest.write(ROOT)


if __name__ == "__main__":
    main(sys.argv[1:])
