#!/usr/bin/env python3
"""Draws the analyser's tool-bar strip and program icon as PNG files.

Usage: python3 tools/draw_icons.py [output folder]   (default Tonvista/res)

Writes toolbar.png (29 images of 16x15 side by side, in the tool bar's
button order) and korvex.png (256 px) with korvex-48.png, korvex-32.png and
korvex-16.png. Only the standard library is used (PNG through zlib).

The tool-bar images keep to the sixteen colours of a classic 4-bit palette
with hard edges and dark outlines, so that they stay crisp at 16x15 and their
greyed form (light and dark reduced to two greys) still shows the shape.
"""

import math
import os
import struct
import sys
import zlib

W, H = 16, 15

PALETTE = {
    '.': None,
    'k': (0, 0, 0),
    'w': (255, 255, 255),
    'g': (128, 128, 128),
    'l': (192, 192, 192),
    'y': (255, 255, 0),
    'o': (128, 128, 0),
    'b': (0, 0, 255),
    'n': (0, 0, 128),
    'r': (255, 0, 0),
    'm': (128, 0, 0),
    'e': (0, 255, 0),
    'G': (0, 128, 0),
    'c': (0, 255, 255),
    't': (0, 128, 128),
    'p': (255, 0, 255),
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[None] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = PALETTE[c] if isinstance(c, str) else c

    def art(self, x0, y0, rows):
        """Pixel art: one string per row, '.' leaves the pixel alone."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch != '.':
                    self.set(x0 + i, y0 + j, ch)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, corners included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def disc(self, cx, cy, r, fill, outline='k'):
        """A disc about a pixel centre (cx, cy may be halves) with a one-pixel outline."""
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if d <= r - 0.5:
                    self.set(x, y, fill)
                elif d <= r + 0.5 and outline:
                    self.set(x, y, outline)

    def shape(self, inside, fill, outline='k'):
        """Pixels where inside(x, y) holds, those at the shape's edge in the outline colour."""
        mask = [[inside(x, y) for x in range(self.w)] for y in range(self.h)]

        def edge(x, y):
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < self.w and 0 <= ny < self.h) or not mask[ny][nx]:
                    return True
            return False

        for y in range(self.h):
            for x in range(self.w):
                if mask[y][x]:
                    self.set(x, y, outline if edge(x, y) else fill)

    def curve(self, f, x0, x1, c, thick=1):
        """y = f(x) drawn column by column, joined vertically."""
        last = None
        for x in range(x0, x1 + 1):
            y = int(round(f(x)))
            if last is None:
                last = y
            for yy in range(min(last, y), max(last, y) + 1):
                for t in range(thick):
                    self.set(x, yy + t, c)
            last = y


# Small parts the images share.
DOC = [
    "kkkkkkk...",
    "kwwwwwkk..",
    "kwwwwwkwk.",
    "kwwwwwkkkk",
    "kwggggggwk",
    "kwwwwwwwwk",
    "kwggggggwk",
    "kwwwwwwwwk",
    "kwggggggwk",
    "kwwwwwwwwk",
    "kwggggggwk",
    "kwwwwwwwwk",
    "kkkkkkkkkk",
]

RED_X = [
    "rr...rr",
    "rrr.rrr",
    ".rrrrr.",
    "..rrr..",
    ".rrrrr.",
    "rrr.rrr",
    "rr...rr",
]

FLOPPY = [
    "kkkkkkkkkkkkk",
    "knkwwwwwwwknk",
    "knkwggggwwknk",
    "knkwwwwwwwknk",
    "knkwggggwwknk",
    "knkkkkkkkkknk",
    "knnnnnnnnnnnk",
    "knnkkkkkkknnk",
    "knnkllkklknnk",
    "knnkllkklknnk",
    "knnkllllllknk",
    ".kkkkkkkkkkkk",
]

SMALL_FLOPPY = [
    "kkkkkkkkkk",
    "knkwwwwknk",
    "knkwggwknk",
    "knkkkkkknk",
    "knnnnnnnnk",
    "knnkkkknnk",
    "knnkllknnk",
    "knnkllknnk",
    ".kkkkkkkkk",
]

