"""Generators of the core mod's pictures, sounds, music and fonts (run through tools/make_assets.py)."""
