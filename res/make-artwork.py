#!/usr/bin/env python3
"""Draws the program's pictures and writes them in the Windows formats the resource
script takes: icons 128 (idle) and 129 (new mail), 32 x 32 at 16 colours; bitmaps 133
and 135 (the About window's picture, normal and under the mouse), 85 x 85 at 256
colours; cursor 136, a pointing hand of 32 x 32 at 16 colours with its hot spot at the
fingertip (13, 1). For the Linux desktop's icon theme it also writes the idle icon as
PNGs of the usual sizes and as an SVG of its pixels (icons/hicolor/). Standard library
only; run it again after changing a drawing:

    python3 res/make-artwork.py [OUT_DIR]

OUT_DIR, res/ itself when not given, is where the files go (a test compares a fresh
set with the committed one).
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = HERE

# The sixteen colours of 4-bit icons and cursors (the classic VGA order), as (r, g, b).
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, NAVY, SILVER, GREY, RED, YELLOW, BLUE, WHITE = 0, 1, 4, 7, 8, 9, 11, 12, 15
CLEAR = None  # a transparent pixel of an icon or cursor


class Canvas:
    """A grid of palette indices; None is transparent."""

    def __init__(self, width, height, fill=CLEAR):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def get(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.pixels[y][x]
        return CLEAR

    def rect(self, x0, y0, x1, y1, colour):
        """Fills x0..x1, y0..y1, both ends included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            if width <= 1:
                self.put(int(round(x)), int(round(y)), colour)
            else:
                self.disc(x, y, width / 2, colour)

    def polygon(self, points, colour):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            crossings = []
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya <= y + 0.5 < yb) or (yb <= y + 0.5 < ya):
                    crossings.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            crossings.sort()
            for xa, xb in zip(crossings[::2], crossings[1::2]):
                for x in range(int(math.ceil(xa - 0.5)), int(math.floor(xb - 0.5)) + 1):
                    self.put(x, y, colour)

    def outline(self, inside, colour):
        """Paints colour on every pixel of the shape (a set of colours) that touches the outside."""
        edge = []
        for y in range(self.height):
            for x in range(self.width):
                if self.pixels[y][x] in inside:
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        if self.get(x + dx, y + dy) not in inside:
                            edge.append((x, y))
                            break
        for x, y in edge:
            self.pixels[y][x] = colour


# ---- drawings -------------------------------------------------------------------------

def envelope(c, body, line_colour, top=8, bottom=25):
    c.rect(2, top, 29, bottom, body)
    c.outline({body}, line_colour)
    # The flap: two lines from the upper corners to the middle.
    c.line(3, top + 1, 15.5, top + 10, line_colour)
    c.line(28, top + 1, 15.5, top + 10, line_colour)
    # The lower folds.
    c.line(3, bottom - 1, 12, top + 9, line_colour)
    c.line(28, bottom - 1, 19, top + 9, line_colour)


def idle_icon():
    """A quiet grey envelope: nothing waits."""
    c = Canvas(32, 32)
    envelope(c, SILVER, NAVY)
    return c


def mail_icon():
    """A bright yellow envelope with a large red badge: mail waits. At 16 x 16 the two
    differ in colour and in shape (the badge), not only in detail."""
    c = Canvas(32, 32)
    envelope(c, YELLOW, BLACK, top=11, bottom=29)
    c.disc(23.5, 8.5, 8, RED)
    c.outline({RED}, DARK_RED)
    c.rect(23, 3, 24, 10, WHITE)   # an exclamation mark
    c.rect(23, 12, 24, 13, WHITE)
    return c


def pointing_hand():
    """A hand with its index finger up; the fingertip is the hot spot (13, 1)."""
    c = Canvas(32, 32)
    shape = WHITE
    c.rect(12, 2, 15, 16, shape)        # index finger
    c.rect(13, 1, 14, 1, shape)         # its rounded tip
    c.rect(16, 10, 18, 17, shape)       # middle finger
    c.rect(19, 11, 21, 17, shape)       # ring finger
    c.rect(22, 12, 24, 18, shape)       # little finger
    c.rect(9, 16, 24, 25, shape)        # palm
    c.rect(10, 26, 23, 28, shape)       # wrist
    c.polygon([(5, 15), (8, 14), (12, 19), (12, 23), (9, 23)], shape)  # thumb
    c.outline({shape}, BLACK)
    # Creases between the fingers.
    for x, y0, y1 in ((16, 12, 16), (19, 12, 16), (22, 13, 17)):
        c.line(x, y0, x, y1, BLACK)
    assert c.get(13, 1) == BLACK, "the hot spot must sit on the fingertip"
    return c


