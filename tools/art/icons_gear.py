"""Item pictures, part one: weapons, armour, clothing, tools and carried things.

Each painter draws on a 32 x 32 unit canvas (y grows downward) in the colours of a material:
(base, dark, light).
"""
import math

from .paint import shade

MATERIALS = {
    "steel": ((196, 202, 212), (110, 118, 132), (244, 247, 252)),
    "iron": ((128, 130, 140), (72, 74, 84), (182, 184, 194)),
    "wood": ((156, 104, 58), (96, 60, 30), (198, 148, 94)),
    "leather": ((150, 96, 56), (94, 56, 30), (192, 138, 92)),
    "cloth": ((204, 186, 150), (142, 122, 92), (238, 228, 202)),
    "gold": ((232, 186, 60), (156, 108, 20), (255, 236, 150)),
    "copper": ((208, 122, 70), (132, 66, 36), (242, 172, 122)),
    "silver": ((214, 218, 226), (140, 146, 160), (252, 252, 255)),
    "paper": ((236, 224, 190), (174, 152, 112), (255, 250, 236)),
    "bone": ((232, 226, 204), (168, 158, 132), (250, 248, 238)),
    "red": ((190, 52, 48), (112, 24, 26), (232, 110, 100)),
    "purple": ((120, 70, 160), (66, 34, 96), (170, 120, 210)),
    "rope": ((196, 164, 110), (128, 100, 60), (226, 200, 150)),
    "stone": ((150, 146, 140), (92, 88, 84), (196, 192, 186)),
}

WOOD = MATERIALS["wood"]
LEATHER = MATERIALS["leather"]
STEEL = MATERIALS["steel"]
GOLD = MATERIALS["gold"]


def _rotate(points, cx, cy, degrees):
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in points]


def _diag(c, points, fill, angle=-45):
    """Draw a polygon given upright (pointing up) and turned to lie on the picture's diagonal."""
    c.poly(_rotate(points, 16, 16, angle + 90 - 90), fill)


def blade_weapon(c, m, length, width, guard, grip, point=True, angle=45):
    """An upright blade turned by angle: blade, guard, grip and pommel."""
    top = 16 - length / 2 - 2
    guard_y = top + length
    blade = [(16 - width / 2, guard_y), (16 - width / 2, top + (width if point else 0)), (16, top),
             (16 + width / 2, top + (width if point else 0)), (16 + width / 2, guard_y)]
    edge = [(16, top + 1), (16 + width / 2 - 0.6, top + width), (16 + width / 2 - 0.6, guard_y), (16, guard_y)]
    g = [(16 - guard / 2, guard_y), (16 + guard / 2, guard_y), (16 + guard / 2, guard_y + 2), (16 - guard / 2, guard_y + 2)]
    h = [(15, guard_y + 2), (17, guard_y + 2), (17, guard_y + 2 + grip), (15, guard_y + 2 + grip)]
    for shape, colour in ((blade, m[0]), (edge, m[2]), (g, GOLD[1]), (h, LEATHER[1])):
        c.poly(_rotate(shape, 16, 16, angle), colour)
    px, py = _rotate([(16, guard_y + 3 + grip)], 16, 16, angle)[0]
    c.circle(px, py, 1.6, GOLD[0])


def sword(c, m):
    blade_weapon(c, m, 18, 4, 10, 5)


def longsword(c, m):
    blade_weapon(c, m, 22, 3.6, 11, 6)


def dagger(c, m):
    blade_weapon(c, m, 11, 4, 8, 4)


def knife(c, m):
    blade_weapon(c, m, 10, 3.2, 4, 5)


def throwknife(c, m):
    blade_weapon(c, m, 10, 4.4, 3, 3, angle=60)
    c.ring(8, 24, 2, 1, m[1])


def claws(c, m):
    for i, x in enumerate((9, 15, 21)):
        c.poly([(x - 2, 26), (x + 1, 26), (x + 4, 8 + i), (x + 1, 12)], m[0])
        c.line([(x + 1, 25), (x + 3.4, 10 + i)], m[2], 0.8)


def _haft(c, x0, y0, x1, y1, m=WOOD, width=2.2):
    c.line([(x0, y0), (x1, y1)], m[1], width + 0.8)
    c.line([(x0, y0), (x1, y1)], m[0], width)


