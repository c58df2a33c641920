"""Copies the two fonts the core mod ships from Debian's font packages, with their licences."""
import os
import shutil

FONTS = [
    # file in the mod, source, licence source, licence file in the mod, what it is
    # The main font: narrow, so the menu's labels fit the buttons the layout gives them at every window size.
    ("romulus.ttf", "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf",
     "/usr/share/doc/fonts-liberation/copyright", "LICENSE-Liberation.txt",
     "Liberation Sans Narrow (Debian package fonts-liberation), under the file name the game looks for"),
    ("lato.ttf", "/usr/share/fonts/truetype/lato/Lato-Regular.ttf", "/usr/share/doc/fonts-lato/copyright",
     "LICENSE-Lato.txt", "Lato Regular (Debian package fonts-lato)"),
]

FONT_DIR = os.path.join("data", "mods", "core_2", "assets", "fonts")


def make_all(root):
    target = os.path.join(root, FONT_DIR)
    os.makedirs(target, exist_ok=True)
    lines = ["Fonts of the core mod. Both are free fonts from Debian packages, unmodified; their licences",
             "(which allow shipping them with the game) are the LICENSE files beside them.", ""]
    for name, source, licence, licence_name, what in FONTS:
        shutil.copyfile(source, os.path.join(target, name))
        shutil.copyfile(licence, os.path.join(target, licence_name))
        lines.append(f"{name}: {what}; licence: {licence_name}")
    with open(os.path.join(target, "README.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
