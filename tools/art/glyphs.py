"""The glyph sheet: a code page of white characters and a block of white map pictures.

Everything is white or light grey on transparent, because the map multiplies each glyph by its
definition's colour; greys become darker shades of that colour.
"""
import math

from PIL import Image, ImageDraw

from . import catalog
from .docs import code_page
from .paint import CLEAR, MONO_BOLD, SANS_BOLD, SS, Canvas, Sheet, font

W = (255, 255, 255)
G = (205, 205, 205)
D = (150, 150, 150)
CELL = 32

# Box drawing characters: weight of the line towards up, down, left and right (1 single, 2 double).
BOX = {
    "│": (1, 1, 0, 0), "┤": (1, 1, 1, 0), "╡": (1, 1, 2, 0), "╢": (2, 2, 1, 0), "╖": (0, 2, 1, 0),
    "╕": (0, 1, 2, 0), "╣": (2, 2, 2, 0), "║": (2, 2, 0, 0), "╗": (0, 2, 2, 0), "╝": (2, 0, 2, 0),
    "╜": (2, 0, 1, 0), "╛": (1, 0, 2, 0), "┐": (0, 1, 1, 0), "└": (1, 0, 0, 1), "┴": (1, 0, 1, 1),
    "┬": (0, 1, 1, 1), "├": (1, 1, 0, 1), "─": (0, 0, 1, 1), "┼": (1, 1, 1, 1), "╞": (1, 1, 0, 2),
    "╟": (2, 2, 0, 1), "╚": (2, 0, 0, 2), "╔": (0, 2, 0, 2), "╩": (2, 0, 2, 2), "╦": (0, 2, 2, 2),
    "╠": (2, 2, 0, 2), "═": (0, 0, 2, 2), "╬": (2, 2, 2, 2), "╧": (1, 0, 2, 2), "╨": (2, 0, 1, 1),
    "╤": (0, 1, 2, 2), "╥": (0, 2, 1, 1), "╙": (2, 0, 0, 1), "╘": (1, 0, 0, 2), "╒": (0, 1, 0, 2),
    "╓": (0, 2, 0, 1), "╫": (2, 2, 1, 1), "╪": (1, 1, 2, 2), "┘": (1, 0, 1, 0), "┌": (0, 1, 0, 1),
}

# Blocks fill the cell edge to edge so that walls drawn with them join.
BLOCKS = {
    "█": [(0, 0, 32, 32)], "▄": [(0, 16, 32, 32)], "▀": [(0, 0, 32, 16)], "▌": [(0, 0, 16, 32)],
    "▐": [(16, 0, 32, 32)], "■": [(8, 8, 24, 24)],
}


def _box(char):
    img = Image.new("RGBA", (CELL, CELL), CLEAR)
    d = ImageDraw.Draw(img)
    up, down, left, right = BOX[char]
    c = CELL // 2

    def bars(weight):
        return [(-1, 3)] if weight == 1 else [(-6, 3), (3, 3)]

    for weight, vertical, start, end in ((up, True, 0, c), (down, True, c, CELL), (left, False, 0, c),
                                         (right, False, c, CELL)):
        if not weight:
            continue
        for offset, width in bars(weight):
            if vertical:
                d.rectangle([c + offset, start, c + offset + width - 1, end - 1], fill=W)
            else:
                d.rectangle([start, c + offset, end - 1, c + offset + width - 1], fill=W)
    return img


def _shade(char):
    img = Image.new("RGBA", (CELL, CELL), CLEAR)
    px = img.load()
    for y in range(CELL):
        for x in range(CELL):
            cx, cy = x // 2, y // 2
            on = (cx + cy) % 2 == 0 if char == "▒" else not (cx % 2 and cy % 2)
            if on:
                px[x, y] = W + (255,)
    return img


