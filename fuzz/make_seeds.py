#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets into fuzz/seeds/<target>/."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, color_type, depth, rows, plte=None, trns=None, gama=None):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0))
    if gama:
        out += chunk(b"gAMA", struct.pack(">I", int(gama * 100000)))
    if plte:
        out += chunk(b"PLTE", plte)
    if trns:
        out += chunk(b"tRNS", trns)
    raw = b"".join(b"\x00" + r for r in rows)
    out += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    return out


def write(target, name, data):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


pngs = {
    "gray1.png": png(9, 2, 0, 1, [b"\xaa\x80", b"\x55\x00"]),
    "gray8-trns.png": png(3, 2, 0, 8, [b"\x00\x80\xff", b"\x10\x20\x30"], trns=b"\x00\x80"),
    "rgb8-gama.png": png(2, 2, 2, 8, [b"\xff\x00\x00\x00\xff\x00", b"\x00\x00\xff\x80\x80\x80"], gama=1.0),
    "rgba16.png": png(1, 2, 6, 16, [b"\x12\x34" * 4, b"\xff\xff" * 4]),
    "graya8.png": png(2, 1, 4, 8, [b"\x40\xff\x80\x00"]),
    "pal4-trns.png": png(4, 1, 3, 4, [b"\x01\x23"], plte=bytes(range(48)), trns=b"\x00\x80"),
}
for name, data in pngs.items():
    write("png", name, data)
    write("palette", "0-" + name, b"\x00" + data)

table = bytes((i * 7) % 256 for i in range(768))
write("palette", "1-image.pcx", b"\x01" + b"\x0a" * 128 + b"\x0c" + table)
write("palette", "2-table.act", b"\x02" + table)


def project(sprites, palettes, pool):
    header = bytearray(2272)
    header[0:8] = b"Velmora\x00"
    header[8], header[9], header[10] = 1, 0, 1
    header[16:16 + 14] = b"/home/u/chars/"
    struct.pack_into("<HH", header, 2064, len(sprites) + 10, len(palettes) + 10)
    struct.pack_into("<HH", header, 2096, len(sprites), len(palettes))
    struct.pack_into("<IIII", header, 2192, 0, 0, len(pool) + 1024, len(pool))
    header[2256:2266] = bytes([4, 2, 0, 0, 0, 1, 1, 0, 0, 1])
    body = b""
    for group, image, offset in sprites:
        rec = bytearray(640)
        struct.pack_into("<hhhhhhBBxxi", rec, 0, group, image, 10, 20, 1, 1, 0, 223, offset)
        body += rec
    for group, number, offset in palettes:
        body += struct.pack("<hhBBxxi", group, number, 0, 255, offset)
    return bytes(header) + body + pool


pool = b"/home/u/chars/a.png\x00b.png\x00pal.act\x00"
write("project", "two-sprites.velmp", project([(0, 0, 0), (5, 1, 20)], [(1, 1, 26)], pool))
write("project", "empty.velmp", project([], [], b""))


# AIR: the first byte chooses an AIR file (even) or a definition file (odd) and an edit.
air = (b"\xef\xbb\xbf; Standing\r\n[Begin Action 000]\r\nClsn2Default: 2\r\n"
       b" Clsn2[0] = -13,  0, 16,-79\r\n Clsn2[1] =   4,-79,-13,-93\r\n0,0, 0,0, 10\r\n"
       b"Loopstart\r\nClsn1: 1\r\n Clsn1[0] = 1,2,3,4\r\n0,1, 5,-3, 7, H, AS255D128\r\n"
       b"\r\n[Begin Action 20] ;walk\r\n20,0, 0,0, 3, , A\r\n20,1, 0,0, -1")
for k in range(8):
    write("air", "character-%d.air" % k, bytes([k * 2 + (k << 4)]) + air)
write("air", "screen.def", b"\x01[Files]\nspr = a.sff\n[Begin Action 10]\n10,0, 0,0, -1\n[Lifebar]\nx = 1\n")
write("air", "junk.air", b"\x00[Begin Action 1]\nInterpolate Offset\n1,1,0,0,1,,,2\r")


# LZ5: the first byte below 64 takes the rest as pixels; from 64 on it shapes rows.
write("lz5", "random.bin", bytes([0]) + bytes((i * 37 + i // 7) % 256 for i in range(3000)))
write("lz5", "runs.bin", bytes([1]) + bytes([5] * 300 + [0] * 500 + [31] * 70))
write("lz5", "wide-rows.bin", bytes([100, 120]) + bytes((i * 11) % 256 for i in range(600)))
write("lz5", "many-rows.bin", bytes([127, 40]) + bytes((i * 5 + 3) % 256 for i in range(400)))


# SFF version 1.01: two sprites, the second taking the first's palette, and a third linked.
def pcx_v1(width, height, rows, palette):
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 320, 200)
    header += (palette or bytes(48))[:48] + b"\x00\x01" + struct.pack("<HHHH", width, 1, width, height)
    header = header.ljust(128, b"\x00")
    data = b""
    for row in rows:
        for value in row:
            data += bytes([0xC1, value]) if value >= 0xC0 else bytes([value])
    return header + data + b"\x0c" + (palette or b"")


def sff_v1(sprites):
    out = b"ElecbyteSpr\x00" + bytes([0, 1, 0, 1]) + struct.pack("<IIII", 1, len(sprites), 512, 32)
    out = out.ljust(512, b"\x00")
    for (group, number, axis, data, same, link) in sprites:
        at = len(out)
        length = 0 if link is not None else len(data) + (768 if same else 0)
        out += struct.pack("<IIhhhhHB", at + 32 + len(data), length, axis[0], axis[1], group, number,
                           link or 0, 1 if same else 0).ljust(32, b"\x00") + data
    return out


palette = bytes((i * 5) % 64 * 255 // 63 for i in range(768))
write("sff", "old-v1.sff", sff_v1([
    (0, 0, (1, -2), pcx_v1(3, 2, [b"\x01\x02\xc5", b"\x00\x03\x00"], palette), False, None),
    (0, 1, (0, 0), pcx_v1(1, 1, [b"\x07"], None), True, None),
    (9, 9, (5, 5), b"", False, 0),
]))