ARROW_RIGHT = [
    "...k...",
    "...kk..",
    "kkkkek.",
    "keeeeek",
    "kkkkek.",
    "...kk..",
    "...k...",
]

SMALL_FOLDER = [
    ".kkk.....",
    "kyyyk....",
    "kkkkkkkkk",
    "kyyyyyyyk",
    "kyyyyyyyk",
    "kyyyyyyyk",
    "kkkkkkkkk",
]


def img_open(c):
    c.art(0, 1, [
        "..kkkk..........",
        ".kooook.........",
        "kooooookkkkkk...",
        "koooooooooooook.",
        "kooookkkkkkkkkkk",
        "koookyyyyyyyyyyk",
        "koookyyyyyyyyyk.",
        "kookyyyyyyyyyyk.",
        "kookyyyyyyyyyk..",
        "kokyyyyyyyyyyk..",
        "kokyyyyyyyyyk...",
        "kkkkkkkkkkkkk...",
    ])


def img_close(c):
    c.art(1, 1, DOC)
    c.art(8, 7, RED_X)


def img_close_all(c):
    c.art(0, 0, DOC[:10])
    c.art(4, 2, DOC)
    c.art(9, 8, RED_X)


def img_save_as(c):
    c.art(1, 1, FLOPPY)


def img_save_and_open(c):
    c.art(0, 0, SMALL_FLOPPY)
    c.art(7, 8, SMALL_FOLDER)
    c.art(10, 1, ["..k..", "..kk.", "kkkek", "..kk.", "..k.."])


def img_save_freq(c):
    c.art(0, 0, SMALL_FLOPPY)
    # a small spectrum: bars rising and falling
    c.frame(7, 6, 15, 14, 'k')
    c.rect(8, 7, 14, 13, 'w')
    for x, top in zip(range(8, 15), (11, 8, 9, 12, 10, 12, 13)):
        c.rect(x, top, x, 13, 'b')


def img_import_uff(c):
    c.art(5, 1, DOC)
    # measurement points on a grid inside the page
    for x, y in ((7, 10), (9, 7), (11, 9), (13, 6)):
        c.rect(x, y, x, y, 'r')
    c.art(0, 5, ARROW_RIGHT)


def img_import_mp3(c):
    # an eighth note pair
    c.art(6, 1, [
        "....kkkkkk",
        "....knnnnk",
        "....kkkkkk",
        "....k....k",
        "....k....k",
        "....k....k",
        "....k....k",
        "..kkk..kkk",
        ".knnk.knnk",
        ".knnk.knnk",
        "..kk...kk.",
    ])
    c.art(0, 5, ARROW_RIGHT)


def img_range(c):
    c.rect(4, 2, 11, 12, 'c')
    for y in range(1, 14):
        c.set(3, y, 'k')
        c.set(12, y, 'k')
    c.curve(lambda x: 7 - 4 * math.sin((x - 0) * 2 * math.pi / 8), 0, 15, 'n')


def img_move(c):
    c.art(0, 3, [
        "...k........k...",
        "..kk........kk..",
        ".kbkkkkkkkkkkbk.",
        "kbbbbbbbbbbbbbbk",
        "kbbbbbbbbbbbbbbk",
        ".kbkkkkkkkkkkbk.",
        "..kk........kk..",
        "...k........k...",
    ])


def img_zoom(c):
    c.disc(6, 6, 5.2, 'c')
    c.set(4, 3, 'w')
    c.set(3, 4, 'w')
    c.rect(4, 6, 8, 6, 'n')
    c.rect(6, 4, 6, 8, 'n')
    for i in range(4):
        c.rect(10 + i, 10 + i, 11 + i, 11 + i, 'k')
    c.set(15, 14, 'k')


def img_view_setting(c):
    c.art(0, 2, [
        ".....kkkkkk.....",
        "...kkwwwwwwkk...",
        "..kwwwkkkkwwwk..",
        ".kwwwkbbbbkwwwk.",
        "kwwwkbbkkbbkwwwk",
        "kwwwkbbkkbbkwwwk",
        ".kwwwkbbbbkwwwk.",
        "..kwwwkkkkwwwk..",
        "...kkwwwwwwkk...",
        ".....kkkkkk.....",
    ])


