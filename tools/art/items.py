"""Item pictures: full colour with a dark outline, on a transparent ground."""
from . import icons_gear, icons_goods
from .paint import Canvas, outlined

PAINTERS = dict(icons_gear.PAINTERS)
PAINTERS.update(icons_goods.PAINTERS)
MATERIALS = icons_goods.MATERIALS
OUTLINE = (28, 22, 20, 255)


def item_picture(painter, material, size=32):
    c = Canvas(32, 32)
    PAINTERS[painter](c, MATERIALS[material])
    picture = c.finish()
    if size != 32:
        picture = picture.resize((size, size))
    return outlined(picture, OUTLINE)
