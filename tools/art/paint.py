"""Drawing kit shared by every picture: supersampled canvases, outlines, symbol tiles, frames and sheets."""
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

from .layout import SHEETS, cell_box

SS = 4  # supersampling: shapes are drawn this many times larger, then scaled down smoothly

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SANS = FONT_DIR + "DejaVuSans.ttf"
SANS_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
MONO_BOLD = FONT_DIR + "DejaVuSansMono-Bold.ttf"
SERIF_BOLD = FONT_DIR + "DejaVuSerif-Bold.ttf"

# The interface palette: dark slate panels with bronze trim and parchment text.
INK = (20, 18, 22, 255)
PANEL = (34, 33, 41, 255)
PANEL_LIGHT = (52, 50, 61, 255)
PANEL_DARK = (22, 21, 27, 255)
TRIM = (176, 141, 87, 255)
TRIM_LIGHT = (222, 190, 128, 255)
TRIM_DARK = (108, 82, 48, 255)
PARCHMENT = (232, 220, 190, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)

# Symbol tile themes: top colour, bottom colour, symbol colour.
THEMES = {
    "steel": ((150, 158, 170), (70, 76, 90), (250, 250, 250)),
    "wood": ((160, 112, 64), (88, 56, 30), (255, 240, 210)),
    "wind": ((120, 190, 190), (50, 104, 112), (245, 255, 255)),
    "gold": ((226, 182, 74), (138, 94, 28), (255, 250, 225)),
    "blood": ((196, 60, 54), (104, 22, 26), (255, 232, 222)),
    "fire": ((250, 150, 50), (170, 48, 20), (255, 246, 200)),
    "ember": ((214, 120, 60), (118, 52, 26), (255, 236, 200)),
    "frost": ((130, 190, 240), (44, 90, 160), (245, 252, 255)),
    "storm": ((150, 130, 236), (58, 48, 140), (255, 250, 180)),
    "death": ((110, 90, 120), (38, 28, 46), (206, 255, 200)),
    "poison": ((120, 196, 70), (44, 100, 30), (250, 255, 220)),
    "acid": ((196, 220, 60), (96, 120, 16), (255, 255, 230)),
    "holy": ((250, 232, 150), (190, 150, 60), (255, 255, 255)),
    "nature": ((110, 180, 90), (40, 96, 50), (250, 255, 235)),
    "arcane": ((190, 110, 220), (84, 40, 120), (255, 240, 255)),
    "shadow": ((84, 84, 110), (26, 26, 40), (216, 216, 255)),
    "stone": ((150, 140, 128), (80, 74, 66), (255, 250, 240)),
    "cloth": ((200, 170, 130), (120, 92, 64), (255, 250, 235)),
    "leather": ((166, 110, 70), (96, 60, 34), (255, 236, 210)),
    "paper": ((236, 222, 186), (170, 148, 108), (70, 50, 30)),
    "wool": ((236, 236, 230), (170, 170, 160), (80, 70, 60)),
    "wheat": ((230, 200, 110), (160, 120, 50), (255, 252, 230)),
    "ruby": ((226, 80, 100), (130, 20, 44), (255, 236, 240)),
    "berry": ((170, 70, 150), (90, 24, 80), (255, 230, 250)),
    "bone": ((230, 224, 200), (160, 150, 124), (70, 60, 50)),
    "clay": ((200, 120, 90), (120, 64, 44), (255, 236, 220)),
    "fur": ((170, 130, 100), (96, 70, 52), (255, 240, 225)),
}


def rgba(color, alpha=255):
    return tuple(color[:3]) + (alpha,)


def _c(fill):
    """A colour as four bytes; three bytes mean opaque."""
    return tuple(fill) if len(fill) == 4 else tuple(fill) + (255,)