def gear(c, cx, cy, scale=1.0):
    """A gear of eight teeth about (cx, cy), 15 pixels across at scale 1."""
    def inside(x, y):
        dx, dy = (x - cx) / scale, (y - cy) / scale
        r = math.hypot(dx, dy)
        if r < 1.9:
            return False
        if r <= 4.9:
            return True
        u, v = (dx + dy) / math.sqrt(2), (dx - dy) / math.sqrt(2)
        return r <= 7.3 and (min(abs(dx), abs(dy)) <= 1.5 or min(abs(u), abs(v)) <= 1.5)
    c.shape(inside, 'l')


def img_option(c):
    gear(c, 7.5, 7)


def img_display_range(c):
    # a value axis with a double arrow marking its span
    for y in range(0, 15):
        c.set(3, y, 'k')
    for x in range(3, 16):
        c.set(x, 14, 'k')
    for y in (2, 7, 12):
        c.set(2, y, 'k')
    c.art(8, 0, [
        "..k..",
        ".krk.",
        "krrrk",
        "kkrkk",
        "..r..",
        "..r..",
        "..r..",
        "..r..",
        "..r..",
        "kkrkk",
        "krrrk",
        ".krk.",
        "..k..",
    ])
    c.rect(5, 0, 14, 0, 'g')
    c.rect(5, 12, 14, 12, 'g')


def img_level_meter(c):
    for x0 in (2, 9):
        c.frame(x0, 0, x0 + 4, 14, 'k')
        c.rect(x0 + 1, 1, x0 + 3, 13, 'w')
    levels = ((2, 4), (9, 7))
    for x0, top in levels:
        for y in range(top, 14):
            col = 'r' if y < 4 else ('y' if y < 7 else 'e')
            c.rect(x0 + 1, y, x0 + 3, y, col)
    c.rect(3, 4, 5, 4, 'r')


def img_play(c):
    c.shape(lambda x, y: 1 <= y <= 13 and 3 <= x <= 3 + (6 - abs(y - 7)) * 1.75, 'G')
    c.line(4, 3, 4, 11, 'e')


def img_pause(c):
    for x0 in (3, 9):
        c.frame(x0, 2, x0 + 3, 12, 'k')
        c.rect(x0 + 1, 3, x0 + 2, 11, 'b')


def img_stop(c):
    c.frame(2, 2, 12, 12, 'k')
    c.rect(3, 3, 11, 11, 'n')
    c.rect(3, 3, 10, 3, 'b')
    c.rect(3, 3, 3, 10, 'b')


def img_record(c):
    c.disc(7.5, 7, 5.6, 'r')
    c.set(5, 4, 'w')
    c.set(4, 5, 'w')


def img_record_sequential(c):
    c.disc(10, 7, 4.6, 'm')
    c.disc(5, 7, 4.6, 'r')
    c.set(3, 5, 'w')
    c.set(4, 4, 'w')


def img_clear(c):
    # a waste bin
    c.art(1, 0, [
        "....kkkkk.....",
        "kkkkkkkkkkkkkk",
        "kllllllllllllk",
        "kkkkkkkkkkkkkk",
        ".kwlglglglglk.",
        ".kwlglglglglk.",
        ".kwlglglglglk.",
        ".kwlglglglglk.",
        ".kwlglglglglk.",
        ".kwlglglglglk.",
        ".kwlglglglglk.",
        ".kwlglglglglk.",
        "..kkkkkkkkkk..",
    ])


def img_data_list(c):
    c.frame(0, 0, 15, 14, 'k')
    c.rect(1, 1, 14, 13, 'w')
    c.rect(1, 1, 14, 2, 'n')
    for i, y in enumerate((4, 7, 10)):
        c.rect(2, y, 3, y + 1, 'r' if i == 0 else 'b')
        c.rect(5, y, 13 - 2 * (i % 2), y, 'k')
        c.rect(5, y + 1, 10, y + 1, 'g')


