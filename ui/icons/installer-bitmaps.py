#!/usr/bin/env python3
"""Makes the Windows installer's two pictures from the icon's PNG sizes: the
welcome and finish pages' picture (164 x 314) and the other pages' header
picture (150 x 57), the icon on white, as 24-bit BMP files, the format NSIS
takes. Only the standard library: the PNGs are 8-bit RGBA, not interlaced."""
import struct
import sys
import zlib
from pathlib import Path


def read_png(path):
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, chunks = 8, {}
    idat = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert (depth, colour, interlace) == (8, 6, 0), f"{path}: not 8-bit RGBA without interlacing"
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    image = bytearray()
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        image += row + bytes(stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    Path(path).write_bytes(header + info + image)


def picture(path, width, height, icon, left, top):
    icon_width, icon_height, rows = read_png(icon)

    def pixel(x, y):
        ix, iy = x - left, y - top
        if 0 <= ix < icon_width and 0 <= iy < icon_height:
            r, g, b, a = rows[iy][ix * 4:ix * 4 + 4]
            return tuple((c * a + 255 * (255 - a)) // 255 for c in (r, g, b))
        return (255, 255, 255)

    write_bmp(path, width, height, pixel)


if __name__ == "__main__":
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    picture(folder / "installer-welcome.bmp", 164, 314, folder / "kodrel-128.png", 18, 48)
    picture(folder / "installer-header.bmp", 150, 57, folder / "kodrel-48.png", 98, 4)