def axe(c, m):
    _haft(c, 8, 28, 22, 6)
    c.poly([(17, 6), (25, 3), (28, 10), (26, 17), (19, 12)], m[0])
    c.poly([(25, 3), (28, 10), (26, 17), (25.5, 9)], m[2])


def battleaxe(c, m):
    _haft(c, 7, 29, 23, 5)
    c.poly([(16, 5), (22, 2), (29, 6), (28, 14), (22, 13), (18, 9)], m[0])
    c.poly([(11, 12), (16, 9), (14, 17), (8, 20), (5, 14)], m[0])
    c.poly([(29, 6), (28, 14), (26, 9)], m[2])


def woodaxe(c, m):
    _haft(c, 7, 28, 21, 7)
    c.poly([(17, 7), (24, 5), (26, 12), (20, 12)], m[0])
    c.poly([(24, 5), (26, 12), (24.5, 8)], m[2])


def mace(c, m):
    _haft(c, 7, 27, 19, 13)
    c.circle(21, 11, 6, m[0])
    for a in range(0, 360, 60):
        x, y = 21 + 7.5 * math.cos(math.radians(a)), 11 + 7.5 * math.sin(math.radians(a))
        c.circle(x, y, 1.6, m[1])
    c.circle(19.5, 9.5, 2, m[2])


def club(c, m):
    c.poly([(6, 27), (9, 29), (24, 11), (26, 5), (21, 4), (18, 9)], m[0])
    c.poly([(21, 4), (26, 5), (24, 9)], m[2])
    for x, y in ((19, 12), (22, 9), (16, 16)):
        c.circle(x, y, 0.9, m[1])


def warhammer(c, m):
    _haft(c, 7, 28, 20, 10)
    c.poly(_rotate([(15, 4), (27, 4), (27, 11), (15, 11)], 21, 7.5, 40), m[0])
    c.poly(_rotate([(15, 4), (27, 4), (27, 6), (15, 6)], 21, 7.5, 40), m[2])


def hammer(c, m):
    _haft(c, 8, 28, 19, 12)
    c.poly(_rotate([(15, 6), (26, 6), (26, 12), (15, 12)], 20.5, 9, 35), m[1])
    c.poly(_rotate([(15, 6), (26, 6), (26, 8), (15, 8)], 20.5, 9, 35), m[0])


def pickaxe(c, m):
    _haft(c, 8, 29, 19, 10)
    c.poly([(7, 9), (14, 4), (22, 3), (29, 8), (22, 6), (14, 7)], m[0])
    c.line([(9, 8), (14, 5), (22, 4)], m[2], 0.8)


def spear(c, m):
    _haft(c, 5, 28, 23, 8, width=2)
    c.poly([(21, 10), (22, 4), (28, 3), (27, 9)], m[0])
    c.poly([(22, 4), (28, 3), (25, 6)], m[2])


def staff(c, m):
    _haft(c, 7, 29, 23, 7, width=2.4)
    c.circle(24, 6, 3.6, (120, 200, 240))
    c.circle(23, 5, 1.3, (230, 250, 255))


def scythe(c, m):
    _haft(c, 10, 29, 20, 4, width=2)
    c.poly([(19, 4), (28, 7), (30, 13), (26, 9), (19, 7)], m[0])


def sickle(c, m):
    c.line([(8, 28), (12, 22)], WOOD[1], 3.4)
    c.line([(8, 28), (12, 22)], WOOD[0], 2.4)
    c.arc(18, 14, 9, 150, 350, m[0], 3)
    c.arc(18, 14, 8, 170, 330, m[2], 0.8)


def bow(c, m, tall=False):
    r = 15 if tall else 12
    c.arc(6, 16, r, -70, 70, m[1], 3.2)
    c.arc(6, 16, r, -70, 70, m[0], 2.2)
    top = (6 + r * math.cos(math.radians(-70)), 16 + r * math.sin(math.radians(-70)))
    bottom = (top[0], 32 - top[1])
    c.line([top, bottom], (236, 230, 210), 0.7)
    c.rect(6 + r - 1.6, 14, 6 + r + 1.6, 18, LEATHER[1])