def img_correlation(c):
    for y in range(0, 15):
        c.set(7, y, 'g')
    for x in range(0, 16):
        c.set(x, 11, 'k')
    c.curve(lambda x: 11 - 10 * (1 if x == 7 else math.sin(1.6 * (x - 7)) / (1.6 * (x - 7))),
            0, 15, 'r')


def img_sine_wave(c):
    c.curve(lambda x: 8 - 5 * math.sin((x - 1) * 2 * math.pi / 12), 1, 14, 'b', thick=2)
    c.art(11, 0, ["..y..", ".yyy.", "yyyyy", ".yyy.", "..y.."])
    c.set(13, 2, 'w')


def img_morlap(c):
    # a waveform being reworked with a pencil
    c.curve(lambda x: 5 - 4 * math.sin(x * 2 * math.pi / 10), 0, 15, 'b', thick=2)
    c.art(6, 5, [
        "......kk.",
        ".....krrk",
        "....kyykk",
        "...kyyyk.",
        "..kyyyk..",
        ".kwyyk...",
        ".kwwk....",
        "kkkk.....",
        "kk.......",
    ])


def img_pick_up(c):
    c.art(0, 0, [
        "...k.......k....",
        "...kk.....kk....",
        "....kk...kk.....",
        "....kwk.kwk.....",
        ".....kwkwk......",
        "......kwk.......",
        ".......k........",
        "......kkk.......",
        ".....kk.kk......",
        "..rrrk...krrr...",
        ".rr..rr.rr..rr..",
        ".r....r.r....r..",
        ".rr..rr.rr..rr..",
        "..rrrr...rrrr...",
    ])


GLYPH_QUESTION = [
    ".www.",
    "ww.ww",
    "...ww",
    "..ww.",
    "..w..",
    ".....",
    "..w..",
]

GLYPH_I = [
    ".ww.",
    "....",
    "www.",
    ".ww.",
    ".ww.",
    ".ww.",
    "wwww",
]


def img_help(c):
    c.disc(7.5, 7, 6.6, 'b', 'n')
    c.art(6, 4, GLYPH_QUESTION)


def img_help_latest(c):
    c.disc(7.5, 7, 6.6, 'c', 'n')
    # meridians and parallels of a globe
    for y in range(1, 14):
        c.set(7, y, 'n')
        c.set(8, y, 'n')
    for y in range(2, 13):
        dx = int(round(3.5 * math.sqrt(max(0.0, 1 - ((y - 7) / 5.6) ** 2))))
        c.set(7 - dx, y, 'n')
        c.set(8 + dx, y, 'n')
    for y in (4, 10):
        for x in range(2, 14):
            if c.px[y][x] is not None:
                c.set(x, y, 'n')
    for x in range(1, 15):
        c.set(x, 7, 'n')
    c.rect(3, 5, 5, 6, 'G')
    c.rect(10, 8, 12, 9, 'G')


def img_version(c):
    c.disc(7.5, 7, 6.6, 't', 'k')
    c.art(6, 4, GLYPH_I)


# Button order of the tool bar: one image per command.
IMAGES = [
    ("FileOpen", img_open),
    ("FileClose", img_close),
    ("FileCloseAll", img_close_all),
    ("FileSaveAs", img_save_as),
    ("FileSaveAndOpen", img_save_and_open),
    ("FileSaveFreq", img_save_freq),
    ("FileImportUff", img_import_uff),
    ("FileImportMp3", img_import_mp3),
    ("EditRange", img_range),
    ("EditMove", img_move),
    ("EditZoom", img_zoom),
    ("ViewViewSetting", img_view_setting),
    ("ViewOption", img_option),
    ("ViewDisplayRange", img_display_range),
    ("ViewLevelMeter", img_level_meter),
    ("SoundPlay", img_play),
    ("SoundPause", img_pause),
    ("SoundStop", img_stop),
    ("SoundRecord", img_record),
    ("SoundRecordSequential", img_record_sequential),
    ("SoundClear", img_clear),
    ("ToolDataList", img_data_list),
    ("ToolCorrelation", img_correlation),
    ("ToolSineWave", img_sine_wave),
    ("ToolMorlap", img_morlap),
    ("ToolPickUp", img_pick_up),
    ("HelpHelp", img_help),
    ("HelpLatest", img_help_latest),
    ("HelpVersion", img_version),
]


