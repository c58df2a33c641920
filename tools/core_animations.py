"""The load checks of animation definitions, as the game makes them when a mod loads: required keys,
kinds of values and bounds, and "animation" chains that lead back to themselves. Each problem names the
key path the way the game's error line does ("particles[1].flags")."""

MAX_REPEAT = 1000
MAX_EXPLOSION_RANGE = 64


def _is_number(v):
    return isinstance(v, (int, float))


def _is_int(v):
    # Whole values truncate and booleans count as 0 and 1, as the game reads them.
    return _is_number(v) and abs(v) < 2 ** 31


def _is_unsigned(v):
    return _is_number(v) and 0 <= v < 2 ** 32


class _Checker:
    def __init__(self):
        self.problems = []

    def need(self, obj, key, test, what, path, required=False):
        if key not in obj or obj[key] is None:
            if required:
                self.problems.append(f"{path}{key}: missing")
            return False
        if not test(obj[key]):
            self.problems.append(f"{path}{key}: expected {what}, found {obj[key]!r}")
            return False
        return True

    def delay_range(self, obj, path):
        if "random_delay" not in obj:
            return
        r = obj["random_delay"]
        if not isinstance(r, list) or len(r) < 2 or not all(_is_int(v) for v in r[:2]):
            self.problems.append(f"{path}random_delay: expected [min, max], found {r!r}")
        elif r[0] > r[1]:
            self.problems.append(f"{path}random_delay: the least delay is above the greatest")

    def repeat(self, obj, path):
        if self.need(obj, "repeat", _is_unsigned, "a count", path) and obj["repeat"] > MAX_REPEAT:
            self.problems.append(f"{path}repeat: more than {MAX_REPEAT} repeats")

    def colors(self, p, key, path):
        if key not in p:
            return
        if not isinstance(p[key], list):
            self.problems.append(f"{path}{key}: expected a list of colours")
            return
        for i, c in enumerate(p[key]):
            if not isinstance(c, list) or len(c) < 4 or not all(_is_int(v) for v in c[:4]):
                self.problems.append(f"{path}{key}[{i}]: expected [r, g, b, a], found {c!r}")

    def particle(self, p, path):
        if not isinstance(p, dict):
            self.problems.append(f"{path[:-1]}: expected an object")
            return
        self.need(p, "flags", _is_unsigned, "a number", path, required=True)
        for key in ("tile_id", "height", "elevation"):
            self.need(p, key, _is_int, "a whole number", path)
        for key in ("spin", "delay", "velocity", "life", "repeat_delay"):
            self.need(p, key, _is_number, "a number", path)
        self.need(p, "on_impact", lambda v: isinstance(v, str), "text", path)
        self.colors(p, "color", path)
        self.colors(p, "background", path)
        pulse = p.get("pulse_background")
        if pulse is not None and not (_is_number(pulse) or (isinstance(pulse, list) and pulse and _is_number(pulse[-1]))):
            self.problems.append(f"{path}pulse_background: expected a number, found {pulse!r}")
        self.repeat(p, path)
        self.delay_range(p, path)
        if self.need(p, "explosion_range", _is_int, "a whole number", path):
            if not 1 <= p["explosion_range"] <= MAX_EXPLOSION_RANGE:
                self.problems.append(f"{path}explosion_range: {p['explosion_range']} is not in 1..{MAX_EXPLOSION_RANGE}")
        if self.need(p, "tile_effect", lambda v: isinstance(v, dict), "an object", path):
            for key in ("height", "alpha", "transition_time"):
                self.need(p["tile_effect"], key, _is_int, "a whole number", f"{path}tile_effect.", required=True)
            if "life" not in p and "velocity" not in p:
                self.problems.append(f"{path}tile_effect: needs \"life\" or \"velocity\" beside it")

    def definition(self, d):
        if not isinstance(d, dict):
            self.problems.append("expected an object")
            return
        if self.need(d, "sound", lambda v: isinstance(v, dict), "an object", "", required=True):
            self.need(d["sound"], "id", lambda v: isinstance(v, str), "text", "sound.", required=True)
            self.need(d["sound"], "volume", _is_int, "a whole number", "sound.", required=True)
        if self.need(d, "camera_shake", lambda v: isinstance(v, dict), "an object", ""):
            shake = d["camera_shake"]
            for key in ("duration", "power"):
                self.need(shake, key, _is_number, "a number", "camera_shake.", required=True)
            for key in ("type", "bounces"):
                self.need(shake, key, _is_int, "a whole number", "camera_shake.")
        for key in ("blocking", "chain_particles", "animation_origin_self", "ignore_roof"):
            self.need(d, key, lambda v: isinstance(v, bool), "true or false", "")
        self.need(d, "animation", lambda v: isinstance(v, str), "text", "")
        self.need(d, "explosion_range", _is_int, "a whole number", "")
        self.repeat(d, "")
        self.delay_range(d, "")
        if self.need(d, "particles", lambda v: isinstance(v, list), "a list", ""):
            for i, p in enumerate(d["particles"]):
                self.particle(p, f"particles[{i}].")


def animation_problems(definition):
    """Every fault of one definition that the game would refuse it for at load."""
    checker = _Checker()
    checker.definition(definition)
    return checker.problems


def animation_loops(definitions):
    """(id, "a -> b -> a") for every id whose "animation" chain comes back to it, in id order."""
    def sub(i):
        d = definitions.get(i)
        return d.get("animation") if isinstance(d, dict) and isinstance(d.get("animation"), str) else None

    loops = []
    for start in sorted(definitions):
        chain, seen, step = [start], {start}, sub(start)
        while step is not None:
            chain.append(step)
            if step == start:
                loops.append((start, " -> ".join(chain)))
                break
            if step in seen:
                break
            seen.add(step)
            step = sub(step)
    return loops