def longbow(c, m):
    bow(c, m, tall=True)


def crossbow(c, m):
    c.poly([(14, 6), (18, 6), (18, 29), (14, 29)], m[0])
    c.arc(16, 16, 11, 200, 340, STEEL[1], 2.6)
    c.line([(5.7, 12.2), (26.3, 12.2)], (236, 230, 210), 0.7)
    c.line([(16, 3), (16, 14)], STEEL[0], 1.5)
    c.rect(14.5, 24, 17.5, 29, m[1])


def roundshield(c, m):
    c.circle(16, 16, 13, m[1])
    c.circle(16, 16, 11.5, m[0])
    for x in (11, 16, 21):
        c.line([(x, 5), (x, 27)], m[1], 0.6)
    c.ring(16, 16, 12, 1.4, STEEL[1])
    c.circle(16, 16, 3.2, STEEL[0])
    c.circle(15.2, 15.2, 1.2, STEEL[2])


def kiteshield(c, m):
    c.poly([(6, 4), (26, 4), (26, 14), (16, 30), (6, 14)], m[1])
    c.poly([(7.5, 5.5), (24.5, 5.5), (24.5, 13.6), (16, 27.5), (7.5, 13.6)], (58, 88, 150))
    c.poly([(14.5, 6), (17.5, 6), (17.5, 26), (16, 27), (14.5, 26)], GOLD[0])
    c.poly([(8, 11), (24, 11), (24, 14), (8, 14)], GOLD[0])


def helmet(c, m):
    c.poly([(6, 21), (6, 14), (9, 7), (16, 4), (23, 7), (26, 14), (26, 21)], m[0])
    c.poly([(9, 7), (16, 4), (23, 7), (16, 6)], m[2])
    c.rect(6, 20, 26, 24, m[1])
    c.poly([(14.6, 12), (17.4, 12), (17.4, 26), (14.6, 26)], m[1])
    c.rect(8, 14, 14, 16.5, (40, 40, 48))
    c.rect(18, 14, 24, 16.5, (40, 40, 48))


def cap(c, m):
    c.poly([(5, 22), (7, 12), (16, 6), (25, 12), (27, 22)], m[0])
    c.poly([(4, 21), (28, 21), (28, 25), (4, 25)], m[1])
    c.line([(16, 7), (16, 21)], m[2], 0.8)


def hood(c, m):
    c.poly([(5, 28), (6, 14), (11, 6), (16, 4), (22, 6), (27, 14), (27, 28)], m[0])
    c.poly([(10, 26), (10, 16), (16, 11), (22, 16), (22, 26)], (44, 36, 36))
    c.poly([(16, 4), (22, 6), (27, 14), (24, 12), (19, 7)], m[2])


def amulet(c, m):
    c.arc(16, 8, 9, 0, 180, m[1], 1.2)
    c.arc(16, 8, 9, 180, 360, m[0], 1.2)
    c.poly([(16, 15), (22, 21), (16, 28), (10, 21)], m[0])
    c.poly([(16, 17.5), (19.5, 21), (16, 25), (12.5, 21)], (80, 170, 220))
    c.circle(15, 20, 0.9, (230, 250, 255))


def _torso(c, fill, dark, sleeves=True, length=27):
    if sleeves:
        c.poly([(4, 14), (10, 6), (12, 9), (9, 17), (6, 18)], dark)
        c.poly([(28, 14), (22, 6), (20, 9), (23, 17), (26, 18)], dark)
    c.poly([(10, 6), (13, 5), (16, 8), (19, 5), (22, 6), (23, length), (9, length)], fill)


def breastplate(c, m):
    _torso(c, m[0], m[1])
    c.poly([(16, 8), (19, 5), (22, 6), (22.5, 20), (16, 22)], m[2])
    c.line([(16, 9), (16, 26)], m[1], 0.8)
    c.rect(9, 23, 23, 26, m[1])


def jerkin(c, m):
    _torso(c, m[0], m[1])
    for y in (12, 16, 20):
        c.line([(11, y), (21, y)], m[1], 0.7)
    c.line([(16, 8), (16, 27)], m[2], 0.7)