def write_png(path, w, h, rgba_rows):
    raw = b''.join(b'\x00' + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def strip_rows():
    rows = [[] for _ in range(H)]
    for _, draw in IMAGES:
        c = Canvas(W, H)
        draw(c)
        for y in range(H):
            for x in range(W):
                p = c.px[y][x]
                rows[y].extend((0, 0, 0, 0) if p is None else (p[0], p[1], p[2], 255))
    return rows


# The program icon: a dark rounded tile with spectrum bars in the colours of
# a sonograph palette and a white waveform across them.
def icon_coverage(size, sub):
    """RGBA rows for one icon size, sub x sub samples per pixel."""
    def colour_at(u, v):
        # u, v in 0..1 over the tile
        m = 0.06
        if u < m or v < m or u > 1 - m or v > 1 - m:
            return None
        x, y = (u - m) / (1 - 2 * m), (v - m) / (1 - 2 * m)
        rad = 0.2
        cx = min(max(x, rad), 1 - rad)
        cy = min(max(y, rad), 1 - rad)
        if math.hypot(x - cx, y - cy) > rad:
            return None
        # the waveform
        periods = 2 if size > 24 else 1
        wave = 0.27 - 0.12 * math.sin((x - 0.1) / 0.8 * periods * 2 * math.pi)
        slope = 0.12 * periods * 2 * math.pi / 0.8
        thick = {256: 0.03, 48: 0.045, 32: 0.055}.get(size, 0.07)
        thick *= math.sqrt(1 + (slope * math.cos((x - 0.1) / 0.8 * periods * 2 * math.pi)) ** 2)
        if 0.1 < x < 0.9 and abs(y - wave) < thick:
            return (255, 255, 255)
        # spectrum bars
        bars = 5 if size <= 16 else 7
        left, right = 0.14, 0.86
        if left <= x < right and y < 0.86:
            k = int((x - left) / (right - left) * bars)
            f = (x - left) / (right - left) * bars - k
            gap = 0.18 if size > 16 else 0.25
            if f > gap / 2 and f < 1 - gap / 2:
                height = (0.40, 0.32, 0.22, 0.28, 0.16, 0.24, 0.12)[k if bars == 7 else (0, 1, 2, 4, 6)[k]]
                top = 0.86 - height
                if y >= top:
                    t = (y - top) / height  # 0 at the bar's top
                    return palette(1 - t * 0.8)
        # background: deep blue to teal
        return (int(10 + 10 * y), int(30 + 60 * y), int(90 + 50 * y))

    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            n = 0
            for sy in range(sub):
                for sx in range(sub):
                    col = colour_at((px + (sx + 0.5) / sub) / size, (py + (sy + 0.5) / sub) / size)
                    if col is not None:
                        n += 1
                        for i in range(3):
                            acc[i] += col[i]
            if n == 0:
                row.extend((0, 0, 0, 0))
            else:
                row.extend((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (sub * sub)))
        rows.append(row)
    return rows


def palette(t):
    """A sonograph-like colour scale: blue, cyan, green, yellow, red for t in 0..1."""
    stops = [(0.0, (40, 60, 220)), (0.3, (0, 200, 230)), (0.55, (40, 210, 60)), (0.8, (250, 230, 30)),
             (1.0, (240, 40, 30))]
    t = min(max(t, 0.0), 1.0)
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return tuple(int(c0[i] + (c1[i] - c0[i]) * f) for i in range(3))
    return stops[-1][1]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'Tonvista', 'res')
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, 'toolbar.png'), W * len(IMAGES), H, strip_rows())
    for size, name in ((256, 'korvex.png'), (48, 'korvex-48.png'), (32, 'korvex-32.png'), (16, 'korvex-16.png')):
        write_png(os.path.join(out, name), size, size, icon_coverage(size, 4 if size > 48 else 6))
    print('wrote', out)


if __name__ == '__main__':
    main()
