#!/usr/bin/env python3
"""Writes the PNG test corpus in tests/fixtures/png with ImageMagick, once; the files are committed.

Each NAME.png comes with NAME.rgba, ImageMagick's own decoding of it as 8-bit RGBA (the high byte of each
16-bit sample), and a line "NAME width height" in manifest.txt. A few files are post-processed here
(an inserted tRNS chunk, scanlines filtered with each filter type, IDAT recompressed with fixed Huffman
codes or stored blocks or split in three); their reference pixels still come from ImageMagick reading
the final file.

Run: python3 tools/make_png_corpus.py   (needs ImageMagick's convert)
"""
import os
import struct
import subprocess
import sys
import zlib

# The system's ImageMagick unless CONVERT names another.
CONVERT = os.environ.get("CONVERT", "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "fixtures", "png")


def lcg(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state >> 8


def chunks(data):
    pos, result = 8, []
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        result.append((data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return result


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def assemble(parts):
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunk(k, b) for k, b in parts)


def encode(name, width, height, raw_format, depth, pixels, colour_type, bit_depth, interlace):
    args = [CONVERT, "-size", f"{width}x{height}", "-depth", str(depth), "-endian", "MSB",
            f"{raw_format}:-", "-strip",
            "-define", f"png:color-type={colour_type}", "-define", f"png:bit-depth={bit_depth}"]
    if interlace:
        args += ["-interlace", "PNG"]
    path = os.path.join(OUT, name + ".png")
    subprocess.run(args + ["PNG:" + path], input=pixels, check=True)
    with open(path, "rb") as f:
        return f.read()


def reference(path):
    """ImageMagick's decoding, reduced to 8 bits by keeping the high byte."""
    raw = subprocess.run([CONVERT, path, "-depth", "16", "-endian", "MSB", "rgba:-"], check=True,
                         capture_output=True).stdout
    return raw[0::2]


def describe(data):
    parts = chunks(data)
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", parts[0][1])
    kinds = ",".join(k.decode() for k, _ in parts[1:-1])
    return w, h, depth, ctype, interlace, kinds


def check(name, data, colour_type, bit_depth, interlace):
    _, _, depth, ctype, inter, _ = describe(data)
    if (ctype, depth, inter) != (colour_type, bit_depth, interlace):
        sys.exit(f"{name}: ImageMagick wrote type {ctype} depth {depth} interlace {inter}")


def pattern(width, height, channels, depth, seed, levels=None):
    """Gradients with a little noise and a few flat runs, so DEFLATE meets literals and matches alike."""
    rand = lcg(seed)
    top = (1 << depth) - 1
    values = []
    for y in range(height):
        for x in range(width):
            for c in range(channels):
                if levels is not None:
                    values.append(levels[(x // 2 + y + c + next(rand) % 2) % len(levels)])
                elif (x // 4 + y) % 5 == 0:
                    values.append(top // (c + 2))
                else:
                    step = (x * 9 + y * 5 + c * 60 + next(rand) % 8) % 256
                    values.append(step * 256 + next(rand) % 256 if depth == 16 else step)
    fmt = ">%dH" % len(values) if depth == 16 else "%dB" % len(values)
    return values, struct.pack(fmt, *values)


def write_file(name, data, manifest):
    path = os.path.join(OUT, name + ".png")
    with open(path, "wb") as f:
        f.write(data)
    w, h, depth, ctype, interlace, kinds = describe(data)
    pixels = reference(path)
    if len(pixels) != w * h * 4:
        sys.exit(f"{name}: reference has {len(pixels)} bytes")
    with open(os.path.join(OUT, name + ".rgba"), "wb") as f:
        f.write(pixels)
    manifest.append(f"{name} {w} {h}")
    print(f"{name:28} {w:3}x{h:<3} type {ctype} depth {depth:2} interlace {interlace} {len(data):5} B"
          f"  {kinds}")


def with_key(data, key_body):
    """Inserts a tRNS chunk before the first IDAT."""
    parts = chunks(data)
    at = next(i for i, (k, _) in enumerate(parts) if k == b"IDAT")
    return assemble(parts[:at] + [(b"tRNS", key_body)] + parts[at:])


def recompress(data, **options):
    parts = chunks(data)
    raw = zlib.decompress(b"".join(b for k, b in parts if k == b"IDAT"))
    packer = zlib.compressobj(**options)
    stream = packer.compress(raw) + packer.flush()
    at = next(i for i, (k, _) in enumerate(parts) if k == b"IDAT")
    rest = [p for p in parts[at:] if p[0] != b"IDAT"]
    return parts[:at], stream, rest


def grey_and_colour(manifest):
    raw_format = {0: "gray", 2: "rgb", 4: "graya", 6: "rgba"}
    channels = {0: 1, 2: 3, 4: 2, 6: 4}
    cases = [(0, 1, 13, 11), (0, 2, 13, 11), (0, 4, 13, 11), (0, 8, 17, 9), (0, 16, 17, 9),
             (2, 8, 17, 9), (2, 16, 13, 11), (4, 8, 13, 11), (4, 16, 11, 7), (6, 8, 17, 9), (6, 16, 13, 11)]
    for ctype, depth, w, h in cases:
        source_depth = 16 if depth == 16 else 8
        levels = None
        if depth < 8:
            levels = [v * 255 // ((1 << depth) - 1) for v in range(1 << depth)]
        _, pixels = pattern(w, h, channels[ctype], source_depth, seed=ctype * 100 + depth, levels=levels)
        for interlace in (0, 1):
            name = f"type{ctype}_depth{depth}" + ("_interlaced" if interlace else "")
            data = encode(name, w, h, raw_format[ctype], source_depth, pixels, ctype, depth, interlace)
            check(name, data, ctype, depth, interlace)
            write_file(name, data, manifest)


def palettes(manifest):
    for depth, w, h in [(1, 13, 11), (2, 13, 11), (4, 17, 9), (8, 19, 13)]:
        count = min(1 << depth, 200)
        colours = [((i * 53) % 256, (i * 97 + 30) % 256, (i * 151 + 60) % 256) for i in range(count)]
        rand = lcg(depth)
        pixels = bytes(c for y in range(h) for x in range(w)
                       for c in colours[(x + y * 2 + next(rand) % 2) % count])
        for interlace in (0, 1):
            name = f"type3_depth{depth}" + ("_interlaced" if interlace else "")
            data = encode(name, w, h, "rgb", 8, pixels, 3, depth, interlace)
            check(name, data, 3, depth, interlace)
            write_file(name, data, manifest)
        if depth == 4:
            # Entries 0 and 1 see-through, the rest opaque.
            data = encode("type3_depth4_trns", w, h, "rgb", 8, pixels, 3, 4, 0)
            write_file("type3_depth4_trns", with_key(data, bytes([0, 128])), manifest)


def colour_keys(manifest):
    # Grey 16: the key is 0x1234; 0x1235 and 0x12ff share its high byte and must stay opaque.
    w, h = 9, 7
    values = [(0x1234, 0x1235, 0x12FF, 0x8000, 0x0000)[(x + 2 * y) % 5] for y in range(h) for x in range(w)]
    data = encode("type0_depth16_key", w, h, "gray", 16, struct.pack(">%dH" % len(values), *values), 0, 16, 0)
    check("type0_depth16_key", data, 0, 16, 0)
    write_file("type0_depth16_key", with_key(data, struct.pack(">H", 0x1234)), manifest)

    levels = [0, 85, 170, 255]
    _, pixels = pattern(13, 11, 1, 8, seed=7, levels=levels)
    data = encode("type0_depth2_key", 13, 11, "gray", 8, pixels, 0, 2, 1)
    check("type0_depth2_key", data, 0, 2, 1)
    write_file("type0_depth2_key", with_key(data, struct.pack(">H", 2)), manifest)

    colours = [(10, 20, 30), (10, 20, 31), (200, 100, 0), (10, 21, 30)]
    pixels = bytes(c for y in range(h) for x in range(w) for c in colours[(x * y + x) % 4])
    data = encode("type2_depth8_key", w, h, "rgb", 8, pixels, 2, 8, 0)
    check("type2_depth8_key", data, 2, 8, 0)
    write_file("type2_depth8_key", with_key(data, struct.pack(">HHH", 10, 20, 30)), manifest)

    colours16 = [(0x1000, 0x2000, 0x3000), (0x1000, 0x2000, 0x3001), (0x1001, 0x2000, 0x3000),
                 (0xFFFF, 0, 0x8080)]
    values = [v for y in range(h) for x in range(w) for v in colours16[(x + y * 3) % 4]]
    data = encode("type2_depth16_key", w, h, "rgb", 16, struct.pack(">%dH" % len(values), *values), 2, 16, 1)
    check("type2_depth16_key", data, 2, 16, 1)
    write_file("type2_depth16_key", with_key(data, struct.pack(">HHH", 0x1000, 0x2000, 0x3000)), manifest)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(rows, kinds, step):
    """Scanlines of a non-interlaced image, row y filtered with kinds[y % len(kinds)]."""
    out, above = bytearray(), None
    for y, row in enumerate(rows):
        kind = kinds[y % len(kinds)]
        out.append(kind)
        for i, v in enumerate(row):
            a = row[i - step] if i >= step else 0
            b = above[i] if above else 0
            c = above[i - step] if above and i >= step else 0
            predicted = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
            out.append((v - predicted) & 255)
        above = row
    return bytes(out)


def replace_idat(data, stream, pieces=1):
    parts = chunks(data)
    at = next(i for i, (k, _) in enumerate(parts) if k == b"IDAT")
    rest = [p for p in parts[at:] if p[0] != b"IDAT"]
    size = -(-len(stream) // pieces)
    idats = [(b"IDAT", stream[i:i + size]) for i in range(0, len(stream), size)]
    return assemble(parts[:at] + idats + rest)


def compress(raw, **options):
    packer = zlib.compressobj(**options)
    return packer.compress(raw) + packer.flush()


def refiltered(name, base, rows, kinds, step, expected, manifest):
    """Writes `base` with its scanlines filtered our way; ImageMagick must still read the source pixels."""
    data = replace_idat(base, compress(filtered(rows, kinds, step), level=9))
    write_file(name, data, manifest)
    with open(os.path.join(OUT, name + ".rgba"), "rb") as f:
        if f.read() != expected:
            sys.exit(f"{name}: ImageMagick reads other pixels than were filtered")


def filters(manifest):
    w, h = 24, 16
    _, pixels = pattern(w, h, 4, 8, seed=42)
    base = encode("filter_none", w, h, "rgba", 8, pixels, 6, 8, 0)
    rows = [pixels[y * w * 4:(y + 1) * w * 4] for y in range(h)]
    for kind, label in enumerate(["none", "sub", "up", "average", "paeth"]):
        refiltered(f"filter_{label}", base, rows, [kind], 4, pixels, manifest)

    # 16-bit RGB steps six bytes; every row a different filter, so each sees every kind of row above it.
    values, rgb16 = pattern(w, h, 3, 16, seed=5)
    base = encode("filter_mixed_rgb16", w, h, "rgb", 16, rgb16, 2, 16, 0)
    rows = [rgb16[y * w * 6:(y + 1) * w * 6] for y in range(h)]
    expected = bytes(v for i in range(0, len(values), 3) for v in (values[i] >> 8, values[i + 1] >> 8,
                                                                    values[i + 2] >> 8, 255))
    refiltered("filter_mixed_rgb16", base, rows, [4, 3, 2, 1, 0, 3, 4, 1, 2], 6, expected, manifest)

    # Rows of 1-bit samples step one byte, not one pixel.
    w, h = 29, 9
    values, grey = pattern(w, h, 1, 8, seed=3, levels=[0, 255])
    base = encode("filter_mixed_depth1", w, h, "gray", 8, grey, 0, 1, 0)
    rows = []
    for y in range(h):
        bits = [1 if v else 0 for v in values[y * w:(y + 1) * w]] + [0] * 7
        rows.append(bytes(sum(bits[i + k] << (7 - k) for k in range(8)) for i in range(0, w, 8)))
    expected = bytes(c for v in values for c in (v, v, v, 255))
    refiltered("filter_mixed_depth1", base, rows, [1, 4, 3, 2], 1, expected, manifest)


def streams(manifest):
    w, h = 24, 16
    _, pixels = pattern(w, h, 4, 8, seed=43)
    base = encode("stream_fixed_huffman", w, h, "rgba", 8, pixels, 6, 8, 0)
    raw = zlib.decompress(b"".join(b for k, b in chunks(base) if k == b"IDAT"))
    write_file("stream_fixed_huffman", replace_idat(base, compress(raw, level=9, strategy=zlib.Z_FIXED)),
               manifest)
    write_file("stream_stored", replace_idat(base, compress(raw, level=0)), manifest)
    write_file("stream_split_idat", replace_idat(base, compress(raw, level=6, wbits=9), pieces=3), manifest)
    # Long matches reaching back across many rows.
    rand = lcg(9)
    tile = bytes(next(rand) % 256 for _ in range(12 * 4 * 10))
    rows = [tile[(y % 10) * 48:(y % 10) * 48 + 48] * 4 for y in range(40)]
    data = encode("stream_repeats", 48, 40, "rgba", 8, b"".join(rows), 6, 8, 0)
    write_file("stream_repeats", data, manifest)


def small_sizes(manifest):
    for name, w, h, interlace in [("size_1x1", 1, 1, 0), ("size_1x1_interlaced", 1, 1, 1),
                                  ("size_3x2_interlaced", 3, 2, 1), ("size_1x9_interlaced", 1, 9, 1),
                                  ("size_40x3_interlaced", 40, 3, 1)]:
        _, pixels = pattern(w, h, 4, 8, seed=w * 10 + h)
        data = encode(name, w, h, "rgba", 8, pixels, 6, 8, interlace)
        check(name, data, 6, 8, interlace)
        write_file(name, data, manifest)


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith((".png", ".rgba")) or old == "manifest.txt":
            os.remove(os.path.join(OUT, old))
    manifest = []
    grey_and_colour(manifest)
    palettes(manifest)
    colour_keys(manifest)
    filters(manifest)
    streams(manifest)
    small_sizes(manifest)
    with open(os.path.join(OUT, "manifest.txt"), "w") as f:
        f.write("\n".join(sorted(manifest)) + "\n")


if __name__ == "__main__":
    main()