def tunic(c, m):
    _torso(c, m[0], m[1])
    c.poly([(13, 5), (16, 11), (19, 5)], m[1])
    c.rect(9, 19, 23, 21, (120, 80, 50))


def robe(c, m):
    c.poly([(4, 15), (10, 6), (12, 10), (8, 19)], m[1])
    c.poly([(28, 15), (22, 6), (20, 10), (24, 19)], m[1])
    c.poly([(10, 6), (13, 5), (16, 9), (19, 5), (22, 6), (25, 30), (7, 30)], m[0])
    c.line([(16, 9), (16, 30)], GOLD[0], 1)
    c.rect(10, 15, 22, 17, GOLD[1])


def belt(c, m):
    c.poly([(3, 12), (29, 16), (29, 21), (3, 17)], m[0])
    c.line([(3, 13), (29, 17)], m[2], 0.6)
    c.rect(12, 11.5, 19, 20.5, GOLD[1])
    c.rect(13.5, 13, 17.5, 19, m[1])


def greaves(c, m):
    for x in (7, 17):
        c.poly([(x, 4), (x + 8, 4), (x + 8, 26), (x + 9, 29), (x, 29)], m[0])
        c.poly([(x + 5, 4), (x + 8, 4), (x + 8, 26), (x + 5, 26)], m[2])
        c.rect(x, 13, x + 8, 16, m[1])


def trousers(c, m):
    c.poly([(8, 4), (24, 4), (26, 29), (18.5, 29), (16, 12), (13.5, 29), (6, 29)], m[0])
    c.rect(8, 4, 24, 7, m[1])
    c.line([(16, 7), (16, 12)], m[1], 0.7)


def boots(c, m):
    for x in (5, 17):
        c.poly([(x, 5), (x + 7, 5), (x + 7, 22), (x + 10, 24), (x + 10, 28), (x, 28)], m[0])
        c.rect(x, 5, x + 7, 8, m[1])
        c.rect(x, 26, x + 10, 28, m[1])


def gloves(c, m):
    for flip in (False, True):
        pts = [(4, 28), (4, 16), (5, 9), (7, 9), (8, 15), (8, 7), (10, 7), (11, 15), (12, 9), (14, 9), (14, 28)]
        if flip:
            pts = [(32 - x, y) for x, y in pts]
        c.poly(pts, m[0])
        rx = (4, 14) if not flip else (18, 28)
        c.rect(rx[0], 24, rx[1], 28, m[1])


def cape(c, m):
    c.poly([(9, 4), (23, 4), (28, 28), (22, 26), (16, 29), (10, 26), (4, 28)], m[0])
    c.poly([(9, 4), (23, 4), (22, 8), (10, 8)], m[1])
    c.line([(14, 9), (12, 26)], shade(m[0], -0.25)[:3], 0.8)
    c.line([(18, 9), (20, 26)], shade(m[0], -0.25)[:3], 0.8)
    c.circle(16, 6, 1.8, GOLD[0])


def ring(c, m):
    c.ring(16, 18, 8, 3, m[1])
    c.ring(16, 18, 8, 2, m[0])
    c.arc(16, 18, 8, 200, 280, m[2], 1)


def gemring(c, m):
    ring(c, m)
    c.poly([(16, 5), (21, 9), (16, 13), (11, 9)], (200, 40, 70))
    c.poly([(16, 5), (21, 9), (16, 9)], (255, 140, 160))


def arrows(c, m):
    for dx in (-4, 0, 4):
        c.line([(8 + dx, 28), (22 + dx, 6)], WOOD[0], 1.2)
        c.poly([(22 + dx, 6), (21 + dx, 3), (25 + dx, 4)], STEEL[0])
        c.poly([(8 + dx, 28), (6 + dx, 24), (9 + dx, 25)], (220, 220, 210))


def bolts(c, m):
    for dx in (-3, 3):
        c.line([(10 + dx, 27), (21 + dx, 8)], WOOD[1], 1.8)
        c.poly([(21 + dx, 8), (20 + dx, 4), (24 + dx, 6)], m[0])
        c.poly([(10 + dx, 27), (8 + dx, 24), (11 + dx, 24)], (180, 60, 50))


