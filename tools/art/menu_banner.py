"""The banner behind the main menu's buttons (interface image "start_menu_background").

The menu stretches this picture over a panel of 126k x 228k pixels (k a whole number from the interface
scale) that hangs from the window's top edge, so it is drawn at exactly 126 x 228: every window scales it
evenly by a whole factor. It hangs from a rod and ends in a point; the buttons cover its middle, the
point and the ornament under the rod stay clear of them.
"""
from PIL import Image, ImageDraw

from .paint import INK, PANEL_DARK, TRIM, TRIM_DARK, TRIM_LIGHT, Canvas, mix, rgba, shade

WIDTH, HEIGHT = 126, 228
ROD = 6  # height of the rod across the top
SHOULDER = 200  # where the sides turn towards the point
TIP = 227
CLOTH_TOP = (40, 30, 38, 255)
CLOTH_BOTTOM = (24, 19, 26, 255)


def _outline(inset):
    """The banner's shape shrunk by `inset` pixels, as a convex polygon in picture pixels."""
    return _shrink([(0, 0), (WIDTH, 0), (WIDTH, SHOULDER), (WIDTH / 2, TIP), (0, SHOULDER)], inset)


def _shrink(points, d):
    # Each edge moves inward by d; neighbouring edges meet again at the new corners.
    if d == 0:
        return points
    n = len(points)
    lines = []
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        length = ((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length  # inward for clockwise points, y down
        lines.append(((x0 + nx * d, y0 + ny * d), (x1 + nx * d, y1 + ny * d)))
    corners = []
    for i in range(n):
        corners.append(_meet(lines[i - 1], lines[i]))
    return corners


def _meet(a, b):
    (x1, y1), (x2, y2) = a
    (x3, y3), (x4, y4) = b
    den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
    t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
    return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))


def _cloth():
    """Woven cloth: a dark wine ground, lighter towards the rod, with faint vertical threads."""
    image = Image.new("RGBA", (WIDTH, HEIGHT))
    d = ImageDraw.Draw(image)
    for y in range(HEIGHT):
        d.line([(0, y), (WIDTH, y)], fill=mix(rgba(CLOTH_TOP), rgba(CLOTH_BOTTOM), y / (HEIGHT - 1)))
    threads = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
    t = ImageDraw.Draw(threads)
    for x in range(0, WIDTH, 3):
        t.line([(x, 0), (x, HEIGHT)], fill=(255, 230, 210, 10 if x % 2 else 6))
    for y in range(0, HEIGHT, 4):
        t.line([(0, y), (WIDTH, y)], fill=(0, 0, 0, 9))
    image.alpha_composite(threads)
    return image


def _diamond(c, cx, cy, r, fill):
    c.poly([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)], fill)


def _ornaments(c):
    # under the rod: a bar with a jewel, above where the first button starts at any scale
    y = ROD + 6
    c.rect(12, y - 0.6, WIDTH - 12, y + 0.6, TRIM_DARK)
    for x in (WIDTH * 0.3, WIDTH * 0.7):
        _diamond(c, x, y, 2.2, TRIM)
    _diamond(c, WIDTH / 2, y, 4.2, INK)
    _diamond(c, WIDTH / 2, y, 3.2, TRIM_LIGHT)
    c.circle(WIDTH / 2, y, 1.2, (170, 60, 60))
    # in the point: a crest, below the last button at most scales
    cy = SHOULDER + 10
    _diamond(c, WIDTH / 2, cy, 6.5, INK)
    _diamond(c, WIDTH / 2, cy, 5.5, TRIM)
    _diamond(c, WIDTH / 2, cy, 3.9, shade(TRIM_DARK, -0.2))
    c.circle(WIDTH / 2, cy, 1.7, TRIM_LIGHT)


def _rod(c):
    c.rect(0, 0, WIDTH, ROD, INK)
    c.rect(0, 0, WIDTH, ROD - 1, TRIM_DARK)
    c.rect(0, 1, WIDTH, 2.2, TRIM_LIGHT)
    c.rect(0, 2.2, WIDTH, ROD - 1.5, TRIM)


def menu_banner():
    mask = Canvas(WIDTH, HEIGHT)
    mask.poly(_outline(2.6), (255, 255, 255, 255))
    cloth = _cloth()
    cloth.putalpha(mask.finish().getchannel("A"))

    c = Canvas(WIDTH, HEIGHT)
    c.poly(_outline(0), INK)
    c.poly(_outline(1), TRIM)
    c.poly(_outline(2.2), shade(TRIM_DARK, -0.4))
    frame = c.finish()
    frame.alpha_composite(cloth)

    trim = Canvas(WIDTH, HEIGHT)
    trim.poly(_outline(5), (*TRIM_DARK[:3], 200))
    trim.poly(_outline(5.8), (0, 0, 0, 0))  # leaves a thin line of trim inside the edge
    _ornaments(trim)
    _rod(trim)
    frame.alpha_composite(trim.finish())
    return frame
