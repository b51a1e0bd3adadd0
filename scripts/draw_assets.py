#!/usr/bin/env python3
"""Draws Tavrin's logo (assets/logo.png), window icon (assets/icon.ico) and
the desktop icons of the installed program (packaging/icons/SIZE.png).

All are drawn here from shapes: a floppy disk with a play mark, and under it
the name in a blocky DOS-style pixel font. Run it again after changing it;
the images are checked in.
"""
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
DESKTOP_ICONS = ROOT / "packaging" / "icons"
DESKTOP_ICON_SIZES = (48, 64, 128, 256)

INK = (38, 50, 72)          # disk body and letters
SHUTTER = (196, 204, 214)   # metal shutter
LABEL = (250, 246, 238)     # paper label
ACCENT = (226, 88, 62)      # play mark and underline

# 5x7 glyphs of the letters of the name.
GLYPHS = {
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
}


def inside_round_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def disk_colour(x, y, size):
    """Colour of the floppy disk at (x, y) in a square of `size`, or None."""
    u, v = x / size, y / size
    if not inside_round_rect(u, v, 0.04, 0.04, 0.96, 0.96, 0.08):
        return None
    if u > 0.82 and v < 0.18:  # the cut corner
        if u - 0.82 > 0.18 - v:
            return None
    if 0.26 <= u <= 0.70 and 0.04 <= v <= 0.34:
        if 0.52 <= u <= 0.62 and 0.09 <= v <= 0.29:
            return INK
        return SHUTTER
    if inside_round_rect(u, v, 0.16, 0.46, 0.84, 0.90, 0.04):
        if inside_triangle(u, v, (0.40, 0.54), (0.40, 0.82), (0.64, 0.68)):
            return ACCENT
        return LABEL
    return INK


def render(width, height, draw, samples=4):
    """RGBA rows from draw(x, y) -> colour or None, supersampled."""
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = draw(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row += bytes(round(a / hits) for a in acc) + bytes([round(255 * hits / samples ** 2)])
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png_bytes(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def logo():
    width, height = 200, 150
    disk = 92
    disk_left = (width - disk) / 2
    cell = 4
    name = "TAVRIN"
    text_w = (len(name) * 6 - 1) * cell
    text_left = (width - text_w) // 2
    text_top = 104

    def draw(x, y):
        c = disk_colour(x - disk_left, y - 2, disk)
        if c is not None:
            return c
        gx, gy = int((x - text_left) // cell), int((y - text_top) // cell)
        if 0 <= gy < 7 and 0 <= gx < len(name) * 6 and gx % 6 < 5:
            if GLYPHS[name[gx // 6]][gy][gx % 6] == "1":
                return INK
        if text_top + 8 * cell + 2 <= y < text_top + 8 * cell + 6 and text_left <= x < text_left + text_w:
            return ACCENT
        return None

    return png_bytes(width, height, render(width, height, draw))


def disk_png(size):
    return png_bytes(size, size, render(size, size, lambda x, y: disk_colour(x, y, size)))


def icon():
    """An .ico holding PNG images of the disk at the usual sizes."""
    images = [(s, disk_png(s)) for s in (16, 32, 48, 256)]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    for size, data in images:
        dim = 0 if size == 256 else size
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + directory + b"".join(data for _, data in images)


if __name__ == "__main__":
    (ASSETS / "logo.png").write_bytes(logo())
    (ASSETS / "icon.ico").write_bytes(icon())
    DESKTOP_ICONS.mkdir(parents=True, exist_ok=True)
    for size in DESKTOP_ICON_SIZES:
        (DESKTOP_ICONS / f"{size}.png").write_bytes(disk_png(size))