def bag(c, m):
    c.poly([(11, 9), (21, 9), (27, 20), (25, 29), (7, 29), (5, 20)], m[0])
    c.poly([(12, 5), (20, 5), (21, 9), (11, 9)], m[1])
    c.line([(10, 10), (22, 10)], (120, 80, 50), 1.2)
    c.poly([(21, 9), (27, 20), (25, 29), (22, 28), (24, 20)], m[1])


def backpack(c, m):
    c.rect(7, 7, 25, 29, m[0], 3)
    c.rect(7, 7, 25, 15, m[1], 3)
    c.rect(10, 18, 22, 26, m[1], 1)
    c.rect(14.5, 12, 17.5, 17, GOLD[1])
    c.arc(16, 8, 5, 180, 360, m[1], 1.6)


def purse(c, m):
    c.poly([(10, 10), (22, 10), (27, 22), (23, 29), (9, 29), (5, 22)], m[0])
    c.line([(10, 10), (22, 10)], m[1], 1.4)
    c.poly([(11, 5), (14, 9), (18, 9), (21, 5)], m[1])
    c.circle(16, 21, 3.5, GOLD[0])
    c.text(16, 21, "$", 5, GOLD[1])


def coin(c, m):
    c.circle(16, 16, 10, m[1])
    c.circle(16, 16, 8.8, m[0])
    c.ring(16, 16, 6.6, 0.8, m[1])
    c.text(16, 16, "\u265b", 9, m[1])
    c.arc(16, 16, 8.8, 200, 260, m[2], 1)


def key(c, m):
    c.ring(10, 10, 5, 2.4, m[0])
    c.line([(13.5, 13.5), (27, 27)], m[0], 2.4)
    c.line([(22, 22), (19, 25)], m[0], 2)
    c.line([(25, 25), (22.5, 27.5)], m[0], 2)


def torch(c, m):
    c.poly([(14, 14), (18, 14), (17, 30), (15, 30)], m[0])
    c.rect(13, 13, 19, 16, (90, 70, 60))
    c.poly([(16, 1), (21, 8), (20, 13), (12, 13), (11, 8)], (240, 130, 40))
    c.poly([(16, 5), (18.5, 9), (18, 12.5), (14, 12.5), (13.5, 9)], (255, 220, 90))


def lantern(c, m):
    c.arc(16, 7, 4, 180, 360, m[1], 1.2)
    c.rect(10, 7, 22, 10, m[1])
    c.rect(11, 10, 21, 25, (255, 210, 90))
    c.circle(16, 17.5, 3, (255, 246, 200))
    for x in (11, 16, 21):
        c.line([(x, 10), (x, 25)], m[1], 1)
    c.rect(9, 25, 23, 28, m[1])


def book(c, m):
    c.poly([(6, 6), (24, 5), (26, 27), (8, 28)], m[1])
    c.poly([(8, 5), (26, 4), (27, 26), (9, 27)], m[0])
    c.poly([(9, 27), (27, 26), (27, 28), (9, 29)], (236, 226, 200))
    c.rect(14, 9, 22, 13, GOLD[0])
    c.line([(10, 5.4), (11, 27)], m[1], 1)


def scroll(c, m):
    c.rect(8, 8, 24, 24, m[0])
    for y in (12, 15, 18):
        c.line([(11, y), (21, y)], m[1], 0.7)
    c.rect(6, 5, 26, 9, m[1], 2)
    c.rect(6, 23, 26, 27, m[1], 2)


def recipe(c, m):
    scroll(c, m)
    c.circle(22, 20, 3, (190, 40, 40))


def map(c, m):
    c.poly([(4, 8), (12, 5), (20, 8), (28, 5), (28, 25), (20, 28), (12, 25), (4, 28)], m[0])
    c.poly([(12, 5), (20, 8), (20, 28), (12, 25)], m[1])
    c.line([(7, 20), (11, 15), (17, 17), (24, 11)], (170, 50, 40), 0.9)
    c.text(24, 12, "x", 5, (170, 50, 40))


def letter(c, m):
    c.rect(4, 8, 28, 25, m[0])
    c.poly([(4, 8), (16, 18), (28, 8)], m[1])
    c.circle(16, 17, 2.5, (180, 40, 40))