def _character(char):
    """A character at one common size and baseline, so letters read as one font."""
    size = 27
    path = MONO_BOLD
    f = font(path, size * SS)
    probe = f.getbbox(char)
    if probe[2] - probe[0] <= 0 and char.strip():
        path = SANS_BOLD
        f = font(path, size * SS)
    big = Image.new("L", (CELL * SS, CELL * SS), 0)
    d = ImageDraw.Draw(big)
    left, top, right, bottom = f.getbbox(char)
    width = right - left
    ascent, descent = f.getmetrics()
    # centre horizontally on the ink; baseline so that capitals sit in the middle of the cell
    x = (CELL * SS - width) / 2 - left
    y = (CELL * SS - (ascent + descent)) / 2 + SS
    ink = f.getbbox(char)
    if ink[3] + y > CELL * SS or ink[1] + y < 0:  # tall symbols: centre their ink instead
        y = (CELL * SS - (ink[3] - ink[1])) / 2 - ink[1]
    d.text((x, y), char, font=f, fill=255)
    mask = big.resize((CELL, CELL), Image.LANCZOS)
    img = Image.new("RGBA", (CELL, CELL), W + (255,))
    img.putalpha(mask)
    return img


def _player():
    c = Canvas(CELL, CELL)
    c.circle(16, 7.5, 4.6, W)
    c.poly([(10, 13), (22, 13), (24, 22), (21, 22), (20, 17), (20, 30), (17, 30), (16, 23), (15, 30),
            (12, 30), (12, 17), (11, 22), (8, 22)], W)
    c.poly([(12, 17), (20, 17), (20, 19), (12, 19)], G)
    return c.finish()


def code_page_tile(code, char):
    if code == catalog.GLYPH_PLAYER:
        return _player()
    if char in BOX:
        return _box(char)
    if char in BLOCKS:
        img = Image.new("RGBA", (CELL, CELL), CLEAR)
        for box in BLOCKS[char]:
            ImageDraw.Draw(img).rectangle([box[0], box[1], box[2] - 1, box[3] - 1], fill=W)
        return img
    if char in "░▒▓":
        return _shade(char)
    if not char.strip() or char == "\u00a0":
        return Image.new("RGBA", (CELL, CELL), CLEAR)
    return _character(char)


# --- map pictures -------------------------------------------------------------------------------

def _tree_crown(c, cx, cy, r):
    for dx, dy, rr in ((-0.45, 0.2, 0.62), (0.45, 0.2, 0.62), (0, -0.3, 0.7), (0, 0.35, 0.6)):
        c.circle(cx + dx * r, cy + dy * r, rr * r, W)
    c.circle(cx + 0.35 * r, cy + 0.35 * r, 0.35 * r, G)


def _pine(c, cx, base, h, w):
    for i in range(3):
        top = base - h + i * h * 0.25
        c.poly([(cx, top), (cx + w * (0.55 + 0.2 * i), top + h * 0.42), (cx - w * (0.55 + 0.2 * i), top + h * 0.42)],
               W if i < 2 else G)
    c.rect(cx - 1.5, base - h * 0.18, cx + 1.5, base, D)


def _wall(c, rows, offset, gap=1.2):
    c.rect(0, 0, 32, 32, W)
    h = 32 / rows
    for r in range(rows):
        y = r * h
        c.rect(0, y + h - gap, 32, y + h, D)
        shift = offset if r % 2 else 0
        for x in range(int(shift), 33, 16):
            c.rect(x - gap / 2, y, x + gap / 2, y + h, D)


