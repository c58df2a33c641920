"""Portrait parts: 52 x 52 layers that stack into a face.

Hair, skin, brows and beards are light greys so that the palette colour the game multiplies them by
shows true; backgrounds, eyes, clothes and jewellery carry colours of their own.
"""
from . import catalog
from .paint import Canvas, Sheet

L = (238, 238, 238)     # lit
M = (205, 205, 205)     # mid shade
S = (165, 165, 165)     # shadow
LINE = (110, 110, 110)  # drawn lines (become a dark tint of the colour)

CX, CY = 26, 23         # centre of the face


def _head(c, rx, ry, chin=0.0, jaw=0.0):
    c.ellipse(CX, CY, rx, ry, L)
    if jaw:
        c.poly([(CX - rx, CY), (CX + rx, CY), (CX + rx * (1 - jaw), CY + ry * 0.85), (CX - rx * (1 - jaw), CY + ry * 0.85)], L)
    if chin:
        c.poly([(CX - rx * 0.7, CY + ry * 0.5), (CX + rx * 0.7, CY + ry * 0.5), (CX, CY + ry + chin)], L)
    c.ellipse(CX + rx * 0.55, CY + ry * 0.15, rx * 0.35, ry * 0.6, M)


def part(kind):
    c = Canvas(52, 52)
    if kind.startswith("background_"):
        top, bottom = {
            "background_dusk": ((90, 60, 110), (230, 140, 90)), "background_forest": ((40, 80, 50), (100, 150, 90)),
            "background_stone": ((70, 70, 78), (120, 118, 116)), "background_sea": ((60, 110, 170), (150, 200, 230)),
        }[kind]
        for y in range(52):
            t = y / 51
            colour = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
            c.rect(0, y, 52, y + 1, colour)
        if kind == "background_forest":
            for x in (6, 18, 40, 48):
                c.poly([(x, 10), (x + 6, 30), (x - 6, 30)], (30, 64, 40))
        elif kind == "background_stone":
            for y in range(0, 52, 8):
                c.rect(0, y, 52, y + 1, (56, 56, 62))
                for x in range(4 if (y // 8) % 2 else 0, 52, 16):
                    c.rect(x, y, x + 1, y + 8, (56, 56, 62))
        elif kind == "background_sea":
            for y in (12, 20, 28):
                c.arc(12, y, 5, 200, 340, (220, 240, 255), 1)
                c.arc(40, y + 4, 5, 200, 340, (220, 240, 255), 1)
        elif kind == "background_dusk":
            c.circle(40, 36, 7, (250, 200, 110))
    elif kind == "body_broad":
        c.rect(CX - 4.5, 32, CX + 4.5, 40, M)
        c.poly([(4, 52), (8, 42), (18, 38), (34, 38), (44, 42), (48, 52)], L)
    elif kind == "body_slender":
        c.rect(CX - 3.5, 32, CX + 3.5, 40, M)
        c.poly([(9, 52), (12, 43), (20, 39), (32, 39), (40, 43), (43, 52)], L)
    elif kind == "face_round":
        _head(c, 11.5, 13)
    elif kind == "face_long":
        _head(c, 10, 14.5, chin=1.5)
    elif kind == "face_square":
        _head(c, 12, 13, jaw=0.12)
    elif kind == "face_heart":
        _head(c, 11.5, 12.5, chin=2.5)
    elif kind in ("ears_round", "ears_pointed"):
        for side in (-1, 1):
            x = CX + side * 11.8
            if kind == "ears_round":
                c.ellipse(x, CY + 1, 2.6, 4, M)
            else:
                c.poly([(x - side * 1.5, CY - 2), (x + side * 6, CY - 9), (x + side * 2.5, CY + 4)], M)
            c.ellipse(x + side * 0.6, CY + 1, 1, 2.2, S)
    elif kind == "eyes_white":
        for side in (-1, 1):
            c.ellipse(CX + side * 5, CY, 3.4, 2.2, (250, 250, 250))
            c.arc(CX + side * 5, CY + 0.6, 3.6, 200, 340, LINE, 0.8)
    elif kind.startswith("eyes_"):
        r = {"eyes_round": 1.8, "eyes_narrow": 1.5, "eyes_wide": 2.1}[kind]
        for side in (-1, 1):
            c.circle(CX + side * 5, CY + 0.2, r, M)
            c.circle(CX + side * 5, CY + 0.2, r * 0.5, (30, 30, 30))
            c.circle(CX + side * 5 - 0.6, CY - 0.5, 0.45, (255, 255, 255))
            if kind == "eyes_narrow":
                c.rect(CX + side * 5 - 3, CY - 2.6, CX + side * 5 + 3, CY - 1.2, (0, 0, 0, 0))
    elif kind.startswith("brows_"):
        width = {"brows_straight": 1.2, "brows_arched": 1.1, "brows_heavy": 2}[kind]
        for side in (-1, 1):
            x0, x1 = CX + side * 2.2, CX + side * 8
            mid = -4.6 if kind == "brows_arched" else -3.8
            c.line([(x0, CY - 3.6), ((x0 + x1) / 2, CY + mid), (x1, CY - 3.2)], L, width)
    elif kind.startswith("nose_"):
        w = {"nose_small": 1.6, "nose_long": 1.8, "nose_broad": 2.8}[kind]
        length = {"nose_small": 4, "nose_long": 6.5, "nose_broad": 5}[kind]
        c.line([(CX + 0.6, CY + 1), (CX + 1.2, CY + length)], S, 0.8)
        c.ellipse(CX, CY + length + 0.8, w, 1.2, S)
    elif kind.startswith("mouth_"):
        if kind == "mouth_smile":
            c.arc(CX, CY + 6.5, 4, 30, 150, LINE, 1)
        elif kind == "mouth_flat":
            c.line([(CX - 3.2, CY + 10), (CX + 3.2, CY + 10)], LINE, 1)
        else:
            c.ellipse(CX, CY + 10, 3.6, 1.6, (200, 150, 150))
            c.line([(CX - 3.4, CY + 10), (CX + 3.4, CY + 10)], LINE, 0.7)
    elif kind == "hair_back_tied":
        c.circle(CX + 9, CY - 13, 4, L)
        c.poly([(CX + 10, CY - 10), (CX + 15, CY - 4), (CX + 16, CY + 6), (CX + 13, CY + 10), (CX + 13.5, CY - 2)], M)
    elif kind == "hair_back_short":
        c.ellipse(CX, CY - 2, 13.5, 14, M)
    elif kind == "hair_back_medium":
        c.ellipse(CX, CY - 1, 14, 15, M)
        c.rect(CX - 14, CY, CX + 14, CY + 16, M, 4)
    elif kind == "hair_back_long":
        c.ellipse(CX, CY - 1, 14.5, 15, M)
        c.poly([(CX - 14.5, CY), (CX + 14.5, CY), (CX + 17, 50), (CX - 17, 50)], M)
    elif kind == "hair_back_very_long":
        c.ellipse(CX, CY - 1, 15, 15.5, M)
        c.poly([(CX - 15, CY), (CX + 15, CY), (CX + 19, 52), (CX - 19, 52)], M)
        for x in (-10, -4, 4, 10):
            c.line([(CX + x, CY + 8), (CX + x * 1.2, 51)], S, 0.6)
    elif kind == "hair_base_crop":
        c.ellipse(CX, CY - 6, 12.2, 9, L)
        c.rect(CX - 12.2, CY - 6, CX + 12.2, CY - 3, (0, 0, 0, 0))
        c.ellipse(CX, CY - 6, 12.2, 7.5, L)
        for x in range(-8, 9, 4):
            c.line([(CX + x, CY - 12), (CX + x + 1, CY - 7)], M, 0.6)
    elif kind == "hair_base_parted":
        c.ellipse(CX, CY - 7, 12.6, 8.5, L)
        c.line([(CX - 3, CY - 15), (CX - 2, CY - 8)], S, 0.9)
        c.poly([(CX - 12.6, CY - 6), (CX - 10, CY + 2), (CX - 9, CY - 5)], L)
    elif kind == "hair_base_waves":
        c.ellipse(CX, CY - 7, 13, 9, L)
        for x in range(-10, 11, 5):
            c.arc(CX + x, CY - 5, 2.5, 0, 180, M, 1)
    elif kind == "hair_base_curls":
        for x, y in ((-9, -6), (-4, -10), (2, -11), (8, -8), (11, -3), (-12, -1)):
            c.circle(CX + x, CY + y, 4.2, L)
            c.arc(CX + x, CY + y, 2.4, 0, 270, M, 0.8)
    elif kind == "hair_top_spikes":
        for x in range(-10, 11, 4):
            c.poly([(CX + x - 3, CY - 10), (CX + x + 1, CY - 19), (CX + x + 3, CY - 10)], L)
    elif kind == "hair_top_swept":
        c.poly([(CX - 12, CY - 8), (CX - 4, CY - 16), (CX + 10, CY - 15), (CX + 14, CY - 9), (CX + 4, CY - 11)], L)
        c.line([(CX - 6, CY - 12), (CX + 10, CY - 13)], M, 0.7)
    elif kind == "hair_top_flowing":
        for side in (-1, 1):
            c.poly([(CX + side * 9, CY - 10), (CX + side * 14, CY - 2), (CX + side * 15, CY + 16),
                    (CX + side * 11, CY + 14), (CX + side * 10.5, CY)], L)
    elif kind == "hair_top_braids":
        for side in (-1, 1):
            for k in range(6):
                c.ellipse(CX + side * 12.5, CY + k * 3.6, 2.2, 2, L if k % 2 else M)
    elif kind == "hair_fringe_straight":
        c.poly([(CX - 11, CY - 10), (CX + 11, CY - 10), (CX + 10.5, CY - 5), (CX - 10.5, CY - 5)], L)
        for x in range(-8, 9, 3):
            c.line([(CX + x, CY - 9), (CX + x, CY - 5.5)], M, 0.5)
    elif kind == "hair_fringe_side":
        c.poly([(CX - 11, CY - 9), (CX + 10, CY - 11), (CX + 3, CY - 5), (CX - 9, CY - 2)], L)
    elif kind == "hair_mohawk":
        c.poly([(CX - 2.5, CY - 10), (CX - 1, CY - 20), (CX + 2, CY - 21), (CX + 3, CY - 10)], L)
        c.line([(CX + 0.5, CY - 19), (CX + 0.5, CY - 11)], M, 0.6)
    elif kind == "hair_bun":
        c.circle(CX, CY - 16, 5, L)
        c.arc(CX, CY - 16, 3, 200, 340, M, 0.8)
    elif kind == "beard_short":
        c.poly([(CX - 11, CY + 2), (CX - 8, CY + 11), (CX, CY + 15), (CX + 8, CY + 11), (CX + 11, CY + 2),
                (CX + 6, CY + 8), (CX - 6, CY + 8)], L)
    elif kind == "beard_long":
        c.poly([(CX - 11, CY + 2), (CX - 9, CY + 14), (CX, CY + 24), (CX + 9, CY + 14), (CX + 11, CY + 2),
                (CX + 6, CY + 8), (CX - 6, CY + 8)], L)
        for x in (-4, 0, 4):
            c.line([(CX + x, CY + 12), (CX + x * 0.6, CY + 21)], M, 0.6)
    elif kind == "mustache_thin":
        c.line([(CX - 5, CY + 8.5), (CX, CY + 7.4), (CX + 5, CY + 8.5)], L, 1)
    elif kind == "mustache_full":
        c.poly([(CX - 7, CY + 10), (CX - 3, CY + 7), (CX, CY + 8), (CX + 3, CY + 7), (CX + 7, CY + 10),
                (CX + 2, CY + 9), (CX, CY + 9.5), (CX - 2, CY + 9)], L)
    elif kind == "clothes_shirt":
        c.poly([(6, 52), (9, 43), (19, 39), (26, 44), (33, 39), (43, 43), (46, 52)], L)
        c.line([(26, 44), (26, 52)], S, 0.8)
    elif kind == "clothes_dress":
        c.poly([(9, 52), (12, 44), (20, 40), (26, 45), (32, 40), (40, 44), (43, 52)], L)
        c.arc(26, 40, 6, 20, 160, S, 0.8)
    elif kind == "clothes_tunic":
        c.poly([(5, 52), (8, 43), (19, 39), (26, 42), (33, 39), (44, 43), (47, 52)], M)
        c.poly([(21, 40), (26, 47), (31, 40)], S)
    elif kind == "clothes_cloak":
        c.poly([(2, 52), (6, 42), (16, 37), (20, 41), (14, 52)], (150, 60, 50))
        c.poly([(50, 52), (46, 42), (36, 37), (32, 41), (38, 52)], (150, 60, 50))
        c.circle(26, 41, 2, (220, 180, 70))
    elif kind == "clothes_pauldrons":
        for x in (12, 40):
            c.ellipse(x, 43, 8, 5, (170, 176, 186))
            c.arc(x, 43, 6, 200, 340, (230, 234, 240), 1)
    elif kind == "earrings":
        for side in (-1, 1):
            c.circle(CX + side * 12, CY + 6.5, 1.3, (230, 190, 70))
    elif kind == "necklace":
        c.arc(26, 38, 7, 20, 160, (230, 190, 70), 0.9)
        c.circle(26, 45, 1.6, (90, 170, 220))
    elif kind == "wrinkles":
        for side in (-1, 1):
            c.line([(CX + side * 8.5, CY + 1), (CX + side * 9.5, CY + 3)], S, 0.6)
        c.line([(CX - 4, CY - 7), (CX + 4, CY - 7)], S, 0.5)
        c.arc(CX, CY + 7, 6, 30, 150, S, 0.5)
    elif kind == "scar_cheek":
        c.line([(CX + 4, CY + 2), (CX + 8, CY + 7)], (170, 90, 90), 0.9)
    elif kind == "tattoo_lines":
        for k in range(3):
            c.line([(CX - 9 + k * 1.6, CY + 2), (CX - 7 + k * 1.6, CY + 6)], (50, 70, 130), 0.8)
    elif kind == "freckles":
        for x, y in ((-7, 3), (-5, 4), (-6, 5.5), (5, 3.5), (7, 4.5), (6, 5.8)):
            c.circle(CX + x, CY + y, 0.45, (170, 110, 80))
    elif kind == "horns_curled":
        for side in (-1, 1):
            c.arc(CX + side * 12, CY - 12, 5, 180 if side < 0 else 270, 360 if side < 0 else 450, (200, 190, 170), 2.2)
    elif kind == "circlet":
        c.line([(CX - 12, CY - 8), (CX, CY - 10), (CX + 12, CY - 8)], (220, 180, 70), 1.2)
        c.circle(CX, CY - 10, 1.5, (200, 60, 90))
    else:
        raise KeyError(kind)
    return c.finish()


def make_sheet():
    sheet = Sheet("portraits")
    columns = sheet.image.size[0] // 52
    rows = sheet.image.size[1] // 52
    for k, (name, _, _) in enumerate(catalog.PORTRAIT_PARTS):
        # the k-th part layer takes tile (rows - 1 - k div columns) x columns + k mod columns
        tile = (rows - 1 - k // columns) * columns + k % columns
        sheet.put(tile, part(name))
    return sheet.image

