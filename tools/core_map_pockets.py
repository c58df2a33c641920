"""Building map cells that the world's generation walls up.

When a region is made, every walkable part of a level of at most four tiles whose tiles hold nothing but the
region's plain ground ("background", below ground "underground_background") is filled with wall. A map's
bare floor cells that things and walls shut in on all four sides therefore become rock when the map's floor
is some region's plain ground: a yard whose free cells stand in short rows between wells loses them, and the
wells beside them can no longer be reached. The map's edge counts as shut, since a home dug into a hill has
rock all round it.
"""

POCKET_TILES = 4
SIDES = ((1, 0), (-1, 0), (0, 1), (0, -1))


def blocks(definition):
    components = definition.get("components", []) if isinstance(definition, dict) else []
    return "collidable" in components and "openable" not in components


def level_cells(text):
    return [[[n for n in cell.split(",") if n] for cell in column.split("&")] for column in text.split("*")]


def walkable_areas(cells, defs):
    def open_cell(x, y):
        return cells[x][y] and not any(blocks(defs.get(n)) for n in cells[x][y])

    seen = set()
    for x, column in enumerate(cells):
        for y in range(len(column)):
            if (x, y) in seen or not open_cell(x, y):
                continue
            seen.add((x, y))
            area, todo = [], [(x, y)]
            while todo:
                cx, cy = todo.pop()
                area.append((cx, cy))
                for dx, dy in SIDES:
                    nx, ny = cx + dx, cy + dy
                    if (nx, ny) in seen or not (0 <= nx < len(cells) and 0 <= ny < len(cells[nx])):
                        continue
                    if open_cell(nx, ny):
                        seen.add((nx, ny))
                        todo.append((nx, ny))
            yield sorted(area)


def pocket_problems(maps, defs, procedural_maps):
    """(file, text) for each shut-in pocket of plain ground in a building map."""
    grounds = {m.get("background") for m in procedural_maps} - {None}
    underground = {m.get("underground_background") for m in procedural_maps} - {None}
    problems = []
    for key in sorted(maps):
        for z, text in sorted(maps[key]["levels"].items()):
            cells = level_cells(text)
            plain = grounds if z >= 0 else underground
            for area in walkable_areas(cells, defs):
                if len(area) > POCKET_TILES or any(len(cells[x][y]) != 1 or cells[x][y][0] not in plain
                                                   for x, y in area):
                    continue
                where = ", ".join(f"({x}, {y})" for x, y in area)
                problems.append((maps[key]["file"],
                                 f"level {z}: the bare {cells[area[0][0]][area[0][1]][0]} at {where} is shut in "
                                 f"and is walled up where it is a region's plain ground"))
    return problems