def picture(hot):
    """The About window's picture: a quill over an envelope on a round blue field;
    under the mouse the field lights up and the quill turns gold."""
    size = 85
    palette = [(0, 0, 0)] * 256
    # 0..63: a blue ramp for the field; 64..127: a warm ramp for the glow; fixed colours after.
    for i in range(64):
        palette[i] = (0, int(i * 1.2), 80 + int(i * 2.7))
        palette[64 + i] = (255, 140 + i * 115 // 63, 40 + i * 2)
    INK, PAPER, QUILL, QUILL_EDGE, BACK, SHADOW = 200, 201, 202, 203, 204, 205
    palette[INK] = (20, 20, 60)
    palette[PAPER] = (250, 250, 240)
    palette[QUILL] = (255, 215, 0) if hot else (235, 235, 255)
    palette[QUILL_EDGE] = (160, 110, 0) if hot else (90, 90, 150)
    palette[BACK] = (0, 0, 96)
    palette[SHADOW] = (0, 0, 40)
    c = Canvas(size, size, BACK)
    centre = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - centre, y - centre) / (size / 2)
            if d <= 1.0:
                level = int((1.0 - d) * 63)
                c.put(x, y, (64 if hot else 0) + max(0, min(63, level)))
    # The envelope.
    c.rect(14, 40, 66, 70, PAPER)
    c.outline({PAPER}, INK)
    c.line(15, 41, 40, 58, INK)
    c.line(65, 41, 40, 58, INK)
    # The quill: a long leaf-shaped vane along a diagonal, with its nib at the lower left.
    vane = []
    for i in range(21):
        t = i / 20
        x, y = 30 + t * 45, 52 - t * 44
        w = math.sin(t * math.pi) * 7 + 1
        vane.append((x + w * 0.7, y + w * 0.7))
    for i in range(20, -1, -1):
        t = i / 20
        x, y = 30 + t * 45, 52 - t * 44
        w = math.sin(t * math.pi) * 7 + 1
        vane.append((x - w * 0.7, y - w * 0.7))
    c.polygon(vane, QUILL)
    c.outline({QUILL}, QUILL_EDGE)
    c.line(22, 62, 74, 8, QUILL_EDGE)  # the shaft
    c.line(22, 62, 18, 67, INK, width=2)  # the nib
    return c, palette


# ---- file formats ---------------------------------------------------------------------

def dib_4bit(canvas):
    """BITMAPINFOHEADER, palette, colour bits and mask of a 32 x 32 icon or cursor image."""
    w, h = canvas.width, canvas.height
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in VGA)
    colour = bytearray()
    mask = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        row = canvas.pixels[y]
        for x in range(0, w, 2):
            a = row[x] if row[x] is not None else 0
            b = row[x + 1] if row[x + 1] is not None else 0
            colour.append((a << 4) | b)
        bits = 0
        for x in range(w):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += bits.to_bytes(w // 8, 'big')
    return header + palette + bytes(colour) + bytes(mask)


def write_icon_or_cursor(path, canvas, hotspot=None):
    image = dib_4bit(canvas)
    kind = 1 if hotspot is None else 2
    planes_or_x, bits_or_y = (1, 4) if hotspot is None else hotspot
    data = struct.pack('<HHH', 0, kind, 1)
    data += struct.pack('<BBBBHHII', canvas.width, canvas.height, 16, 0, planes_or_x, bits_or_y, len(image), 22)
    write(path, data + image)


def write_bitmap_8bit(path, canvas, palette):
    w, h = canvas.width, canvas.height
    stride = (w + 3) & ~3
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        pixels += bytes(canvas.pixels[y]) + b'\0' * (stride - w)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(colours)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    write(path, header + info + colours + bytes(pixels))


# The icon theme's sizes; the 32 x 32 drawing is resampled by area, so the whole
# multiples keep its pixels sharp and the others blend at the edges.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def rgba(canvas, size):
    """The canvas resampled to size x size, as rows of (r, g, b, a) with a from 0 to 255;
    each target pixel averages the source area it covers, weighted by opacity."""
    scale = canvas.width / size
    rows = []
    for ty in range(size):
        row = []
        for tx in range(size):
            x0, x1, y0, y1 = tx * scale, (tx + 1) * scale, ty * scale, (ty + 1) * scale
            r = g = b = a = 0.0
            for sy in range(int(y0), int(math.ceil(y1))):
                hy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), int(math.ceil(x1))):
                    colour = canvas.pixels[sy][sx]
                    if colour is None:
                        continue
                    w = hy * (min(x1, sx + 1) - max(x0, sx))
                    cr, cg, cb = VGA[colour]
                    r, g, b, a = r + cr * w, g + cg * w, b + cb * w, a + w
            area = scale * scale
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / area)))
        rows.append(row)
    return rows


def png(rows):
    """An 8-bit RGBA PNG of the rows."""
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    raw = b''.join(b'\0' + bytes(v for pixel in row for v in pixel) for row in rows)
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def svg(canvas):
    """The canvas as squares of colour, one rectangle per run of a colour in a row."""
    shapes = []
    for y, row in enumerate(canvas.pixels):
        x = 0
        while x < canvas.width:
            end = x
            while end < canvas.width and row[end] == row[x]:
                end += 1
            if row[x] is not None:
                colour = '#%02x%02x%02x' % VGA[row[x]]
                shapes.append('<rect x="%d" y="%d" width="%d" height="1" fill="%s"/>' % (x, y, end - x, colour))
            x = end
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
            'shape-rendering="crispEdges">\n%s\n</svg>\n'
            % (canvas.width, canvas.height, canvas.width, canvas.height, '\n'.join(shapes))).encode('ascii')


def write_theme_icons(name, canvas):
    for size in THEME_SIZES:
        write('icons/hicolor/%dx%d/apps/%s.png' % (size, size, name), png(rgba(canvas, size)))
    write('icons/hicolor/scalable/apps/%s.svg' % name, svg(canvas))


def write(path, data):
    full = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'wb') as f:
        f.write(data)


def main():
    global OUT
    if len(sys.argv) > 2:
        sys.exit('usage: make-artwork.py [OUT_DIR]')
    if len(sys.argv) == 2:
        OUT = sys.argv[1]
    write_icon_or_cursor('icons/idle.ico', idle_icon())
    write_icon_or_cursor('icons/newmail.ico', mail_icon())
    write_theme_icons('quillbox', idle_icon())
    write_icon_or_cursor('cursors/hand.cur', pointing_hand(), hotspot=(13, 1))
    for name, hot in (('home.bmp', False), ('home-hot.bmp', True)):
        canvas, palette = picture(hot)
        write_bitmap_8bit('bitmaps/' + name, canvas, palette)


if __name__ == '__main__':
    main()