def saw(c, m):
    c.poly([(4, 12), (25, 9), (25, 17), (4, 19)], m[0])
    for x in range(5, 25, 3):
        c.poly([(x, 18.8), (x + 1.5, 21.5), (x + 3, 18.5)], m[0])
    c.rect(24, 8, 30, 20, WOOD[0], 2)
    c.rect(26, 11, 28, 17, WOOD[1])


def tongs(c, m):
    c.line([(6, 28), (18, 10), (23, 4)], m[0], 1.6)
    c.line([(12, 28), (17, 11), (27, 6)], m[1], 1.6)
    c.circle(17.5, 10.5, 1.6, m[2])


def needle(c, m):
    c.line([(6, 27), (25, 6)], m[0], 1.2)
    c.ring(24, 7, 1.4, 0.6, m[1])
    c.arc(20, 16, 9, 300, 80, (200, 60, 60), 0.9)


def fishingrod(c, m):
    c.line([(5, 29), (25, 4)], WOOD[0], 1.6)
    c.line([(25, 4), (27, 18)], (230, 230, 230), 0.5)
    c.arc(25.5, 19, 1.5, 0, 180, m[0] if m != WOOD else STEEL[0], 0.7)
    c.circle(9, 24, 2, STEEL[1])


def shovel(c, m):
    _haft(c, 9, 4, 17, 20, width=2)
    c.poly([(14, 18), (22, 14), (27, 24), (22, 29), (17, 27)], m[0])
    c.rect(7, 2, 12, 5, WOOD[1], 1)


def bucket(c, m):
    c.poly([(7, 10), (25, 10), (23, 28), (9, 28)], m[0])
    for y in (14, 24):
        c.line([(7.6, y), (24.4, y)], STEEL[1], 1.2)
    c.arc(16, 10, 9, 180, 360, STEEL[1], 1)
    c.ellipse(16, 10, 9, 2.5, (80, 140, 200))


def rope(c, m):
    for r in (10, 7, 4):
        c.ring(16, 16, r, 2.4, m[1])
        c.ring(16, 16, r, 1.6, m[0])
    c.line([(26, 16), (29, 27)], m[0], 2)


def chisel(c, m):
    c.poly(_rotate([(14, 4), (18, 4), (18, 16), (14, 16)], 16, 16, 40), WOOD[0])
    c.poly(_rotate([(14.8, 16), (17.2, 16), (17.6, 27), (14.4, 27)], 16, 16, 40), m[0])


def mortar(c, m):
    c.line([(14, 18), (24, 4)], WOOD[1], 3)
    c.poly([(5, 14), (27, 14), (24, 24), (20, 27), (12, 27), (8, 24)], m[0])
    c.ellipse(16, 14, 11, 2.5, m[1])


def net(c, m):
    c.poly([(4, 8), (28, 8), (25, 28), (7, 28)], m[1][:3] + (60,))
    for i in range(5):
        c.line([(4 + i * 6, 8), (7 + i * 4.5, 28)], m[0], 0.8)
        c.line([(4.5 + i * 0.6, 8 + i * 5), (27.5 - i * 0.6, 8 + i * 5)], m[0], 0.8)
    c.rect(4, 6, 28, 8, WOOD[0])


def lockpick(c, m):
    c.line([(6, 26), (24, 8), (27, 8)], m[0], 1)
    c.line([(9, 27), (25, 11), (25, 14)], m[1], 1)
    c.ring(7, 26, 2.4, 1, m[1])


def horseshoe(c, m):
    c.arc(16, 15, 9, 150, 390, m[0], 4)
    for a in (170, 210, 330, 370):
        x, y = 16 + 9 * math.cos(math.radians(a)), 15 + 9 * math.sin(math.radians(a))
        c.circle(x, y, 0.8, m[1])


def pawprint(c, m):
    c.ellipse(16, 21, 6, 5, m[0])
    for x, y in ((8, 13), (13, 8), (19, 8), (24, 13)):
        c.ellipse(x, y, 2.6, 3.2, m[0])


PAINTERS = {name: fn for name, fn in globals().items() if callable(fn) and not name.startswith("_")
            and name not in ("shade", "blade_weapon")}
