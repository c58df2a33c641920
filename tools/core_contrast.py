"""Texts the program draws in a fixed colour over a cell of a mod's sheet: the cell's face must leave them
readable. The game menu writes the open tab's name, and the world map its travel button's label, in the
dark title ink (83, 79, 93), so a face as dark as the ink hides them."""
import os
import struct
import zlib

# Sheet name, cell, the ink the program draws over it, what the text is.
FIXED_INKS = [
    ("menu_tabs", 2, (83, 79, 93), "the open game-menu tab's name"),
    ("button_enter", 0, (83, 79, 93), "the world map's travel button label"),
    ("button_enter", 1, (83, 79, 93), "the world map's travel button label under the pointer"),
]
# The least contrast (the ratio of the lighter to the darker colour's luminance, each plus 0.05) at which
# a name still reads on its face.
LEAST_CONTRAST = 3.0


def read_png(path):
    """Width, height and rows of (r, g, b, a) of an 8-bit, non-interlaced RGB or RGBA picture."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, header, packed = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"depth {depth}, colour type {colour}, interlace {interlace} is not read here")
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(packed)
    stride = width * step
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                guess = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                line[i] = (line[i] + guess) & 255
        rows.append([tuple(line[i:i + step]) + ((255,) if step == 3 else ()) for i in range(0, stride, step)])
        previous = line
    return width, height, rows


def _luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    light, dark = sorted((_luminance(a), _luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def cell_face(rows, width, height, tiles, cell):
    """The colour most of the middle half of the cell shows."""
    columns, lines = tiles
    w, h = width // columns, height // lines
    x0, y0 = (cell % columns) * w, (cell // columns) * h
    counts = {}
    for y in range(y0 + h // 4, y0 + h - h // 4):
        for x in range(x0 + w // 4, x0 + w - w // 4):
            pixel = rows[y][x]
            if pixel[3] == 255:
                counts[pixel] = counts.get(pixel, 0) + 1
    return max(counts, key=counts.get) if counts else None


def fixed_ink_problems(mod, assets):
    """(where, problem) for every face of FIXED_INKS its text would not read on; a sheet whose picture
    is not in the folder is not looked at."""
    sheets = assets.get("graphics", {}).get("tilesheets", [])
    by_name = {s.get("name"): s for s in (sheets.values() if isinstance(sheets, dict) else sheets)
               if isinstance(s, dict)}
    problems = []
    for name, cell, ink, what in FIXED_INKS:
        sheet = by_name.get(name)
        if sheet is None or not isinstance(sheet.get("file"), str) or len(sheet.get("tiles", [])) != 2:
            continue
        path = os.path.join(mod, sheet["file"])
        if not os.path.isfile(path):
            continue
        try:
            width, height, rows = read_png(path)
        except (OSError, ValueError, zlib.error, struct.error) as error:
            problems.append((sheet["file"], f"cannot be read for the contrast of {what}: {error}"))
            continue
        face = cell_face(rows, width, height, sheet["tiles"], cell)
        if face is not None and contrast(face, ink) < LEAST_CONTRAST:
            problems.append((sheet["file"], f"cell {cell} is {face[:3]}: {what}, drawn in {ink}, does not read on it "
                                            f"(contrast {contrast(face, ink):.1f}, at least {LEAST_CONTRAST})"))
    return problems
