#!/usr/bin/env python3
"""Draws the program's pictures and writes them in the formats the resource script and
the Linux desktop take: the three icons, 128 (idle), 129 (new mail) and 130 (an error),
drawn once as shapes and written as SVGs (the icon theme's icons/hicolor/scalable/), as
PNGs of each of the theme's sizes, and as Windows icons holding 16, 20, 24, 32 and 48 pixel
images in 32-bit colour with alpha, each sampled from the shapes at its own size;
bitmaps 133 and 135 (the About window's picture, normal and under the mouse), 85 x 85 at
256 colours; cursor 136, a pointing hand of 32 x 32 at 16 colours with its hot spot at
the fingertip (13, 1). Standard library only; run it again after changing a drawing:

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

class Shapes:
    """Filled polygons in a square of 32 x 32 units, painted in order. The same shapes
    become an SVG and, sampled at any size, a picture with soft edges."""

    UNITS = 32

    def __init__(self):
        self.shapes = []  # (colour (r, g, b), points)

    def polygon(self, points, colour):
        self.shapes.append((colour, [(float(x), float(y)) for x, y in points]))

    def rect(self, x0, y0, x1, y1, colour):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour)

    def disc(self, cx, cy, r, colour, segments=48):
        self.polygon([(cx + r * math.cos(2 * math.pi * i / segments), cy + r * math.sin(2 * math.pi * i / segments))
                      for i in range(segments)], colour)

    def line(self, x0, y0, x1, y1, width, colour):
        """A stroke of width with square ends, as a quadrilateral."""
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], colour)


def envelope(d, body, ink, top, bottom):
    """An envelope from x 2 to 30 between top and bottom: its outline, the flap from the
    upper corners to the middle and the two lower folds, in strokes of 2 units (one
    pixel at 16 x 16)."""
    d.rect(2, top, 30, bottom, ink)
    d.rect(4, top + 2, 28, bottom - 2, body)
    middle = top + (bottom - top) * 0.55
    d.line(4, top + 2, 16, middle, 2, ink)
    d.line(28, top + 2, 16, middle, 2, ink)
    d.line(4, bottom - 2, 12.5, middle - 1.5, 1.6, ink)
    d.line(28, bottom - 2, 19.5, middle - 1.5, 1.6, ink)


def idle_icon():
    """A quiet grey envelope: nothing waits."""
    d = Shapes()
    envelope(d, (200, 200, 200), (0, 0, 128), 8, 25)
    return d


def mail_icon():
    """A bright yellow envelope with a large red badge: mail waits. At 16 x 16 the two
    differ in colour and in shape (the badge), not only in detail."""
    d = Shapes()
    envelope(d, (255, 232, 0), (0, 0, 0), 12, 29)
    d.disc(23.5, 8.5, 8, (128, 0, 0))
    d.disc(23.5, 8.5, 6.6, (230, 0, 0))
    d.rect(22.4, 3.4, 24.6, 10, (255, 255, 255))  # an exclamation mark
    d.disc(23.5, 12.3, 1.2, (255, 255, 255))
    return d


def error_icon():
    """The quiet envelope under a red badge with a white cross: a check failed. It keeps
    the idle envelope, so that at 16 x 16 it reads as the same program in trouble."""
    d = Shapes()
    envelope(d, (200, 200, 200), (0, 0, 128), 12, 29)
    d.disc(23.5, 8.5, 8, (128, 0, 0))
    d.disc(23.5, 8.5, 6.6, (230, 0, 0))
    d.line(20.3, 5.3, 26.7, 11.7, 2.2, (255, 255, 255))
    d.line(26.7, 5.3, 20.3, 11.7, 2.2, (255, 255, 255))
    return d


def sample(shapes, size, rows_per_pixel=4):
    """The shapes at size x size pixels, as rows of (r, g, b, a) with a from 0 to 255:
    each polygon covers each pixel by the share of its area that it fills (measured on
    rows_per_pixel lines through the pixel, exactly along each line), and is painted
    over what lies below by that share."""
    scale = size / shapes.UNITS
    picture = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]  # premultiplied
    for colour, points in shapes.shapes:
        points = [(x * scale, y * scale) for x, y in points]
        edges = list(zip(points, points[1:] + points[:1]))
        cover = {}
        top = max(0, int(min(p[1] for p in points)))
        bottom = min(size, int(math.ceil(max(p[1] for p in points))))
        for py in range(top, bottom):
            for k in range(rows_per_pixel):
                y = py + (k + 0.5) / rows_per_pixel
                crossings = sorted(xa + (y - ya) * (xb - xa) / (yb - ya)
                                   for (xa, ya), (xb, yb) in edges if (ya <= y < yb) or (yb <= y < ya))
                for xa, xb in zip(crossings[::2], crossings[1::2]):
                    xa, xb = max(0.0, xa), min(float(size), xb)
                    for px in range(int(xa), int(math.ceil(xb))):
                        share = min(xb, px + 1) - max(xa, px)
                        if share > 0:
                            cover[(px, py)] = cover.get((px, py), 0.0) + share / rows_per_pixel
        for (px, py), share in cover.items():
            share = min(1.0, share)
            pixel = picture[py][px]
            for i in range(3):
                pixel[i] = colour[i] * share + pixel[i] * (1 - share)
            pixel[3] = share + pixel[3] * (1 - share)
    rows = []
    for row in picture:
        out = []
        for r, g, b, a in row:
            if a <= 0:
                out.append((0, 0, 0, 0))
            else:
                out.append((min(255, round(r / a)), min(255, round(g / a)), min(255, round(b / a)), round(255 * a)))
        rows.append(out)
    return rows


def shapes_svg(shapes):
    """The shapes as filled paths in a 32 x 32 view box."""
    def number(v):
        return ('%.3f' % v).rstrip('0').rstrip('.')
    paths = []
    for colour, points in shapes.shapes:
        d = 'M' + ' L'.join('%s %s' % (number(x), number(y)) for x, y in points) + ' Z'
        paths.append('<path fill="#%02x%02x%02x" d="%s"/>' % (colour + (d,)))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n%s\n</svg>\n'
            % '\n'.join(paths)).encode('ascii')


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


# The icon theme's sizes, and the sizes of a Windows icon: the small icon at 100, 125 and
# 150 % and at 200 % (where it is as large as the large icon at 100 %), and the large
# icon at 150 %.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICON_SIZES = (16, 20, 24, 32, 48)


def dib_32bit(rows):
    """BITMAPINFOHEADER, BGRA colour bits and the mask of one icon image of the rows."""
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    stride = ((size + 31) // 32) * 4
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
        bits = 0
        for r, g, b, a in row:
            bits = (bits << 1) | (1 if a == 0 else 0)
        bits <<= stride * 8 - size
        mask += bits.to_bytes(stride, 'big')
    return header + bytes(colour) + bytes(mask)


def write_icon(path, shapes):
    images = [dib_32bit(sample(shapes, size)) for size in ICON_SIZES]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(ICON_SIZES, images):
        data += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    write(path, data + b''.join(images))


def png(rows):
    """An 8-bit RGBA PNG of the rows."""
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    raw = b''.join(b'\0' + bytes(v for pixel in row for v in pixel) for row in rows)
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def write_theme_icons(name, shapes, context='apps'):
    for size in THEME_SIZES:
        write('icons/hicolor/%dx%d/%s/%s.png' % (size, size, context, name), png(sample(shapes, size)))
    write('icons/hicolor/scalable/%s/%s.svg' % (context, name), shapes_svg(shapes))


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
    write_icon('icons/idle.ico', idle_icon())
    write_icon('icons/newmail.ico', mail_icon())
    write_theme_icons('quillbox', idle_icon())
    # The tray's new-mail state, drawn for the desktop as the program's own icon is.
    write_theme_icons('quillbox-newmail', mail_icon(), 'status')
    # The error state's icon (resource 130), for the tray and, at every size, the desktop.
    write_icon('icons/error.ico', error_icon())
    write_theme_icons('quillbox-error', error_icon(), 'status')
    write_icon_or_cursor('cursors/hand.cur', pointing_hand(), hotspot=(13, 1))
    for name, hot in (('home.bmp', False), ('home-hot.bmp', True)):
        canvas, palette = picture(hot)
        write_bitmap_8bit('bitmaps/' + name, canvas, palette)


if __name__ == '__main__':
    main()
