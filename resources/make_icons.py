#!/usr/bin/env python3
"""Draws the program's icons (a small chessboard; busy frames with a dot running round; paused bars) and
writes them as .ico files with 32-bit images. Run once; the .ico files are kept with the resources."""
import math, os, struct

LIGHT = (0xEB, 0xE3, 0xC3)
DARK = (0x8B, 0x5A, 0x2B)

def board(size, x, y):
    cell = size // 4
    return LIGHT if ((x // cell) + (y // cell)) % 2 == 0 else DARK

def program(size):
    return lambda x, y: board(size, x, y) + (255,)

def busy(size, frame):
    def pixel(x, y):
        r, g, b = board(size, x, y)
        cx = cy = (size - 1) / 2
        angle = frame * math.pi / 4
        dx, dy = cx + math.cos(angle) * size * 0.3, cy - math.sin(angle) * size * 0.3
        if (x - dx) ** 2 + (y - dy) ** 2 <= (size * 0.16) ** 2:
            return (0x22, 0xCC, 0x22, 255)
        return (r, g, b, 255)
    return pixel

def paused(size):
    def pixel(x, y):
        bar = size // 5
        if size // 4 <= y < size - size // 4 and (bar <= x < 2 * bar or 3 * bar <= x < 4 * bar):
            return (0x20, 0x20, 0xC0, 255)
        return board(size, x, y) + (255,)
    return pixel

def write_ico(path, images):
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for size, pixel in images:
        header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        xor = bytearray()
        for row in range(size - 1, -1, -1):
            for col in range(size):
                r, g, b, a = pixel(col, row)
                xor += bytes((b, g, r, a))
        mask_row = ((size + 31) // 32) * 4
        blob = header + bytes(xor) + bytes(mask_row * size)
        entries.append(struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)))
        for e in entries: f.write(e)
        for b in blobs: f.write(b)

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'icons')
os.makedirs(here, exist_ok=True)
write_ico(os.path.join(here, 'program.ico'), [(32, program(32)), (16, program(16))])
write_ico(os.path.join(here, 'program_small.ico'), [(16, program(16))])
write_ico(os.path.join(here, 'busy.ico'), [(32, busy(32, 0)), (16, busy(16, 0))])
write_ico(os.path.join(here, 'paused.ico'), [(32, paused(32)), (16, paused(16))])
for frame in range(8):
    write_ico(os.path.join(here, 'busy%d.ico' % (frame + 1)), [(16, busy(16, frame)), (32, busy(32, frame))])