def mix(a, b, t):
    """Colour a moved by t towards b."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3)) + ((a[3] if len(a) > 3 else 255),)


def shade(color, amount):
    """Lighter (amount > 0) or darker (amount < 0)."""
    target = (255, 255, 255) if amount > 0 else (0, 0, 0)
    return mix(rgba(color), target, abs(amount))


class Canvas:
    """A picture drawn in unit coordinates at SS times the size and scaled down by finish()."""

    def __init__(self, w, h, background=CLEAR):
        self.w, self.h = w, h
        self.image = Image.new("RGBA", (w * SS, h * SS), background)
        self.draw = ImageDraw.Draw(self.image)

    def _p(self, points):
        return [(x * SS, y * SS) for x, y in points]

    def poly(self, points, fill, outline=None, width=0):
        self.draw.polygon(self._p(points), fill=_c(fill))
        if outline is not None and width:
            self.line(list(points) + [points[0]], outline, width)

    def rect(self, x0, y0, x1, y1, fill, radius=0):
        box = [x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1]
        if radius:
            self.draw.rounded_rectangle(box, radius * SS, fill=_c(fill))
        else:
            self.draw.rectangle(box, fill=_c(fill))

    def ellipse(self, cx, cy, rx, ry, fill):
        self.draw.ellipse([(cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS, (cy + ry) * SS], fill=_c(fill))

    def circle(self, cx, cy, r, fill):
        self.ellipse(cx, cy, r, r, fill)

    def ring(self, cx, cy, r, width, fill):
        self.draw.ellipse([(cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS], outline=_c(fill),
                          width=max(1, int(width * SS)))

    def line(self, points, fill, width=1.0):
        self.draw.line(self._p(points), fill=_c(fill), width=max(1, int(round(width * SS))), joint="curve")
        for x, y in (points[0], points[-1]):
            self.circle(x, y, width / 2, fill)

    def arc(self, cx, cy, r, start, end, fill, width=1.0):
        self.draw.arc([(cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS], start, end, fill=_c(fill),
                      width=max(1, int(round(width * SS))))

    def text(self, cx, cy, char, size, fill, font=SANS_BOLD):
        paste_symbol(self.image, char, cx * SS, cy * SS, size * SS, fill, font)

    def finish(self):
        return self.image.resize((self.w, self.h), Image.LANCZOS)


_fonts = {}


def font(path, size):
    key = (path, int(size))
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, int(size))
    return _fonts[key]


def symbol_mask(char, box, path=SANS_BOLD):
    """The glyph as a greyscale mask scaled to fit a box x box square, centred on its ink."""
    f = font(path, box * 2)
    left, top, right, bottom = f.getbbox(char)
    w, h = max(1, right - left), max(1, bottom - top)
    mask = Image.new("L", (w + 4, h + 4), 0)
    ImageDraw.Draw(mask).text((2 - left, 2 - top), char, font=f, fill=255)
    scale = box / max(w, h)
    size = (max(1, int(round((w + 4) * scale))), max(1, int(round((h + 4) * scale))))
    return mask.resize(size, Image.LANCZOS)


def shield_mask(box):
    """A heater shield, for the symbol "@shield" (no font we ship has a good one)."""
    n = int(box)
    mask = Image.new("L", (n, n), 0)
    d = ImageDraw.Draw(mask)
    w = n * 0.8
    x0, x1, y0 = (n - w) / 2, (n + w) / 2, n * 0.06
    d.polygon([(x0, y0), (x1, y0), (x1, n * 0.45), (n / 2, n * 0.97), (x0, n * 0.45)], fill=255)
    return mask


def paste_symbol(image, char, cx, cy, box, fill, path=SANS_BOLD):
    mask = shield_mask(box) if char == "@shield" else symbol_mask(char, int(box), path)
    colour = Image.new("RGBA", mask.size, rgba(fill))
    image.paste(colour, (int(round(cx - mask.size[0] / 2)), int(round(cy - mask.size[1] / 2))), mask)


def outlined(image, colour=INK, width=1):
    """The picture with a solid outline of the given width around everything it covers."""
    alpha = image.getchannel("A")
    grown = alpha.point(lambda a: 255 if a > 40 else 0)
    for _ in range(width):
        grown = grown.filter(ImageFilter.MaxFilter(3))
    base = Image.new("RGBA", image.size, rgba(colour))
    base.putalpha(grown)
    return Image.alpha_composite(base, image)


def shadowed(image, offset=(1, 1), colour=(0, 0, 0, 150)):
    alpha = image.getchannel("A")
    shadow = Image.new("RGBA", image.size, colour[:3] + (0,))
    moved = ImageChops.offset(alpha, *offset).point(lambda a: a * colour[3] // 255)
    shadow.putalpha(moved)
    return Image.alpha_composite(shadow, image)


def gradient(w, h, top, bottom):
    """A vertical gradient, top colour first."""
    image = Image.new("RGBA", (w, h))
    px = image.load()
    for y in range(h):
        c = mix(rgba(top), rgba(bottom), y / max(1, h - 1))
        for x in range(w):
            px[x, y] = c
    return image


def rounded_mask(w, h, radius):
    mask = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius * SS, fill=255)
    return mask.resize((w, h), Image.LANCZOS)


def symbol_tile(size, symbol, theme, inset=1):
    """A rounded square in the theme's colours with the symbol in the middle: the icon style of
    abilities, skills, passives, amplifiers, stackers and actions."""
    top, bottom, ink = THEMES[theme]
    inner = size - 2 * inset
    tile = gradient(inner, inner, top, bottom)
    tile.putalpha(rounded_mask(inner, inner, max(2, inner // 7)))
    # a thin light rim at the top and a dark one at the bottom give the tile its bevel
    rim = Image.new("RGBA", (inner, inner), CLEAR)
    d = ImageDraw.Draw(rim)
    d.rounded_rectangle([0, 0, inner - 1, inner - 1], max(2, inner // 7), outline=rgba(shade(bottom, -0.5)), width=1)
    d.line([(3, 1), (inner - 4, 1)], fill=rgba(shade(top, 0.45)), width=1)
    tile = Image.alpha_composite(tile, rim)
    glyph = Image.new("RGBA", (inner * SS, inner * SS), CLEAR)
    paste_symbol(glyph, symbol, inner * SS / 2, inner * SS / 2, inner * SS * 0.62, ink)
    glyph = glyph.resize((inner, inner), Image.LANCZOS)
    glyph = shadowed(glyph, (1, 1), (0, 0, 0, 140))
    tile = Image.alpha_composite(tile, glyph)
    out = Image.new("RGBA", (size, size), CLEAR)
    out.paste(tile, (inset, inset), tile)
    return out


def frame(w, h, border=3, fill=PANEL, edge=TRIM, radius=2, inner_edge=None):
    """A framed panel: outer dark line, trim border, fill. Used for nine-slice pictures."""
    c = Canvas(w, h)
    c.rect(0, 0, w, h, rgba(INK), radius + 1)
    c.rect(0.5, 0.5, w - 0.5, h - 0.5, rgba(edge), radius + 0.5)
    c.rect(border - 1, border - 1, w - border + 1, h - border + 1, rgba(shade(edge, -0.45)), radius)
    c.rect(border, border, w - border, h - border, rgba(fill), max(0, radius - 1))
    if inner_edge:
        c.rect(border, border, w - border, border + 0.6, rgba(inner_edge))
    return c.finish()


class Sheet:
    """A tile sheet picture addressed by tile index (tile 0 at the bottom-left)."""

    def __init__(self, name):
        self.name = name
        _, columns, rows, w, h = SHEETS[name]
        self.cell = (w, h)
        self.count = columns * rows
        self.image = Image.new("RGBA", (columns * w, rows * h), CLEAR)

    def put(self, index, picture):
        if not 0 <= index < self.count:
            raise IndexError(f"{self.name}: tile {index} outside the sheet")
        left, top, _, _ = cell_box(self.name, index)
        w, h = self.cell
        if picture.size != (w, h):
            picture = fit(picture, w, h)
        self.image.paste(picture, (left, top), picture)


def fit(picture, w, h):
    """The picture centred on a w x h transparent ground (scaled down only when it does not fit)."""
    pw, ph = picture.size
    if pw > w or ph > h:
        scale = min(w / pw, h / ph)
        picture = picture.resize((max(1, int(pw * scale)), max(1, int(ph * scale))), Image.LANCZOS)
        pw, ph = picture.size
    out = Image.new("RGBA", (w, h), CLEAR)
    out.paste(picture, ((w - pw) // 2, (h - ph) // 2), picture)
    return out


def star_points(cx, cy, r_outer, r_inner, count, rotation=-90):
    points = []
    for i in range(count * 2):
        r = r_outer if i % 2 == 0 else r_inner
        a = math.radians(rotation + i * 180 / count)
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points