def picture(kind):
    c = Canvas(CELL, CELL)
    k = kind
    if k == "grass":
        for x, h in ((9, 10), (14, 14), (19, 11), (23, 8)):
            c.line([(x, 26), (x + 2, 26 - h)], W, 1.6)
    elif k == "tallgrass":
        for x in range(6, 28, 4):
            c.line([(x, 30), (x + 3, 8 + (x * 7) % 9)], W if x % 8 else G, 1.6)
    elif k == "flowers":
        for x, y in ((9, 14), (22, 11), (16, 21)):
            c.line([(x, y), (x, y + 9)], G, 1.2)
            for a in range(0, 360, 72):
                c.circle(x + 3 * math.cos(math.radians(a)), y + 3 * math.sin(math.radians(a)), 1.9, W)
    elif k == "bush":
        for x, y, r in ((10, 20, 7), (22, 20, 7), (16, 14, 8)):
            c.circle(x, y, r, W)
        c.circle(20, 22, 4, G)
    elif k == "tree":
        c.rect(14, 18, 18, 30, D)
        _tree_crown(c, 16, 12, 10)
    elif k == "pine":
        _pine(c, 16, 30, 28, 12)
    elif k == "palm":
        c.line([(14, 30), (16, 18), (17, 10)], D, 2.6)
        for a in (200, 240, 290, 330, 10):
            x, y = 17 + 12 * math.cos(math.radians(a)), 10 + 9 * math.sin(math.radians(a))
            c.line([(17, 10), ((17 + x) / 2, min(y, 10) - 3), (x, y)], W, 2.2)
    elif k == "deadtree":
        c.line([(16, 30), (16, 12), (10, 4)], G, 2.6)
        c.line([(16, 16), (24, 7)], G, 2)
        c.line([(16, 22), (8, 15)], G, 1.6)
    elif k == "cactus":
        c.rect(13, 6, 19, 30, W, 3)
        c.line([(13, 18), (8, 18), (8, 11)], W, 3.4)
        c.line([(19, 14), (24, 14), (24, 8)], W, 3.4)
        c.line([(16, 8), (16, 29)], G, 0.8)
    elif k == "reeds":
        for x in (9, 14, 19, 24):
            c.line([(x, 30), (x + 1, 6 + x % 5)], G, 1.3)
            c.ellipse(x + 1, 10 + x % 5, 1.6, 3.4, W)
    elif k == "mushroom":
        c.rect(13, 16, 19, 28, G, 2)
        c.poly([(5, 17), (8, 9), (16, 5), (24, 9), (27, 17)], W)
    elif k == "rock":
        c.poly([(8, 26), (10, 18), (17, 14), (24, 18), (25, 26)], W)
        c.poly([(17, 14), (24, 18), (25, 26), (18, 22)], G)
    elif k in ("boulder", "orevein"):
        c.poly([(3, 28), (6, 13), (14, 5), (24, 7), (29, 16), (28, 28)], W)
        c.poly([(24, 7), (29, 16), (28, 28), (20, 20)], G)
        if k == "orevein":
            for x, y in ((11, 16), (17, 12), (13, 22), (21, 22)):
                c.poly([(x, y - 2.4), (x + 2.4, y), (x, y + 2.4), (x - 2.4, y)], D)
    elif k == "crystal":
        for x, h in ((11, 16), (20, 13), (16, 22)):
            c.poly([(x - 3, 29), (x - 3, 29 - h + 3), (x, 29 - h), (x + 3, 29 - h + 3), (x + 3, 29)], W)
            c.poly([(x, 29 - h), (x + 3, 29 - h + 3), (x + 3, 29), (x, 29)], G)
    elif k == "hill":
        c.poly([(1, 28), (6, 17), (16, 11), (26, 17), (31, 28)], W)
        c.poly([(16, 11), (26, 17), (31, 28), (20, 28)], G)
    elif k == "mountain":
        c.poly([(1, 30), (16, 3), (31, 30)], W)
        c.poly([(16, 3), (31, 30), (19, 30)], G)
        c.poly([(11, 12), (16, 3), (21, 12), (18, 10), (16, 13), (14, 10)], D)
    elif k == "ripple":
        for y in (10, 18, 26):
            c.arc(10, y, 5, 200, 340, W, 1.6)
            c.arc(22, y - 4, 5, 200, 340, W, 1.6)
    elif k == "waves":
        c.rect(0, 0, 32, 32, G)
        for y in (8, 18, 28):
            for x in (6, 18, 30):
                c.arc(x, y, 6, 190, 350, W, 2)
    elif k == "ice":
        c.rect(0, 0, 32, 32, W)
        c.line([(4, 10), (12, 14), (20, 8)], G, 1)
        c.line([(12, 14), (14, 26), (26, 22)], G, 1)
    elif k == "snowdrift":
        c.poly([(0, 30), (6, 20), (14, 17), (22, 20), (32, 16), (32, 30)], W)
        for x, y in ((6, 8), (16, 5), (25, 9), (11, 13)):
            c.circle(x, y, 1.3, W)
    elif k == "sand":
        for x, y in ((6, 8), (14, 6), (24, 9), (9, 17), (20, 16), (27, 20), (5, 25), (15, 26), (24, 28)):
            c.circle(x, y, 1.4, W)
    elif k == "mud":
        c.ellipse(16, 18, 13, 8, G)
        c.ellipse(12, 16, 5, 2.5, W)
        c.ellipse(21, 21, 4, 2, W)
    elif k == "lava":
        c.rect(0, 0, 32, 32, G)
        c.line([(0, 10), (10, 12), (16, 6), (32, 9)], W, 2.5)
        c.line([(0, 24), (12, 20), (20, 26), (32, 22)], W, 2.5)
    elif k == "stonefloor":
        for x0 in (0, 16):
            for y0 in (0, 16):
                c.rect(x0 + 1, y0 + 1, x0 + 15, y0 + 15, W)
    elif k == "woodfloor":
        for x0 in range(0, 32, 8):
            c.rect(x0 + 0.6, 0, x0 + 7.4, 32, W)
            c.rect(x0 + 0.6, (x0 * 3) % 20 + 4, x0 + 7.4, (x0 * 3) % 20 + 5, G)
    elif k == "dirt":
        for x, y, r in ((8, 9, 2), (20, 7, 1.4), (14, 18, 2.2), (25, 17, 1.6), (7, 26, 1.6), (21, 27, 2)):
            c.circle(x, y, r, W)
    elif k == "cobbles":
        for row in range(4):
            for col in range(4):
                x = col * 8 + (4 if row % 2 else 0)
                c.ellipse(x + 4, row * 8 + 4, 3.4, 3.2, W)
    elif k == "stonewall":
        _wall(c, 4, 8)
    elif k == "woodwall":
        c.rect(0, 0, 32, 32, W)
        for x in range(0, 33, 8):
            c.rect(x - 0.6, 0, x + 0.6, 32, D)
        for x in (4, 12, 20, 28):
            c.circle(x, 5, 0.8, D)
            c.circle(x, 27, 0.8, D)
    elif k == "brickwall":
        _wall(c, 6, 8, 1)
    elif k == "cavewall":
        c.poly([(0, 0), (32, 0), (32, 32), (0, 32)], W)
        for pts in (((4, 6), (12, 10), (10, 18)), ((20, 4), (26, 12)), ((6, 26), (16, 22), (26, 27)), ((22, 16), (29, 20))):
            c.line(list(pts), G, 1.4)
    elif k == "doorclosed":
        c.rect(6, 2, 26, 32, W, 3)
        for x in (11, 16, 21):
            c.rect(x - 0.4, 4, x + 0.4, 32, D)
        c.circle(22.5, 18, 1.6, D)
    elif k == "dooropen":
        c.rect(5, 2, 27, 32, D)
        c.rect(7, 4, 25, 32, (0, 0, 0, 0))
        c.poly([(7, 4), (12, 7), (12, 32), (7, 32)], W)
    elif k == "window":
        c.rect(5, 5, 27, 27, W, 2)
        c.rect(8, 8, 15, 15, G)
        c.rect(17, 8, 24, 15, G)
        c.rect(8, 17, 15, 24, G)
        c.rect(17, 17, 24, 24, G)
    elif k == "stairsdown":
        for i in range(4):
            c.rect(4 + i * 3, 6 + i * 6, 28 - i * 3, 11 + i * 6, W if i % 2 == 0 else G)
    elif k == "stairsup":
        for i in range(4):
            c.rect(4 + i * 3, 26 - i * 6, 28 - i * 3, 31 - i * 6, W if i % 2 == 0 else G)
    elif k == "ladder":
        c.rect(8, 1, 11, 31, W)
        c.rect(21, 1, 24, 31, W)
        for y in range(4, 32, 6):
            c.rect(11, y, 21, y + 2, G)
    elif k == "fence":
        for x in (5, 16, 27):
            c.poly([(x - 2, 28), (x - 2, 9), (x, 6), (x + 2, 9), (x + 2, 28)], W)
        c.rect(0, 12, 32, 15, G)
        c.rect(0, 21, 32, 24, G)
    elif k == "gate":
        c.rect(2, 8, 6, 30, W)
        c.rect(26, 8, 30, 30, W)
        for x in range(8, 26, 4):
            c.rect(x, 12, x + 2, 30, G)
        c.rect(6, 14, 26, 16, W)
        c.rect(6, 24, 26, 26, W)
    elif k == "bridge":
        c.rect(0, 8, 32, 24, W)
        for x in range(0, 33, 6):
            c.rect(x, 8, x + 1, 24, D)
        c.rect(0, 6, 32, 8, G)
        c.rect(0, 24, 32, 26, G)
    elif k == "well":
        c.rect(6, 16, 26, 30, W, 2)
        c.ellipse(16, 16, 10, 3, G)
        c.rect(7, 4, 9, 16, G)
        c.rect(23, 4, 25, 16, G)
        c.poly([(4, 5), (16, 0), (28, 5)], W)
    elif k == "campfire":
        for a in (30, 150, 90):
            c.line([(16 - 10 * math.cos(math.radians(a)), 28), (16 + 10 * math.cos(math.radians(a)), 24)], D, 2.4)
        c.poly([(16, 4), (22, 14), (21, 22), (11, 22), (10, 14)], W)
        c.poly([(16, 11), (19, 17), (18, 21), (14, 21), (13, 17)], G)
    elif k == "torch":
        c.rect(14.5, 14, 17.5, 30, G)
        c.poly([(16, 2), (20, 9), (19, 14), (13, 14), (12, 9)], W)
    elif k == "lantern":
        c.rect(10, 8, 22, 27, W, 2)
        c.rect(13, 11, 19, 24, G)
        c.arc(16, 8, 4, 180, 360, W, 1.4)
    elif k == "bed":
        c.rect(5, 2, 27, 30, G, 2)
        c.rect(7, 4, 25, 11, W, 2)
        c.rect(6, 13, 26, 29, W, 1)
    elif k == "table":
        c.rect(3, 9, 29, 19, W, 1)
        c.rect(5, 19, 8, 29, G)
        c.rect(24, 19, 27, 29, G)
    elif k == "chair":
        c.rect(9, 3, 12, 29, W)
        c.rect(9, 15, 24, 19, W)
        c.rect(21, 19, 24, 29, G)
    elif k in ("chest", "chestopen"):
        c.rect(4, 14, 28, 29, W, 1)
        if k == "chest":
            c.rect(4, 7, 28, 15, G, 3)
        else:
            c.poly([(4, 14), (8, 3), (32, 3), (28, 14)], G)
            c.rect(6, 14, 26, 16, D)
        c.rect(14, 12, 18, 19, D)
    elif k == "barrel":
        c.ellipse(16, 16, 10, 13, W)
        for y in (8, 24):
            c.rect(6, y - 1, 26, y + 1, G)
        c.ellipse(16, 4.5, 7.5, 2.2, G)
    elif k == "crate":
        c.rect(4, 4, 28, 28, W)
        c.rect(6, 6, 26, 26, G)
        c.line([(6, 6), (26, 26)], W, 2.4)
        c.line([(26, 6), (6, 26)], W, 2.4)
    elif k == "shelf":
        c.rect(4, 2, 28, 30, G)
        for y in (9, 17, 25):
            c.rect(5, y, 27, y + 2, W)
        for x in (8, 12, 19, 23):
            c.rect(x, 4, x + 2.5, 9, W)
    elif k == "anvil":
        c.poly([(3, 9), (26, 9), (29, 12), (24, 16), (20, 16), (22, 24), (10, 24), (12, 16), (6, 14)], W)
        c.rect(7, 24, 25, 28, G)
    elif k == "forge":
        c.rect(4, 10, 28, 30, W, 2)
        c.rect(9, 16, 23, 26, D, 2)
        c.poly([(16, 17), (20, 25), (12, 25)], G)
        c.rect(12, 2, 20, 10, G)
    elif k == "workbench":
        c.rect(2, 10, 30, 16, W)
        c.rect(4, 16, 7, 29, G)
        c.rect(25, 16, 28, 29, G)
        c.line([(9, 9), (15, 4)], G, 1.6)
        c.rect(18, 6, 24, 10, G)
    elif k == "loom":
        c.rect(5, 3, 8, 30, W)
        c.rect(24, 3, 27, 30, W)
        c.rect(5, 5, 27, 8, W)
        c.rect(5, 24, 27, 27, W)
        for x in range(10, 24, 3):
            c.line([(x, 8), (x, 24)], G, 0.8)
    elif k == "altar":
        c.rect(4, 14, 28, 29, W, 1)
        c.rect(2, 11, 30, 15, G)
        c.rect(14.5, 2, 17.5, 11, W)
        c.rect(11, 4.5, 21, 7.5, W)
    elif k == "statue":
        c.rect(8, 25, 24, 30, G)
        c.circle(16, 7, 4, W)
        c.poly([(11, 12), (21, 12), (20, 25), (12, 25)], W)
    elif k == "grave":
        c.poly([(9, 28), (9, 10), (12, 5), (20, 5), (23, 10), (23, 28)], W)
        c.rect(5, 27, 27, 30, G)
        c.rect(15, 9, 17, 19, G)
        c.rect(12, 12, 20, 14, G)
    elif k == "signpost":
        c.rect(14.5, 8, 17.5, 30, G)
        c.poly([(5, 6), (24, 6), (28, 10), (24, 14), (5, 14)], W)
    elif k == "tent":
        c.poly([(2, 28), (16, 4), (30, 28)], W)
        c.poly([(16, 4), (30, 28), (20, 28)], G)
        c.poly([(12, 28), (16, 17), (20, 28)], D)
    elif k == "cauldron":
        c.poly([(4, 12), (28, 12), (25, 24), (19, 28), (13, 28), (7, 24)], W)
        c.ellipse(16, 12, 12, 3, G)
        for x, y in ((12, 7), (18, 5)):
            c.circle(x, y, 2, G)
    elif k == "sack":
        c.poly([(11, 9), (21, 9), (27, 20), (25, 29), (7, 29), (5, 20)], W)
        c.poly([(12, 4), (20, 4), (21, 9), (11, 9)], G)
    elif k == "bones":
        c.line([(6, 24), (24, 10)], W, 3)
        c.line([(8, 10), (26, 24)], G, 3)
        c.circle(16, 24, 4.5, W)
    elif k == "bloodpool":
        c.ellipse(16, 19, 12, 7, W)
        c.circle(7, 10, 2, W)
        c.circle(24, 9, 1.5, W)
    elif k == "trap":
        c.ring(16, 18, 10, 2, W)
        for a in range(0, 360, 45):
            x, y = 16 + 10 * math.cos(math.radians(a)), 18 + 10 * math.sin(math.radians(a))
            c.poly([(x, y), (16 + 6 * math.cos(math.radians(a + 10)), 18 + 6 * math.sin(math.radians(a + 10))),
                    (16 + 6 * math.cos(math.radians(a - 10)), 18 + 6 * math.sin(math.radians(a - 10)))], W)
        c.circle(16, 18, 2.5, G)
    elif k == "lever":
        c.rect(8, 22, 24, 28, G, 1)
        c.line([(16, 24), (23, 6)], W, 2)
        c.circle(23, 6, 3, W)
    elif k == "bookshelf":
        c.rect(3, 2, 29, 30, G)
        for y in (4, 12, 20):
            for i, x in enumerate(range(5, 27, 3)):
                c.rect(x, y + (i % 2), x + 2.4, y + 7, W if i % 3 else D)
    elif k == "fishspot":
        for r in (4, 8, 12):
            c.ring(16, 17, r, 1.2, W if r != 8 else G)
        c.ellipse(16, 17, 3, 1.5, W)
    elif k == "berrybush":
        for x, y, r in ((10, 20, 7), (22, 20, 7), (16, 14, 8)):
            c.circle(x, y, r, G)
        for x, y in ((10, 17), (16, 12), (21, 18), (14, 23), (23, 23)):
            c.circle(x, y, 2, W)
    elif k == "wheat":
        for x in range(5, 30, 5):
            c.line([(x, 30), (x, 12)], G, 1)
            c.ellipse(x, 9, 1.8, 4.2, W)
    elif k == "tilled":
        for y in (6, 14, 22, 30):
            c.rect(0, y - 3, 32, y - 1, W)
    elif k == "stump":
        c.poly([(7, 28), (8, 16), (24, 16), (25, 28)], G)
        c.ellipse(16, 16, 8, 3, W)
        c.ring(16, 16, 4, 0.6, G)
    elif k == "fallenlog":
        c.poly([(3, 22), (25, 12), (28, 18), (6, 28)], G)
        c.ellipse(26.5, 15, 3, 4, W)
    elif k == "web":
        for a in range(0, 360, 45):
            c.line([(16, 16), (16 + 15 * math.cos(math.radians(a)), 16 + 15 * math.sin(math.radians(a)))], W, 0.8)
        for r in (4, 8, 12):
            pts = [(16 + r * math.cos(math.radians(a)), 16 + r * math.sin(math.radians(a))) for a in range(0, 361, 45)]
            c.line(pts, W, 0.7)
    elif k == "skull":
        c.circle(16, 13, 9, W)
        c.rect(11, 18, 21, 27, W, 2)
        c.ellipse(12.5, 14, 2.6, 3, (0, 0, 0, 0))
        c.ellipse(19.5, 14, 2.6, 3, (0, 0, 0, 0))
        c.poly([(16, 18), (17.5, 21), (14.5, 21)], G)
    elif k == "corpse":
        c.ellipse(16, 22, 13, 5, G)
        c.poly([(4, 21), (25, 17), (26, 24), (5, 26)], W)
        c.circle(27, 19, 3.5, W)
    elif k == "portal":
        c.ellipse(16, 16, 10, 14, W)
        c.ellipse(16, 16, 6.5, 10, G)
        c.ellipse(16, 16, 3, 6, W)
    elif k == "pillar":
        c.rect(10, 5, 22, 27, W)
        c.rect(7, 2, 25, 6, G)
        c.rect(7, 26, 25, 30, G)
        for x in (13, 16, 19):
            c.rect(x - 0.4, 6, x + 0.4, 26, G)
    else:
        raise KeyError(kind)
    return c.finish()


def make_sheet():
    sheet = Sheet("glyph32")
    for code, char in enumerate(code_page()):
        sheet.put(code, code_page_tile(code, char))
    first = 256
    for i, (_, kind) in enumerate(catalog.GLYPH_PICTURES):
        sheet.put(first + i, picture(kind))
    return sheet.image
