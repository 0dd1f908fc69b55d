#!/usr/bin/python3
"""Draws every picture of the Tolvane table and writes them as GIF files.

Usage: gen_art.py OUTDIR   (writes OUTDIR/ID.gif and OUTDIR/design/NAME.gif, and the same
                           pictures drawn at twice the size as ID@2x.gif / NAME@2x.gif for
                           screens with a device pixel ratio of 2; the cloth and the frame
                           skin have no @2x; and the desktop icon in OUTDIR/icons/, PNG at
                           each theme size and SVG, from one list of shapes)

Everything is drawn from vector shapes at SS times the final size and reduced, so edges
and text are anti-aliased; fixed seeds keep reruns byte-identical. Pictures that sit on
the felt get binary GIF transparency, with their soft edges pre-blended against the
colour they will sit on (the "matte").
"""

import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4
# Output scale: 1 for the pictures themselves, 2 for their @2x versions. Drawing coordinates
# stay in 1x pixels on a canvas SS times larger, reduced by SS / OUT.
OUT = 1
FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# One palette for the whole table.
FELT = (26, 112, 66)
FELT_LIGHT = (44, 142, 86)
FELT_DARK = (10, 62, 36)
BLUE_FELT = (30, 84, 140)
BLUE_FELT_LIGHT = (52, 114, 176)
BLUE_FELT_DARK = (12, 40, 78)
WALNUT = (74, 44, 26)
WALNUT_LIGHT = (112, 70, 40)
WALNUT_DARK = (38, 22, 12)
GOLD = (226, 188, 98)
GOLD_LIGHT = (255, 232, 160)
GOLD_DARK = (150, 108, 42)
CREAM = (252, 244, 222)
RED = (204, 22, 38)
BLACK = (26, 26, 34)
BAR_MATTE = (60, 36, 21)
DIALOG_MATTE = (170, 160, 140)
LOC_BG = (34, 24, 16)

_fonts = {}


def font(px):
    px = max(1, int(round(px)))
    if px not in _fonts:
        _fonts[px] = ImageFont.truetype(FONT_PATH, px, index=0)
    return _fonts[px]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


class Canvas:
    """An RGBA drawing surface SS times larger than the picture; coordinates are final pixels."""

    def __init__(self, w, h, matte=(0, 0, 0), opaque=None):
        self.w, self.h = w, h
        self.matte = matte
        fill = opaque + (255,) if opaque else matte + (0,)
        self.img = Image.new("RGBA", (w * SS, h * SS), fill)

    def s(self, v):
        return v * SS

    def box(self, x0, y0, x1, y1):
        return [x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1]

    def layer(self):
        return Image.new("RGBA", self.img.size, self.matte + (0,))

    def mask(self):
        return Image.new("L", self.img.size, 0)

    def put(self, colour_or_img, mask):
        """Composites a flat colour (or an image) through a mask."""
        if isinstance(colour_or_img, tuple):
            src = Image.new("RGBA", self.img.size, colour_or_img[:3] + (255,))
        else:
            src = colour_or_img
        lay = self.layer()
        lay.paste(src, (0, 0), mask)
        self.img = Image.alpha_composite(self.img, lay)

    def over(self, lay):
        self.img = Image.alpha_composite(self.img, lay)

    def final(self):
        return self.img.reduce(SS // OUT)


# ---------------------------------------------------------------- shape masks


def rrect_mask(cv, x0, y0, x1, y1, r):
    m = cv.mask()
    ImageDraw.Draw(m).rounded_rectangle(cv.box(x0, y0, x1, y1), radius=r * SS, fill=255)
    return m


def ellipse_mask(cv, x0, y0, x1, y1):
    m = cv.mask()
    ImageDraw.Draw(m).ellipse(cv.box(x0, y0, x1, y1), fill=255)
    return m


def poly_mask(cv, pts):
    m = cv.mask()
    ImageDraw.Draw(m).polygon([(x * SS, y * SS) for x, y in pts], fill=255)
    return m


def grow(m, px):
    """Dilates a mask by px final pixels."""
    k = int(px * SS) | 1
    out = m
    while k > 1:
        step = min(k, 9) | 1
        out = out.filter(ImageFilter.MaxFilter(step))
        k -= step - 1
    return out


def vgradient(cv, top, bottom, y0=0, y1=None):
    """A full-size image with a vertical gradient between rows y0 and y1."""
    y1 = cv.h if y1 is None else y1
    col = Image.new("RGBA", (1, cv.h * SS))
    for y in range(cv.h * SS):
        t = min(1.0, max(0.0, (y / SS - y0) / max(1e-6, (y1 - y0))))
        col.putpixel((0, y), mix(top, bottom, t) + (255,))
    return col.resize(cv.img.size, Image.NEAREST)


# ---------------------------------------------------------------- text


def text_layer(cv, txt, px, colour, stroke=0.0, stroke_colour=None, bold=True):
    """Renders text into a tight RGBA image at canvas resolution."""
    f = font(px * SS)
    sw = int(round(stroke * SS))
    bw = int(round(px * SS * 0.045)) if bold else 0
    total = sw + bw
    l, t, r, b = f.getbbox(txt, stroke_width=total)
    im = Image.new("RGBA", (r - l + 2, b - t + 2), colour + (0,))
    d = ImageDraw.Draw(im)
    if sw:
        d.text((-l + 1, -t + 1), txt, font=f, fill=stroke_colour + (255,),
               stroke_width=total, stroke_fill=stroke_colour + (255,))
    d.text((-l + 1, -t + 1), txt, font=f, fill=colour + (255,), stroke_width=bw,
           stroke_fill=colour + (255,))
    return im


def place_text(cv, txt, cx, cy, px, colour, stroke=0.0, stroke_colour=None, max_w=None,
               max_h=None, bold=True, squeeze=False):
    """Draws text centred on (cx, cy), shrunk to fit max_w x max_h (widthwise only if squeeze)."""
    im = text_layer(cv, txt, px, colour, stroke, stroke_colour, bold)
    w, h = im.size
    sx = sy = 1.0
    if max_w and w > max_w * SS:
        sx = max_w * SS / w
    if max_h and h > max_h * SS:
        sy = max_h * SS / h
    if not squeeze:
        sx = sy = min(sx, sy)
    if sx != 1.0 or sy != 1.0:
        im = im.resize((max(1, int(w * sx)), max(1, int(h * sy))), Image.LANCZOS)
    lay = cv.layer()
    lay.paste(im, (int(cx * SS - im.size[0] / 2), int(cy * SS - im.size[1] / 2)), im)
    cv.over(lay)


def fit_font(txt, max_w, max_h, start):
    px = start
    while px > 6:
        l, t, r, b = font(px * SS).getbbox(txt)
        if (r - l) <= max_w * SS and (b - t) <= max_h * SS:
            return px
        px -= 0.5
    return px


# ---------------------------------------------------------------- saving


def save_gif(img, path, matte, colours=255, dither=False, transparent=True, alpha_cut=100):
    """Quantises an RGBA picture to a palette GIF; pixels below alpha_cut become transparent."""
    rgb = Image.new("RGB", img.size, matte)
    rgb.paste(img.convert("RGB"), (0, 0), img.split()[3])
    ncol = min(colours, 255 if transparent else 256)
    pal = rgb.quantize(colors=ncol, method=Image.Quantize.MEDIANCUT)
    if dither:
        pal = rgb.quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG)
    palette = (pal.getpalette() or [])[: 768]
    palette += [0] * (768 - len(palette))
    extra = {}
    if transparent:
        palette[765:768] = list(matte)
        cut = img.split()[3].point(lambda a: 255 if a < alpha_cut else 0)
        pal.paste(255, (0, 0), cut)
        extra["transparency"] = 255
    pal.putpalette(palette)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pal.save(path, "GIF", optimize=False, **extra)


# ---------------------------------------------------------------- suit pips

SUITS = ["diamond", "club", "heart", "spade"]  # picture rows 0..3


def suit_colour(suit):
    return RED if suit in ("diamond", "heart") else BLACK


def heart_points(cx, cy, h, flip=False):
    pts = []
    raw = []
    for i in range(160):
        t = 2 * math.pi * i / 160
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        raw.append((x, y))
    ys = [p[1] for p in raw]
    top, bot = min(ys), max(ys)
    k = h / (bot - top)
    mid = (top + bot) / 2
    for x, y in raw:
        yy = (y - mid) * k
        pts.append((cx + x * k * 1.0, cy + (-yy if flip else yy)))
    return pts


def pip_mask(cv, suit, cx, cy, h):
    m = cv.mask()
    d = ImageDraw.Draw(m)
    S = SS

    def P(pts):
        d.polygon([(x * S, y * S) for x, y in pts], fill=255)

    if suit == "heart":
        P(heart_points(cx, cy, h))
    elif suit == "diamond":
        pts = []
        a, b = h * 0.39, h * 0.5
        for i in range(120):
            t = 2 * math.pi * i / 120
            c, s_ = math.cos(t), math.sin(t)
            x = a * math.copysign(abs(c) ** (2 / 0.92), c)
            y = b * math.copysign(abs(s_) ** (2 / 0.92), s_)
            pts.append((cx + x, cy + y))
        P(pts)
    elif suit == "spade":
        body_h = h * 0.80
        P(heart_points(cx, cy - h * 0.5 + body_h / 2, body_h, flip=True))
        P([(cx - h * 0.06, cy + h * 0.12), (cx + h * 0.06, cy + h * 0.12),
           (cx + h * 0.2, cy + h * 0.5), (cx - h * 0.2, cy + h * 0.5)])
    elif suit == "club":
        r = h * 0.235
        for ox, oy in ((0, -h * 0.5 + r), (-h * 0.25, -h * 0.5 + r + h * 0.33),
                       (h * 0.25, -h * 0.5 + r + h * 0.33)):
            d.ellipse([(cx + ox - r) * S, (cy + oy - r) * S, (cx + ox + r) * S,
                       (cy + oy + r) * S], fill=255)
        d.ellipse([(cx - r * 0.6) * S, (cy - h * 0.02 - r * 0.6) * S, (cx + r * 0.6) * S,
                   (cy - h * 0.02 + r * 0.6) * S], fill=255)
        P([(cx - h * 0.05, cy), (cx + h * 0.05, cy), (cx + h * 0.2, cy + h * 0.5),
           (cx - h * 0.2, cy + h * 0.5)])
    return m


def draw_pip(cv, suit, cx, cy, h, colour=None, shine=True):
    colour = colour or suit_colour(suit)
    m = pip_mask(cv, suit, cx, cy, h)
    if shine:
        g = vgradient(cv, lighten(colour, 0.18), darken(colour, 0.12), cy - h / 2, cy + h / 2)
        cv.put(g, m)
    else:
        cv.put(colour, m)


# ---------------------------------------------------------------- cards

RANK_TEXT = {3: "3", 4: "4", 5: "5", 6: "6", 7: "7", 8: "8", 9: "9", 10: "10", 11: "J",
             12: "Q", 13: "K", 14: "A", 15: "2"}


class CardGeom:
    def __init__(self, w, h):
        self.w, self.h = w, h
        k = h / 122.0
        self.k = k
        self.radius = 7 * k
        self.col_w = 17.5 * k          # corner column width (what shows when cards overlap)
        self.rank_px = 22 * k
        self.rank_y = 3.0 * k
        self.pip_h = 12.5 * k
        self.pip_y = 31.0 * k


def card_base(w, h):
    g = CardGeom(w, h)
    cv = Canvas(w, h, matte=FELT)
    edge = rrect_mask(cv, 0, 0, w, h, g.radius)
    cv.put((150, 150, 146), edge)
    inner = rrect_mask(cv, 1, 1, w - 1, h - 1, g.radius - 1)
    cv.put(vgradient(cv, (255, 255, 255), (244, 242, 236)), inner)
    return cv, g


def corner_index(cv, g, text_draw, pip_draw):
    """Draws the corner index on a layer, then once as is and once turned 180 degrees."""
    base = cv.img
    cv.img = cv.layer()
    text_draw()
    pip_draw()
    lay = cv.img
    cv.img = Image.alpha_composite(base, lay)
    cv.img = Image.alpha_composite(cv.img, lay.rotate(180))


def card_face(w, h, suit, rank):
    cv, g = card_base(w, h)
    colour = suit_colour(suit)
    cx = g.col_w / 2 + 2.2 * g.k

    def text():
        place_text(cv, RANK_TEXT[rank], cx, g.rank_y + g.rank_px * 0.5, g.rank_px, colour,
                   max_w=g.col_w, squeeze=True)

    def pip():
        draw_pip(cv, suit, cx, g.pip_y + g.pip_h / 2, g.pip_h, shine=False)

    corner_index(cv, g, text, pip)
    if rank in (11, 12, 13):
        court(cv, g, suit, rank)
    else:
        ph = (46 if rank == 14 else 40) * g.k
        mx, my = w / 2, h / 2
        if rank == 14:
            # The ace gets a thin gold ring behind its pip.
            ring = ellipse_mask(cv, mx - 30 * g.k, my - 30 * g.k, mx + 30 * g.k, my + 30 * g.k)
            inner = ellipse_mask(cv, mx - 28.5 * g.k, my - 28.5 * g.k, mx + 28.5 * g.k,
                                 my + 28.5 * g.k)
            cv.put(GOLD, ImageChops.subtract(ring, inner))
            cv.put((255, 250, 236), inner)
        draw_pip(cv, suit, mx, my, ph)
    return cv


def court(cv, g, suit, rank):
    """A framed portrait: K bearded with a tall crown, Q with tiara and long hair, J with a cap."""
    k = g.k
    w, h = cv.w, cv.h
    colour = suit_colour(suit)
    x0, y0, x1, y1 = 21 * k, 16 * k, w - 21 * k, h - 16 * k
    tint = (253, 236, 232) if colour == RED else (234, 238, 248)
    cv.put(GOLD_DARK, rrect_mask(cv, x0, y0, x1, y1, 4 * k))
    cv.put(tint, rrect_mask(cv, x0 + 1.3 * k, y0 + 1.3 * k, x1 - 1.3 * k, y1 - 1.3 * k, 3 * k))
    clip = rrect_mask(cv, x0 + 1.3 * k, y0 + 1.3 * k, x1 - 1.3 * k, y1 - 1.3 * k, 3 * k)
    cx = w / 2
    robe = colour if colour == RED else (40, 52, 110)
    robe2 = GOLD
    hair = {11: (120, 70, 30), 12: (60, 36, 20), 13: (230, 230, 226)}[rank]
    skin = (250, 214, 180)
    # Work on a separate layer, clipped by the frame at the end.
    base = cv.img
    cv.img = cv.layer()
    # Robe / shoulders.
    cv.put(robe, ellipse_mask(cv, cx - 26 * k, 76 * k, cx + 26 * k, 130 * k))
    cv.put(robe2, poly_mask(cv, [(cx - 4 * k, 78 * k), (cx + 4 * k, 78 * k), (cx + 6 * k, 106 * k),
                                 (cx - 6 * k, 106 * k)]))
    cv.put(GOLD_LIGHT, ellipse_mask(cv, cx - 2.2 * k, 86 * k, cx + 2.2 * k, 90.4 * k))
    cv.put(GOLD_LIGHT, ellipse_mask(cv, cx - 2.2 * k, 95 * k, cx + 2.2 * k, 99.4 * k))
    # Long hair behind the queen.
    if rank == 12:
        cv.put(hair, rrect_mask(cv, cx - 17 * k, 40 * k, cx + 17 * k, 86 * k, 8 * k))
    # Face.
    cv.put(skin, ellipse_mask(cv, cx - 12 * k, 44 * k, cx + 12 * k, 74 * k))
    # Hair cap.
    cap = ellipse_mask(cv, cx - 13 * k, 41 * k, cx + 13 * k, 66 * k)
    upper = poly_mask(cv, [(0, 0), (w, 0), (w, 52 * k), (0, 52 * k)])
    cv.put(hair, ImageChops.multiply(cap, upper))
    # Eyes, mouth.
    for ex in (-5, 5):
        cv.put(BLACK, ellipse_mask(cv, cx + (ex - 1.4) * k, 56 * k, cx + (ex + 1.4) * k, 59.4 * k))
    cv.put((200, 70, 70), ellipse_mask(cv, cx - 3 * k, 66 * k, cx + 3 * k, 68.5 * k))
    if rank == 13:
        beard = poly_mask(cv, [(cx - 12 * k, 62 * k), (cx + 12 * k, 62 * k), (cx + 8 * k, 78 * k),
                               (cx, 84 * k), (cx - 8 * k, 78 * k)])
        mouth_hole = ellipse_mask(cv, cx - 4 * k, 64.5 * k, cx + 4 * k, 69 * k)
        cv.put(hair, ImageChops.subtract(beard, mouth_hole))
        cv.put((200, 70, 70), ellipse_mask(cv, cx - 3 * k, 65.5 * k, cx + 3 * k, 68 * k))
        crown = [(cx - 13 * k, 46 * k), (cx - 15 * k, 24 * k), (cx - 7 * k, 34 * k), (cx, 20 * k),
                 (cx + 7 * k, 34 * k), (cx + 15 * k, 24 * k), (cx + 13 * k, 46 * k)]
        cv.put(GOLD_DARK, grow(poly_mask(cv, crown), 0.8))
        cv.put(vgradient(cv, GOLD_LIGHT, GOLD, 20 * k, 46 * k), poly_mask(cv, crown))
        for gx, gy in ((-15, 24), (0, 20), (15, 24)):
            cv.put(colour, ellipse_mask(cv, cx + (gx - 2.2) * k, (gy - 2.2) * k,
                                        cx + (gx + 2.2) * k, (gy + 2.2) * k))
        cv.put(colour, ellipse_mask(cv, cx - 2.5 * k, 38 * k, cx + 2.5 * k, 43 * k))
    elif rank == 12:
        tiara = [(cx - 12 * k, 45 * k), (cx - 11 * k, 36 * k), (cx - 6 * k, 40 * k), (cx, 31 * k),
                 (cx + 6 * k, 40 * k), (cx + 11 * k, 36 * k), (cx + 12 * k, 45 * k)]
        cv.put(GOLD_DARK, grow(poly_mask(cv, tiara), 0.8))
        cv.put(vgradient(cv, GOLD_LIGHT, GOLD, 31 * k, 45 * k), poly_mask(cv, tiara))
        for gx, gy in ((-11, 36), (0, 31), (11, 36)):
            cv.put((255, 255, 255), ellipse_mask(cv, cx + (gx - 1.8) * k, (gy - 1.8) * k,
                                                 cx + (gx + 1.8) * k, (gy + 1.8) * k))
        cv.put((240, 150, 150), ellipse_mask(cv, cx - 9 * k, 62 * k, cx - 5 * k, 65 * k))
        cv.put((240, 150, 150), ellipse_mask(cv, cx + 5 * k, 62 * k, cx + 9 * k, 65 * k))
    else:
        capm = poly_mask(cv, [(cx - 14 * k, 48 * k), (cx - 13 * k, 36 * k), (cx, 30 * k),
                              (cx + 14 * k, 36 * k), (cx + 15 * k, 48 * k)])
        cv.put(darken(robe, 0.1), capm)
        cv.put(GOLD, poly_mask(cv, [(cx - 14 * k, 45 * k), (cx + 15 * k, 45 * k),
                                    (cx + 15 * k, 48.5 * k), (cx - 14 * k, 48.5 * k)]))
        feather = [(cx + 8 * k, 36 * k), (cx + 22 * k, 20 * k), (cx + 24 * k, 22 * k),
                   (cx + 11 * k, 38 * k)]
        cv.put(GOLD_LIGHT, poly_mask(cv, feather))
    lay = cv.img
    cv.img = base
    cv.put(lay, clip)


def joker_face(w, h, big):
    cv, g = card_base(w, h)
    k = g.k
    main = (206, 26, 40) if big else (36, 40, 52)
    word = "大王" if big else "小王"
    cx = g.col_w / 2 + 2.2 * k

    def text():
        place_text(cv, word[0], cx, 12.5 * k, 17 * k, main, max_w=g.col_w)
        place_text(cv, word[1], cx, 31 * k, 17 * k, main, max_w=g.col_w)

    def star():
        star_shape(cv, cx, 49 * k, 6.5 * k, GOLD if big else (120, 124, 136))

    corner_index(cv, g, text, star)
    mx = w / 2
    # Jester hat: three curled points with bells over a band.
    if big:
        cols = [(214, 30, 44), (238, 176, 40), (112, 48, 170)]
        bell = GOLD_LIGHT
        band = GOLD
    else:
        cols = [(44, 48, 60), (118, 122, 134), (74, 78, 92)]
        bell = (220, 222, 228)
        band = (150, 154, 166)
    top = 30 * k
    base_y = 74 * k
    points = [
        [(mx - 19 * k, base_y), (mx - 25 * k, top + 8 * k), (mx - 5 * k, base_y)],
        [(mx - 9 * k, base_y), (mx, top - 2 * k), (mx + 9 * k, base_y)],
        [(mx + 5 * k, base_y), (mx + 25 * k, top + 8 * k), (mx + 19 * k, base_y)],
    ]
    tips = [(mx - 25 * k, top + 8 * k), (mx, top - 2 * k), (mx + 25 * k, top + 8 * k)]
    for pts, c in zip(points, cols):
        m = poly_mask(cv, pts)
        cv.put(darken(c, 0.35), grow(m, 0.8))
        cv.put(vgradient(cv, lighten(c, 0.15), c, top, base_y), m)
    for tx, ty in tips:
        r = 4.2 * k
        cv.put(darken(bell, 0.4), ellipse_mask(cv, tx - r - 0.7 * k, ty - r - 0.7 * k,
                                               tx + r + 0.7 * k, ty + r + 0.7 * k))
        cv.put(bell, ellipse_mask(cv, tx - r, ty - r, tx + r, ty + r))
    bandm = rrect_mask(cv, mx - 21 * k, base_y - 2 * k, mx + 21 * k, base_y + 6 * k, 3 * k)
    cv.put(darken(band, 0.35), grow(bandm, 0.8))
    cv.put(band, bandm)
    place_text(cv, word, mx, 92 * k, 19 * k, main, stroke=0.9 * k,
               stroke_colour=GOLD_LIGHT if big else (210, 212, 220))
    return cv


def star_shape(cv, cx, cy, r, colour):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    cv.put(colour, poly_mask(cv, pts))


def card_back(w=78, h=103):
    cv = Canvas(w, h, matte=FELT)
    k = h / 103.0
    cv.put((150, 150, 146), rrect_mask(cv, 0, 0, w, h, 6 * k))
    cv.put((252, 250, 244), rrect_mask(cv, 1, 1, w - 1, h - 1, 5 * k))
    x0, y0, x1, y1 = 3.5 * k, 3.5 * k, w - 3.5 * k, h - 3.5 * k
    field = rrect_mask(cv, x0, y0, x1, y1, 3.5 * k)
    cv.put(vgradient(cv, (170, 28, 42), (118, 14, 28)), field)
    # Lattice: two families of diagonal gold lines, clipped to the field.
    lat = cv.mask()
    d = ImageDraw.Draw(lat)
    step = 7.0 * k
    lw = max(1, int(0.9 * k * SS))
    n = int((w + h) / step) + 2
    for i in range(-n, n):
        x = i * step
        d.line([(x * SS, 0), ((x + h) * SS, h * SS)], fill=255, width=lw)
        d.line([((x + h) * SS, 0), (x * SS, h * SS)], fill=255, width=lw)
    cv.put((214, 150, 84), ImageChops.multiply(lat, field))
    # Small gold knots where the lines cross.
    knots = cv.mask()
    d = ImageDraw.Draw(knots)
    for i in range(-n, n):
        for j in range(-n, n):
            x = (i + j) * step / 2 + w / 2
            y = (j - i) * step / 2 + h / 2
            if x0 < x < x1 and y0 < y < y1:
                r = 1.1 * k
                d.ellipse([(x - r) * SS, (y - r) * SS, (x + r) * SS, (y + r) * SS], fill=255)
    cv.put(GOLD_LIGHT, ImageChops.multiply(knots, field))
    # Inner gold rule and a medallion.
    rule = ImageChops.subtract(rrect_mask(cv, x0 + 2.5 * k, y0 + 2.5 * k, x1 - 2.5 * k,
                                          y1 - 2.5 * k, 2.5 * k),
                               rrect_mask(cv, x0 + 3.5 * k, y0 + 3.5 * k, x1 - 3.5 * k,
                                          y1 - 3.5 * k, 2 * k))
    cv.put(GOLD, rule)
    mx, my = w / 2, h / 2
    cv.put(GOLD, ellipse_mask(cv, mx - 15 * k, my - 19 * k, mx + 15 * k, my + 19 * k))
    cv.put((128, 16, 30), ellipse_mask(cv, mx - 13.5 * k, my - 17.5 * k, mx + 13.5 * k,
                                       my + 17.5 * k))
    draw_pip(cv, "spade", mx - 5.5 * k, my - 6 * k, 8 * k, colour=GOLD_LIGHT, shine=False)
    draw_pip(cv, "heart", mx + 5.5 * k, my - 6 * k, 8 * k, colour=GOLD_LIGHT, shine=False)
    draw_pip(cv, "club", mx - 5.5 * k, my + 6 * k, 8 * k, colour=GOLD_LIGHT, shine=False)
    draw_pip(cv, "diamond", mx + 5.5 * k, my + 6 * k, 8 * k, colour=GOLD_LIGHT, shine=False)
    return cv


# ---------------------------------------------------------------- fans


def fan_layout(n, cw, ch, R, spread):
    cards = []
    for i in range(n):
        a = 0.0 if n == 1 else -spread / 2 + spread * i / (n - 1)
        ar = math.radians(a)
        d = R + ch / 2
        cx, cy = d * math.sin(ar), -d * math.cos(ar)
        corners = []
        for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            px, py = sx * cw / 2, sy * ch / 2
            corners.append((cx + px * math.cos(ar) - py * math.sin(ar),
                            cy + px * math.sin(ar) + py * math.cos(ar)))
        cards.append((a, cx, cy, corners))
    xs = [p[0] for c in cards for p in c[3]]
    ys = [p[1] for c in cards for p in c[3]]
    return cards, (min(xs), min(ys), max(xs), max(ys))


def fan_spread(n, cw, ch, R, target):
    """The spread (degrees) at which the fan's bounding box has the aspect ratio target."""
    if n == 1:
        return 0.0
    lo, hi = 0.0, 170.0
    for _ in range(50):
        mid = (lo + hi) / 2
        _, (x0, y0, x1, y1) = fan_layout(n, cw, ch, R, mid)
        if (x1 - x0) / (y1 - y0) < target:
            lo = mid
        else:
            hi = mid
    return lo


def fan(n, size, back_hi):
    """n backs on an arc, fitted exactly into size; back_hi is the back at SS resolution.

    The pivot distance is chosen so that each back keeps close to its own size (78x103):
    the picture grows by spreading the arc, not by enlarging the cards."""
    tw, th = size
    cw, ch = back_hi.size
    target = tw / th
    best = None
    for step in range(4, 81):
        R = ch * step / 10.0
        spread = fan_spread(n, cw, ch, R, target)
        _, (x0, y0, x1, y1) = fan_layout(n, cw, ch, R, spread)
        scale = th / ((y1 - y0) / SS) * (103.0 / (ch / SS))
        err = abs(scale - 1.0)
        if best is None or err < best[0]:
            best = (err, R, spread)
    _, R, spread = best
    cards, (x0, y0, x1, y1) = fan_layout(n, cw, ch, R, spread)
    W, H = int(math.ceil(x1 - x0)) + 4, int(math.ceil(y1 - y0)) + 4
    big = Image.new("RGBA", (W, H), FELT + (0,))
    for a, cx, cy, _ in cards:
        rot = back_hi.rotate(-a, resample=Image.BICUBIC, expand=True, fillcolor=FELT + (0,))
        px = int(round(cx - x0 + 2 - rot.size[0] / 2))
        py = int(round(cy - y0 + 2 - rot.size[1] / 2))
        lay = Image.new("RGBA", (W, H), FELT + (0,))
        lay.paste(rot, (px, py), rot)
        big = Image.alpha_composite(big, lay)
    return big.resize((tw * OUT, th * OUT), Image.LANCZOS)


def lerp_size(a, b, i, n=20):
    t = i / (n - 1)
    return (int(round(a[0] + (b[0] - a[0]) * t)), int(round(a[1] + (b[1] - a[1]) * t)))


# ---------------------------------------------------------------- buttons

STYLES = {
    # name: (top, bottom, border, text, text outline)
    "wood": ((132, 84, 48), (72, 42, 22), GOLD_DARK, CREAM, (40, 22, 10)),
    "wood_hover": ((255, 222, 132), (212, 158, 58), GOLD_LIGHT, (60, 32, 10), None),
    "grey": ((150, 146, 140), (104, 100, 96), (120, 116, 110), (214, 212, 208), None),
    "play": ((252, 138, 52), (200, 58, 18), (120, 30, 6), (255, 255, 255), (120, 30, 6)),
    "play_hover": ((255, 204, 96), (246, 112, 30), (255, 236, 170), (255, 255, 255),
                   (150, 50, 6)),
    "hint": ((80, 172, 240), (28, 94, 186), (12, 50, 110), (255, 255, 255), (12, 50, 110)),
    "hint_hover": ((150, 214, 255), (56, 138, 226), (210, 240, 255), (255, 255, 255),
                   (16, 64, 130)),
    "pass": ((168, 124, 214), (98, 60, 158), (56, 28, 96), (255, 255, 255), (56, 28, 96)),
    "pass_hover": ((214, 180, 250), (140, 96, 204), (236, 220, 255), (255, 255, 255),
                   (70, 36, 116)),
    "disabled": ((176, 176, 172), (128, 128, 126), (100, 100, 98), (232, 232, 230),
                 (96, 96, 94)),
    "ok": ((96, 186, 96), (36, 120, 52), (18, 70, 26), (255, 255, 255), (18, 70, 26)),
    "ok_hover": ((160, 226, 140), (64, 160, 72), (220, 255, 210), (255, 255, 255),
                 (22, 84, 30)),
    "cancel": ((214, 86, 72), (150, 34, 30), (90, 18, 14), (255, 255, 255), (90, 18, 14)),
    "cancel_hover": ((246, 146, 120), (196, 62, 48), (255, 220, 210), (255, 255, 255),
                     (110, 24, 18)),
    "off": ((196, 74, 62), (140, 34, 28), (86, 18, 14), (255, 255, 255), (86, 18, 14)),
    "on": ((92, 180, 92), (36, 118, 50), (18, 70, 26), (255, 255, 255), (18, 70, 26)),
    "blue": ((84, 140, 222), (30, 74, 160), (14, 40, 96), (255, 255, 255), (14, 40, 96)),
    "green": ((58, 160, 102), (20, 96, 58), (8, 56, 30), (255, 255, 255), (8, 56, 30)),
    "amber": ((255, 206, 92), (220, 140, 30), (130, 76, 10), (90, 40, 0), None),
}


def button(w, h, text, style, matte, px=None, radius=None):
    top, bot, border, tcol, tout = STYLES[style]
    cv = Canvas(w, h, matte=matte)
    r = radius if radius is not None else min(h * 0.32, 9)
    cv.put(darken(border, 0.15), rrect_mask(cv, 0, 0, w, h, r))
    cv.put(border, rrect_mask(cv, 0.5, 0.5, w - 0.5, h - 0.5, r))
    face = rrect_mask(cv, 1.5, 1.5, w - 1.5, h - 1.5, max(1, r - 1))
    cv.put(vgradient(cv, top, bot, 1, h - 1), face)
    gloss = rrect_mask(cv, 3, 2.2, w - 3, h * 0.48, max(1, r - 2))
    cv.put((255, 255, 255, 255), gloss.point(lambda v: v * 38 // 255))
    px = px or fit_font(text, w - 10, h * 0.56, h * 0.6)
    place_text(cv, text, w / 2, h / 2 + 0.3, px, tcol,
               stroke=((0.9 if h >= 28 else 0.6) if tout else 0), stroke_colour=tout, max_w=w - 8)
    return cv


# ---------------------------------------------------------------- bubbles

BUBBLE_WORDS = {
    # id: (word, tail)  tail A: down-left (own seat), B: up-left (left and top seats),
    # C: up-right (right seat)
    218: ("轰炸", "A"), 219: ("轰炸", "B"), 220: ("轰炸", "C"),
    221: ("炸", "A"), 222: ("火箭", "A"), 223: ("炸", "B"),
    224: ("火箭", "B"), 225: ("我做地主", "A"), 226: ("我做地主", "B"),
    227: ("炸", "C"), 228: ("火箭", "C"), 229: ("我做地主", "C"),
    230: ("10分", "A"), 231: ("10分", "B"), 232: ("10分", "C"),
    233: ("20分", "A"), 234: ("过", "A"), 235: ("过", "B"),
    236: ("20分", "B"), 237: ("20分", "C"), 238: ("过", "C"),
    355: ("30分", "A"), 356: ("30分", "B"), 357: ("30分", "C"),
}

BUBBLE_SIZES = {"炸": (90, 116), "过": (90, 116), "轰炸": (128, 120), "火箭": (128, 120),
                "10分": (160, 128), "20分": (160, 128), "我做地主": (219, 142),
                "30分": (215, 141)}

WORD_COLOURS = {
    "炸": ((226, 36, 20), (255, 214, 80)), "轰炸": ((226, 36, 20), (255, 214, 80)),
    "火箭": ((236, 84, 16), (255, 226, 110)), "我做地主": ((150, 70, 20), (255, 226, 150)),
    "10分": ((30, 130, 60), (220, 250, 200)), "20分": ((30, 130, 60), (220, 250, 200)),
    "30分": ((30, 130, 60), (220, 250, 200)), "过": ((52, 76, 150), (214, 226, 255)),
}


def bubble(word, tail):
    w, h = BUBBLE_SIZES[word]
    cv = Canvas(w, h, matte=FELT)
    tail_h = 24
    if tail == "A":
        bx0, by0, bx1, by1 = 3, 3, w - 3, h - tail_h
        tip = (5, h - 3)
        base = [(w * 0.18, by1 - 10), (w * 0.18 + 22, by1 - 6)]
    else:
        bx0, by0, bx1, by1 = 3, tail_h, w - 3, h - 3
        if tail == "B":
            tip = (5, 3)
            base = [(w * 0.16, by0 + 8), (w * 0.16 + 22, by0 + 4)]
        else:
            tip = (w - 5, 3)
            base = [(w * 0.84, by0 + 8), (w * 0.84 - 22, by0 + 4)]
    body = ellipse_mask(cv, bx0, by0, bx1, by1)
    tailm = poly_mask(cv, [tip, base[0], base[1]])
    shape = ImageChops.lighter(body, tailm)
    outline = grow(shape, 2.2)
    # Soft drop shadow, then outline, then face.
    shadow = outline.transform(outline.size, Image.AFFINE, (1, 0, -2 * SS, 0, 1, -2 * SS))
    cv.put((0, 0, 0, 255), shadow.point(lambda v: v * 70 // 255))
    cv.put((64, 40, 24), outline)
    cv.put(vgradient(cv, (255, 255, 255), (250, 240, 214), by0, by1), shape)
    fg, glow = WORD_COLOURS[word]
    bw, bh = bx1 - bx0, by1 - by0
    px = fit_font(word, bw * 0.72, bh * 0.62, bh * 0.7)
    place_text(cv, word, (bx0 + bx1) / 2, (by0 + by1) / 2, px, fg, stroke=2.2,
               stroke_colour=glow)
    return cv


# ---------------------------------------------------------------- avatars

SKINS = [(252, 220, 190), (240, 198, 160), (222, 172, 128), (248, 208, 176), (200, 150, 110)]

# (background, skin, hair colour, hair style, shirt, extra)
MALE = [
    ((70, 130, 200), 0, (30, 26, 24), "crop", (230, 236, 244), None),
    ((200, 120, 60), 1, (70, 44, 26), "side", (60, 90, 150), "glasses"),
    ((90, 160, 110), 2, (20, 20, 22), "spiky", (200, 60, 50), None),
    ((150, 100, 180), 3, (120, 80, 40), "bald", (40, 120, 90), "beard"),
    ((60, 150, 170), 0, (40, 34, 30), "cap", (250, 200, 60), "capred"),
    ((190, 80, 90), 4, (26, 22, 20), "curly", (240, 240, 240), None),
    ((110, 110, 130), 1, (150, 150, 156), "side", (120, 40, 50), "mustache"),
    ((220, 170, 70), 2, (60, 30, 16), "long", (50, 60, 70), None),
    ((80, 100, 170), 3, (230, 190, 100), "spiky", (30, 30, 34), "glasses"),
    ((120, 170, 80), 0, (30, 24, 20), "buzz", (200, 110, 40), "headband"),
]
FEMALE = [
    ((230, 140, 170), 0, (30, 24, 22), "long", (250, 250, 250), "flower"),
    ((130, 170, 230), 3, (110, 60, 30), "bob", (220, 70, 110), None),
    ((240, 190, 90), 1, (40, 30, 26), "ponytail", (60, 140, 200), "bow"),
    ((160, 120, 210), 0, (60, 30, 20), "bun", (240, 200, 210), "earrings"),
    ((100, 190, 170), 4, (20, 18, 18), "twintails", (250, 220, 80), None),
    ((230, 120, 100), 3, (150, 70, 40), "curly", (40, 90, 80), "glasses"),
    ((120, 150, 200), 0, (230, 200, 120), "long", (100, 50, 130), None),
    ((200, 110, 160), 1, (24, 20, 20), "pixie", (60, 60, 70), "earrings"),
    ((140, 200, 120), 2, (80, 40, 20), "bob", (250, 150, 60), "headband"),
    ((90, 110, 160), 0, (120, 40, 40), "wavy", (230, 230, 240), "flower"),
]


def avatar(i):
    w, h = (87, 92) if i == 1 else (85, 90)
    female = i >= 10
    bg, skin_i, hair, style, shirt, extra = (FEMALE[i - 10] if female else MALE[i])
    skin = SKINS[skin_i]
    cv = Canvas(w, h, matte=BAR_MATTE)
    cv.put(GOLD_DARK, rrect_mask(cv, 0, 0, w, h, 7))
    cv.put(GOLD, rrect_mask(cv, 1, 1, w - 1, h - 1, 6))
    clip = rrect_mask(cv, 2.5, 2.5, w - 2.5, h - 2.5, 5)
    base = cv.img
    cv.img = cv.layer()
    cv.put(vgradient(cv, lighten(bg, 0.25), darken(bg, 0.15)), clip)
    # Soft light behind the head.
    cv.put((255, 255, 255, 255), ellipse_mask(cv, w / 2 - 34, 6, w / 2 + 34, 72).point(
        lambda v: v * 40 // 255))
    cx = w / 2
    hy = 40 * h / 90  # head centre
    rx, ry = 17, 20
    # Hair behind the head.
    if style in ("long", "wavy"):
        m = rrect_mask(cv, cx - rx - 5, hy - ry - 3, cx + rx + 5, hy + 32, 12)
        if style == "wavy":
            m = ImageChops.lighter(m, ellipse_mask(cv, cx - rx - 9, hy + 8, cx - rx + 7, hy + 34))
            m = ImageChops.lighter(m, ellipse_mask(cv, cx + rx - 7, hy + 8, cx + rx + 9, hy + 34))
        cv.put(hair, m)
    elif style == "bob":
        cv.put(hair, rrect_mask(cv, cx - rx - 5, hy - ry - 3, cx + rx + 5, hy + 14, 12))
    elif style == "curly" and female:
        for ox, oy in ((-20, -6), (20, -6), (-19, 10), (19, 10), (-14, 22), (14, 22)):
            cv.put(hair, ellipse_mask(cv, cx + ox - 9, hy + oy - 9, cx + ox + 9, hy + oy + 9))
    elif style == "ponytail":
        cv.put(hair, ellipse_mask(cv, cx + 10, hy - 14, cx + 30, hy + 22))
    elif style == "twintails":
        cv.put(hair, ellipse_mask(cv, cx - 33, hy - 6, cx - 14, hy + 28))
        cv.put(hair, ellipse_mask(cv, cx + 14, hy - 6, cx + 33, hy + 28))
    elif style == "bun":
        cv.put(hair, ellipse_mask(cv, cx - 10, hy - ry - 15, cx + 10, hy - ry + 3))
    # Shoulders and neck.
    cv.put(darken(skin, 0.08), rrect_mask(cv, cx - 7, hy + 12, cx + 7, hy + 30, 3))
    cv.put(shirt, ellipse_mask(cv, cx - 34, hy + 26, cx + 34, hy + 80))
    collar = poly_mask(cv, [(cx - 8, hy + 27), (cx + 8, hy + 27), (cx, hy + 37)])
    cv.put(darken(skin, 0.08), collar)
    # Ears and face.
    cv.put(darken(skin, 0.05), ellipse_mask(cv, cx - rx - 3, hy - 3, cx - rx + 5, hy + 8))
    cv.put(darken(skin, 0.05), ellipse_mask(cv, cx + rx - 5, hy - 3, cx + rx + 3, hy + 8))
    cv.put(skin, ellipse_mask(cv, cx - rx, hy - ry, cx + rx, hy + ry))
    # Hair on top.
    cap = ellipse_mask(cv, cx - rx - 1.5, hy - ry - 3, cx + rx + 1.5, hy + ry * 0.6)
    upper = poly_mask(cv, [(0, 0), (w, 0), (w, hy - 6), (0, hy - 6)])
    top = ImageChops.multiply(cap, upper)
    if style == "bald":
        top = ImageChops.lighter(
            ellipse_mask(cv, cx - rx - 2, hy - 12, cx - rx + 6, hy + 2),
            ellipse_mask(cv, cx + rx - 6, hy - 12, cx + rx + 2, hy + 2))
    elif style == "spiky":
        spikes = [(cx - rx - 2, hy - 6)]
        for j in range(7):
            x = cx - rx + j * (2 * rx / 6)
            spikes += [(x - 2, hy - ry - 1), (x + 1, hy - ry - 10 + (j % 2) * 3)]
        spikes += [(cx + rx + 2, hy - 6)]
        top = ImageChops.lighter(top, poly_mask(cv, spikes))
    elif style == "curly":
        for j in range(7):
            x = cx - rx + j * (2 * rx / 6)
            top = ImageChops.lighter(top, ellipse_mask(cv, x - 6, hy - ry - 7, x + 6, hy - ry + 5))
    elif style == "side":
        top = ImageChops.lighter(top, poly_mask(cv, [(cx - rx, hy - ry + 4), (cx + 6, hy - ry - 4),
                                                     (cx + rx + 1, hy - 6), (cx - 2, hy - 10)]))
    elif style == "buzz":
        top = ImageChops.multiply(cap, poly_mask(cv, [(0, 0), (w, 0), (w, hy - 11), (0, hy - 11)]))
    elif style in ("long", "bob", "wavy", "pixie", "twintails", "ponytail", "bun") or female:
        # Fringe with a parting.
        fringe = poly_mask(cv, [(cx - rx - 1, hy - 2), (cx - rx + 2, hy - ry + 2),
                                (cx, hy - ry - 3),
                                (cx + rx - 2, hy - ry + 2), (cx + rx + 1, hy - 2),
                                (cx + 8, hy - 9), (cx - 3, hy - 11), (cx - 12, hy - 7)])
        top = ImageChops.lighter(top, fringe)
        if style == "pixie":
            top = ImageChops.lighter(top, poly_mask(cv, [(cx - rx - 1, hy - 4),
                                                         (cx - rx - 3, hy + 8),
                                                         (cx - rx + 4, hy)]))
    cv.put(hair, top)
    if style == "cap":
        capc = (200, 40, 40)
        cv.put(capc, ImageChops.multiply(
            ellipse_mask(cv, cx - rx - 2, hy - ry - 6, cx + rx + 2, hy + 6),
            poly_mask(cv, [(0, 0), (w, 0), (w, hy - 8), (0, hy - 8)])))
        cv.put(darken(capc, 0.25), rrect_mask(cv, cx - rx - 2, hy - 10, cx + rx + 14, hy - 6, 2))
        cv.put((255, 255, 255), ellipse_mask(cv, cx - 4, hy - ry - 2, cx + 4, hy - ry + 6))
    # Eyes, brows, nose, mouth.
    ey = hy + 1
    for s in (-1, 1):
        ex = cx + s * 7
        if female:
            cv.put((255, 255, 255), ellipse_mask(cv, ex - 3.4, ey - 3, ex + 3.4, ey + 3))
            cv.put((40, 30, 30), ellipse_mask(cv, ex - 2.2, ey - 2.6, ex + 2.2, ey + 2.8))
            cv.put((255, 255, 255), ellipse_mask(cv, ex - 1.5, ey - 2, ex - 0.1, ey - 0.6))
            cv.put((40, 30, 30), poly_mask(cv, [(ex - 4, ey - 2.5), (ex + 3.5, ey - 3.6),
                                                (ex + 3.8, ey - 2.6), (ex - 4, ey - 1.6)]))
            cv.put((246, 150, 150), ellipse_mask(cv, ex - 3.5 + s * 2, ey + 5, ex + 3.5 + s * 2,
                                                 ey + 8))
        else:
            cv.put((36, 28, 26), ellipse_mask(cv, ex - 2, ey - 2.2, ex + 2, ey + 2.2))
            cv.put((255, 255, 255), ellipse_mask(cv, ex - 1.2, ey - 1.6, ex, ey - 0.4))
        bc = darken(hair, 0.2) if style != "bald" else (90, 60, 40)
        cv.put(bc, poly_mask(cv, [(ex - 4, ey - 5.5 + (1 if female else 0)), (ex + 4, ey - 6.2),
                                  (ex + 4, ey - 5), (ex - 4, ey - 4.3 + (1 if female else 0))]))
    cv.put(darken(skin, 0.18), poly_mask(cv, [(cx, ey + 3), (cx - 2, ey + 9), (cx + 1.5, ey + 9)]))
    mouth = ImageChops.subtract(ellipse_mask(cv, cx - 5, ey + 9, cx + 5, ey + 15),
                                ellipse_mask(cv, cx - 5, ey + 8, cx + 5, ey + 13))
    cv.put((196, 70, 70) if female else (130, 60, 50), mouth)
    if extra == "glasses":
        for s in (-1, 1):
            ex = cx + s * 7
            ring = ImageChops.subtract(ellipse_mask(cv, ex - 5.5, ey - 5, ex + 5.5, ey + 5),
                                       ellipse_mask(cv, ex - 4.3, ey - 3.8, ex + 4.3, ey + 3.8))
            cv.put((30, 30, 36), ring)
        cv.put((30, 30, 36), rrect_mask(cv, cx - 2, ey - 1.4, cx + 2, ey - 0.2, 0.5))
    elif extra == "beard":
        b = ImageChops.subtract(
            ImageChops.multiply(ellipse_mask(cv, cx - rx, hy - ry, cx + rx, hy + ry + 3),
                                poly_mask(cv, [(0, ey + 6), (w, ey + 6), (w, h), (0, h)])),
            ellipse_mask(cv, cx - 5, ey + 10, cx + 5, ey + 15))
        cv.put(hair, b)
    elif extra == "mustache":
        cv.put(hair, poly_mask(cv, [(cx - 7, ey + 10), (cx, ey + 7.5), (cx + 7, ey + 10),
                                    (cx + 4, ey + 11), (cx, ey + 9.5), (cx - 4, ey + 11)]))
    elif extra == "headband":
        cv.put((230, 50, 60), ImageChops.multiply(
            ellipse_mask(cv, cx - rx - 1, hy - ry - 2, cx + rx + 1, hy + ry),
            poly_mask(cv, [(0, hy - 13), (w, hy - 13), (w, hy - 9), (0, hy - 9)])))
    elif extra == "flower":
        fx, fy = cx + 13, hy - 14
        for j in range(5):
            a = j * 2 * math.pi / 5
            px, py = fx + 4 * math.cos(a), fy + 4 * math.sin(a)
            cv.put((255, 150, 180), ellipse_mask(cv, px - 3.2, py - 3.2, px + 3.2, py + 3.2))
        cv.put((255, 220, 90), ellipse_mask(cv, fx - 2, fy - 2, fx + 2, fy + 2))
    elif extra == "bow":
        bx, by = cx, hy - ry - 1
        cv.put((230, 50, 90), poly_mask(cv, [(bx, by), (bx - 10, by - 6), (bx - 10, by + 6)]))
        cv.put((230, 50, 90), poly_mask(cv, [(bx, by), (bx + 10, by - 6), (bx + 10, by + 6)]))
        cv.put((250, 110, 140), ellipse_mask(cv, bx - 2.5, by - 2.5, bx + 2.5, by + 2.5))
    elif extra == "earrings":
        for s in (-1, 1):
            ex = cx + s * (rx + 0.5)
            cv.put(GOLD_LIGHT, ellipse_mask(cv, ex - 2, hy + 8, ex + 2, hy + 12))
    lay = cv.img
    cv.img = base
    cv.put(lay, clip)
    return cv


# ---------------------------------------------------------------- marks and labels


def ready_mark(band):
    w, h = 70, 29
    styles = [
        ((232, 160, 100), (160, 88, 40), (96, 48, 18)),    # bronze
        ((244, 244, 250), (160, 166, 180), (84, 90, 104)),  # silver
        ((255, 236, 140), (214, 156, 36), (120, 78, 8)),    # gold
    ]
    top, bot, edge = styles[band]
    cv = Canvas(w, h, matte=FELT)
    cv.put((0, 0, 0, 255), rrect_mask(cv, 2, 3, w, h, 12).point(lambda v: v * 60 // 255))
    cv.put(edge, rrect_mask(cv, 0, 0, w - 2, h - 2, 12))
    cv.put(vgradient(cv, top, bot, 1, h - 3), rrect_mask(cv, 1.3, 1.3, w - 3.3, h - 3.3, 11))
    cv.put((255, 255, 255, 255), rrect_mask(cv, 4, 2.5, w - 6, 12, 6).point(
        lambda v: v * 60 // 255))
    # Tick mark.
    tick = [(11, 13.5), (15, 17.5), (23, 7.5), (26, 10), (15, 22.5), (8.5, 16)]
    cv.put((255, 255, 255), grow(poly_mask(cv, tick), 1.0))
    cv.put((34, 150, 60), poly_mask(cv, tick))
    place_text(cv, "准备", 46, 13, 17, (255, 255, 255), stroke=1.4, stroke_colour=edge, max_w=38)
    if band == 2:
        star_shape(cv, 62, 6, 4, (255, 255, 255))
    return cv


def finish_label(place):
    w, h = 70, 30
    words = ["一游", "二游", "三游"]
    cols = [((255, 226, 120), (214, 150, 30), (110, 66, 6)),
            ((240, 242, 248), (164, 170, 184), (74, 80, 96)),
            ((236, 166, 110), (166, 92, 44), (90, 44, 16))]
    top, bot, edge = cols[place]
    cv = Canvas(w, h, matte=FELT)
    # Ribbon with notched tails.
    tails = [(0, 9), (12, 9), (12, 27), (0, 27), (5, 18)]
    tails_r = [(w, 9), (w - 12, 9), (w - 12, 27), (w, 27), (w - 5, 18)]
    for t in (tails, tails_r):
        m = poly_mask(cv, t)
        cv.put(edge, grow(m, 0.8))
        cv.put(darken(bot, 0.2), m)
    body = rrect_mask(cv, 7, 2, w - 7, 25, 4)
    cv.put(edge, grow(body, 0.9))
    cv.put(vgradient(cv, top, bot, 2, 25), body)
    place_text(cv, words[place], w / 2, 13.5, 16, darken(edge, 0.3) if place != 1 else (50, 56, 70),
               stroke=1.2, stroke_colour=lighten(top, 0.5))
    return cv


def phrase_label(text, hover):
    w, h = 57, 13
    cv = Canvas(w, h, matte=LOC_BG)
    col = GOLD_LIGHT if hover else CREAM
    # Small speech mark before the word.
    cv.put(GOLD if hover else (200, 180, 140), rrect_mask(cv, 2, 2.5, 12, 9.5, 2.5))
    cv.put(GOLD if hover else (200, 180, 140), poly_mask(cv, [(4, 8), (7, 8), (3.5, 12)]))
    place_text(cv, text, 33.5, 6.5, 11.5, col, max_w=42, bold=False)
    if hover:
        cv.put(GOLD_LIGHT, rrect_mask(cv, 15, 11.6, 54, 12.6, 0.3))
    return cv


# ---------------------------------------------------------------- design-time pictures


def felt(w, h, light, mid, dark, seed):
    """Table cloth: a lit centre fading to dark edges, a fine woven grain and an inner rail line."""
    rnd = random.Random(seed)
    grad = Image.radial_gradient("L").resize((w, h), Image.BICUBIC)
    grad = grad.point(lambda v: int(min(255, max(0, (v - 40) * 1.35))))
    base_l = Image.new("RGB", (w, h), light)
    base_d = Image.new("RGB", (w, h), dark)
    mid_img = Image.new("RGB", (w, h), mid)
    inner = Image.composite(mid_img, base_l, grad.point(lambda v: min(255, v * 2)))
    img = Image.composite(base_d, inner, grad.point(lambda v: max(0, v * 2 - 255)))
    # Woven grain: a 4x4 twill tile plus faint noise.
    tile = Image.new("L", (4, 4))
    for y in range(4):
        for x in range(4):
            tile.putpixel((x, y), 131 if (x + y) % 4 in (0, 1) else 125)
    grain = Image.new("L", (w, h))
    for y in range(0, h, 4):
        for x in range(0, w, 4):
            grain.paste(tile, (x, y))
    noise = Image.frombytes("L", (w // 4, h // 4), rnd.randbytes((w // 4) * (h // 4)))
    noise = noise.resize((w, h), Image.BICUBIC).point(lambda v: 128 + (v - 128) // 24)
    grain = ImageChops.add(grain, noise, 1, -128)
    pos = grain.point(lambda v: max(0, v - 128))
    neg = grain.point(lambda v: max(0, 128 - v))
    chans = []
    for ch in img.split():
        chans.append(ImageChops.subtract(ImageChops.add(ch, pos), neg))
    img = Image.merge("RGB", chans)
    # Inner rail line and a faint emblem of the four suits in the middle.
    k = w / 1024
    cv = Canvas(w, h, matte=mid)
    cv.img = img.convert("RGBA").resize((w * SS, h * SS), Image.NEAREST)
    cy = h * 0.5
    rail = ImageChops.subtract(
        rrect_mask(cv, 60 * k, 112 * k, w - 60 * k, h - 128 * k, 180 * k),
        rrect_mask(cv, 62 * k, 114 * k, w - 62 * k, h - 130 * k, 178 * k))
    cv.put(lighten(mid, 0.2) + (255,), rail.point(lambda v: v * 110 // 255))
    tint = lighten(light, 0.1)
    for j, s in enumerate(("spade", "heart", "club", "diamond")):
        a = math.pi / 4 + j * math.pi / 2
        px, py = w / 2 + 34 * k * math.cos(a), cy - 10 * k + 34 * k * math.sin(a)
        m = pip_mask(cv, s, px, py, 34 * k)
        cv.put(tint + (255,), m.point(lambda v: v * 70 // 255))
    ring = ImageChops.subtract(
        ellipse_mask(cv, w / 2 - 72 * k, cy - 82 * k, w / 2 + 72 * k, cy + 62 * k),
        ellipse_mask(cv, w / 2 - 70 * k, cy - 80 * k, w / 2 + 70 * k, cy + 60 * k))
    cv.put(tint + (255,), ring.point(lambda v: v * 70 // 255))
    return cv.final().convert("RGB")


def bar(w, h, top_edge):
    """Walnut bar with a gold rule along the edge that meets the felt, and avatar wells."""
    cv = Canvas(w, h, matte=WALNUT, opaque=WALNUT)
    if top_edge:
        cv.put(vgradient(cv, WALNUT_LIGHT, WALNUT_DARK, 0, h), rrect_mask(cv, 0, 0, w, h, 0))
        cv.put(GOLD_DARK, rrect_mask(cv, 0, 0, w, 4, 0))
        cv.put(GOLD, rrect_mask(cv, 0, 1, w, 2.5, 0))
        wells = [(6, 14, 99, 114)]
        cv.put(darken(WALNUT, 0.25), rrect_mask(cv, 172, 44, 306, 112, 6))
    else:
        cv.put(vgradient(cv, WALNUT_DARK, WALNUT_LIGHT, 0, h), rrect_mask(cv, 0, 0, w, h, 0))
        cv.put(GOLD_DARK, rrect_mask(cv, 0, h - 4, w, h, 0))
        cv.put(GOLD, rrect_mask(cv, 0, h - 2.5, w, h - 1, 0))
        wells = [(3, 11, 81, 81), (346, 11, 424, 81), (689, 11, 767, 81)]
    for x0, y0, x1, y1 in wells:
        cv.put(GOLD_DARK, rrect_mask(cv, x0 - 1, y0 - 1, x1 + 1, y1 + 1, 8))
        cv.put(darken(WALNUT, 0.45), rrect_mask(cv, x0, y0, x1, y1, 7))
    # Faint wood grain lines.
    rnd = random.Random(7 + h)
    grain = cv.mask()
    d = ImageDraw.Draw(grain)
    for _ in range(int(h / 3)):
        y = rnd.uniform(5, h - 5)
        x0 = rnd.uniform(-200, w)
        x1, y1 = x0 + rnd.uniform(150, 500), y + rnd.uniform(-2, 2)
        d.line([(x0 * SS, y * SS), (x1 * SS, y1 * SS)],
               fill=30, width=SS)
    cv.put((0, 0, 0, 255), grain)
    return cv


def skin():
    """Nine-part window frame, 46x220: 20-pixel title band, 8-pixel sides and bottom."""
    w, h = 46, 220
    cv = Canvas(w, h, matte=WALNUT, opaque=WALNUT_DARK)
    cv.put(vgradient(cv, WALNUT_LIGHT, WALNUT, 0, 20), rrect_mask(cv, 0, 0, w, 20, 0))
    cv.put(GOLD, rrect_mask(cv, 0, 18.5, w, 19.5, 0))
    for x0, x1, l, r in ((0, 8, WALNUT_LIGHT, WALNUT_DARK), (38, 46, WALNUT_DARK, WALNUT_LIGHT)):
        g = Image.new("RGBA", (8 * SS, 1))
        for x in range(8 * SS):
            g.putpixel((x, 0), mix(l, r, x / (8 * SS - 1)) + (255,))
        side = Image.new("RGBA", cv.img.size, (0, 0, 0, 0))
        side.paste(g.resize((8 * SS, h * SS)), (x0 * SS, 0))
        cv.put(side, rrect_mask(cv, x0, 20, x1, 212, 0))
    cv.put(vgradient(cv, WALNUT, WALNUT_DARK, 212, 220), rrect_mask(cv, 0, 212, w, 220, 0))
    cv.put(GOLD_DARK, rrect_mask(cv, 7, 19, 8, 213, 0))
    cv.put(GOLD_DARK, rrect_mask(cv, 38, 19, 39, 213, 0))
    cv.put(GOLD_DARK, rrect_mask(cv, 7, 212, 39, 213, 0))
    return cv


def title_button(kind, state):
    w, h = 26, 16
    face = {"normal": (WALNUT_LIGHT, WALNUT), "hover": ((200, 60, 50), (150, 30, 26))
            if kind == "close" else ((150, 104, 62), (100, 64, 36)),
            "pressed": ((70, 40, 22), (110, 66, 38))}[state]
    cv = Canvas(w, h, matte=WALNUT)
    cv.put(GOLD_DARK, rrect_mask(cv, 0, 0, w, h, 3))
    cv.put(vgradient(cv, face[0], face[1]), rrect_mask(cv, 1, 1, w - 1, h - 1, 2.5))
    col = CREAM if state != "normal" else GOLD_LIGHT
    m = cv.mask()
    d = ImageDraw.Draw(m)
    lw = int(1.7 * SS)
    if kind == "close":
        d.line([(9 * SS, 4 * SS), (17 * SS, 12 * SS)], fill=255, width=lw)
        d.line([(17 * SS, 4 * SS), (9 * SS, 12 * SS)], fill=255, width=lw)
    else:
        d.line([(9 * SS, 11 * SS), (17 * SS, 11 * SS)], fill=255, width=lw)
    cv.put(col, m)
    return cv


def location_frame():
    w, h = 394, 39
    cv = Canvas(w, h, matte=WALNUT)
    cv.put(GOLD_DARK, rrect_mask(cv, 0, 0, w, h, 8))
    cv.put(GOLD, rrect_mask(cv, 1, 1, w - 1, h - 1, 7))
    cv.put(vgradient(cv, darken(LOC_BG, 0.2), LOC_BG),
           rrect_mask(cv, 2.5, 2.5, w - 2.5, h - 2.5, 6))
    cv.put(GOLD_DARK, rrect_mask(cv, 120, 6, 121, h - 6, 0))
    return cv


def clock():
    w, h = 81, 38
    cv = Canvas(w, h, matte=FELT)
    # Display plate where the number sits (its label is at +48, +5, 24x24).
    cv.put(GOLD_DARK, rrect_mask(cv, 28, 3, 79, 35, 8))
    cv.put(vgradient(cv, (20, 26, 22), (44, 50, 44)), rrect_mask(cv, 29.5, 4.5, 77.5, 33.5, 7))
    # Alarm clock.
    cx, cy, r = 18, 20, 14.5
    for s in (-1, 1):
        bx = cx + s * 10
        cv.put(GOLD_DARK, ellipse_mask(cv, bx - 6, 1, bx + 6, 11))
        cv.put(GOLD, ellipse_mask(cv, bx - 5, 2, bx + 5, 10))
    cv.put(GOLD_DARK, poly_mask(cv, [(cx - 10, cy + 10), (cx - 14, cy + 17), (cx - 11, cy + 17),
                                     (cx - 6, cy + 11)]))
    cv.put(GOLD_DARK, poly_mask(cv, [(cx + 10, cy + 10), (cx + 14, cy + 17), (cx + 11, cy + 17),
                                     (cx + 6, cy + 11)]))
    cv.put(GOLD_DARK, ellipse_mask(cv, cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))
    cv.put((204, 40, 40), ellipse_mask(cv, cx - r, cy - r, cx + r, cy + r))
    cv.put((255, 252, 240), ellipse_mask(cv, cx - r + 3, cy - r + 3, cx + r - 3, cy + r - 3))
    m = cv.mask()
    d = ImageDraw.Draw(m)
    d.line([(cx * SS, cy * SS), (cx * SS, (cy - 8) * SS)], fill=255, width=int(1.6 * SS))
    d.line([(cx * SS, cy * SS), ((cx + 6) * SS, (cy + 2) * SS)], fill=255, width=int(1.6 * SS))
    cv.put(BLACK, m)
    for j in range(12):
        a = j * math.pi / 6
        px, py = cx + 9.5 * math.cos(a), cy + 9.5 * math.sin(a)
        cv.put((120, 110, 100), ellipse_mask(cv, px - 0.7, py - 0.7, px + 0.7, py + 0.7))
    cv.put((204, 40, 40), ellipse_mask(cv, cx - 1.6, cy - 1.6, cx + 1.6, cy + 1.6))
    return cv


def bird_frame():
    w, h = 82, 80
    cv = Canvas(w, h, matte=WALNUT)
    cv.put(GOLD_DARK, rrect_mask(cv, 0, 0, w, h, 6))
    cv.put(GOLD, rrect_mask(cv, 1, 1, w - 1, h - 1, 5))
    cv.put(vgradient(cv, (40, 60, 80), (20, 30, 44)), rrect_mask(cv, 2.5, 2.5, w - 2.5, h - 2.5, 4))
    # A small bird in flight, shown until the page covers it.
    body = [(22, 46), (34, 36), (44, 40), (58, 26), (52, 42), (62, 44), (48, 48), (36, 50)]
    cv.put(GOLD_LIGHT, poly_mask(cv, body))
    wing = [(34, 40), (30, 24), (46, 38)]
    cv.put(GOLD, poly_mask(cv, wing))
    place_text(cv, "Tolvane", w / 2, 63, 10, (200, 190, 160), bold=False)
    return cv


def notice_panel():
    """The illegal-play notice over the felt: a parchment card with a walnut title band and a
    gold plate for its 确定; the texts are the window's own labels."""
    w, h = 260, 136
    cv = Canvas(w, h, matte=FELT)
    shadow = rrect_mask(cv, 3, 4, w, h, 12).filter(ImageFilter.GaussianBlur(3 * SS))
    cv.put((0, 0, 0), shadow.point(lambda v: v * 110 // 255))
    cv.put(GOLD_DARK, rrect_mask(cv, 0, 0, w - 3, h - 4, 12))
    cv.put(GOLD, rrect_mask(cv, 1.2, 1.2, w - 4.2, h - 5.2, 11))
    cv.put(vgradient(cv, CREAM, mix(CREAM, GOLD, 0.35)), rrect_mask(cv, 3, 3, w - 6, h - 7, 9))
    band = rrect_mask(cv, 3, 3, w - 6, 33, 9)
    cv.put(vgradient(cv, WALNUT_LIGHT, WALNUT_DARK, 3, 33), band)
    cv.put(GOLD_DARK, rrect_mask(cv, 3, 32, w - 6, 33.5, 0))
    # A small warning mark left of the title.
    cv.put(RED, ellipse_mask(cv, 14, 9, 32, 27))
    place_text(cv, "!", 23, 18, 14, CREAM)
    bx0, by0, bx1, by1 = (w - 3) / 2 - 35, h - 42, (w - 3) / 2 + 35, h - 13
    cv.put(darken(GOLD_DARK, 0.2), rrect_mask(cv, bx0, by0, bx1, by1, 8))
    cv.put(vgradient(cv, GOLD_LIGHT, GOLD, by0, by1),
           rrect_mask(cv, bx0 + 1, by0 + 1, bx1 - 1, by1 - 1, 7))
    return cv


# ---------------------------------------------------------------- catalogue


def write_catalogue(out):
    n = 0

    def save(cv_or_img, ident, matte=FELT, **kw):
        nonlocal n
        img = cv_or_img.final() if isinstance(cv_or_img, Canvas) else cv_or_img
        save_gif(img, os.path.join(out, "%d%s.gif" % (ident, suffix())), matte, **kw)
        n += 1

    # Card faces. Code = row * 16 + face rank; rows 0..3 are diamonds, clubs, hearts, spades;
    # face rank 3 is the three, 4..13 the four to the king, 14 the ace, 15 the two.
    for row, suit in enumerate(SUITS):
        for rank in range(3, 16):
            save(card_face(92, 122, suit, rank), row * 16 + rank)
            small = 300 + 13 * row + rank if rank <= 13 else 287 + 13 * row + rank
            save(card_face(72, 95, suit, rank), small)
    save(joker_face(92, 122, False), 16)
    save(joker_face(92, 122, True), 17)
    save(joker_face(72, 95, False), 353)
    save(joker_face(72, 95, True), 354)
    back = card_back()
    save(back, 18)
    for i in range(20):
        save(fan(i + 1, lerp_size((78, 103), (215, 148), i), back.img), 130 + i)
        save(fan(i + 1, lerp_size((78, 103), (230, 169), i), back.img), 260 + i)

    # Button row, large (152..169) and small (283..300), and send.
    save(button(48, 30, "发送", "wood", BAR_MATTE), 150, BAR_MATTE)
    save(button(48, 30, "发送", "grey", BAR_MATTE), 151, BAR_MATTE)
    row_words = ["聊天", "开始", "继续", "设置", "隐藏", "战绩", "历史", "规则", "退出"]
    for j, word in enumerate(row_words):
        for hover in (0, 1):
            style = "wood_hover" if hover else "wood"
            save(button(55, 31, word, style, BAR_MATTE), 152 + 2 * j + hover, BAR_MATTE)
            save(button(43, 24, word, style, BAR_MATTE), 283 + 2 * j + hover, BAR_MATTE)
    # Dialog buttons and the sound-settings buttons.
    for j, (word, style) in enumerate((("确定", "ok"), ("取消", "cancel"))):
        save(button(70, 29, word, style, DIALOG_MATTE), 170 + 2 * j, DIALOG_MATTE)
        save(button(70, 29, word, style + "_hover", DIALOG_MATTE), 171 + 2 * j, DIALOG_MATTE)
    for j, (word, style) in enumerate((("关闭", "off"), ("开启", "on"), ("蓝底", "blue"),
                                       ("绿底", "green"))):
        save(button(64, 26, word, style, DIALOG_MATTE), 174 + j, DIALOG_MATTE)
    # Turn buttons.
    for j, (word, style) in enumerate((("出牌", "play"), ("提示", "hint"), ("过", "pass"))):
        px = 19 if word != "过" else 21
        save(button(66, 38, word, style, FELT, px=px, radius=10), 178 + 3 * j)
        save(button(66, 38, word, style + "_hover", FELT, px=px, radius=10), 179 + 3 * j)
        save(button(66, 38, word, "disabled", FELT, px=px, radius=10), 180 + 3 * j)
    for j, word in enumerate(("排序", "上一轮", "恢复")):
        save(button(62, 25, word, "wood", FELT), 187 + 2 * j)
        save(button(62, 25, word, "grey", FELT), 188 + 2 * j)
    for j, word in enumerate(("10分", "20分", "30分")):
        save(button(62, 34, word, "amber", FELT), 212 + 2 * j)
        save(button(62, 34, word, "grey", FELT), 213 + 2 * j)
    # Bubbles.
    for ident, (word, tail) in sorted(BUBBLE_WORDS.items()):
        save(bubble(word, tail), ident)
    # Avatars, ready marks, finishing order, phrase labels.
    for i in range(20):
        save(avatar(i), 240 + i, BAR_MATTE)
    for band in range(3):
        save(ready_mark(band), 280 + band)
    for place in range(3):
        save(finish_label(place), 360 + place)
    for j, (word, hover) in enumerate((("短语1", False), ("短语2", False), ("短语1", True),
                                       ("短语2", True))):
        save(phrase_label(word, hover), 516 + j, LOC_BG)
    return n


def suffix():
    return "" if OUT == 1 else "@%dx" % OUT


def write_design(out):
    d = os.path.join(out, "design")
    os.makedirs(d, exist_ok=True)

    def save(cv_or_img, name, matte=FELT, **kw):
        img = cv_or_img.final() if isinstance(cv_or_img, Canvas) else cv_or_img
        save_gif(img.convert("RGBA"), os.path.join(d, name + suffix() + ".gif"), matte, **kw)

    # The cloth is noise that scales well, and the skin is painted in pieces: 1x only.
    if OUT == 1:
        for name, size in (("table_large", (1024, 768)), ("table_small", (800, 600))):
            save(felt(size[0], size[1], FELT_LIGHT, FELT, FELT_DARK, 11), name, FELT, colours=64,
                 dither=False, transparent=False)
            save(felt(size[0], size[1], BLUE_FELT_LIGHT, BLUE_FELT, BLUE_FELT_DARK, 12),
                 name + "_blue", BLUE_FELT, colours=64, dither=False, transparent=False)
    save(bar(1024, 117, True), "bar_bottom", WALNUT, colours=128, transparent=False)
    save(bar(1024, 96, False), "bar_top", WALNUT, colours=128, transparent=False)
    if OUT == 1:
        save(skin(), "skin", WALNUT, transparent=False)
    for kind in ("close", "min"):
        for state in ("normal", "hover", "pressed"):
            save(title_button(kind, state), "%s_%s" % (kind, state), WALNUT, transparent=False)
    save(location_frame(), "location", WALNUT)
    save(clock(), "clock", FELT)
    save(bird_frame(), "bird", WALNUT, transparent=False)
    save(notice_panel(), "notice", FELT)
    for name, word in (("settings_music", "背景音乐"), ("settings_effects", "游戏音效"),
                       ("settings_alert", "提示音效"), ("settings_background", "桌面背景")):
        cv = Canvas(90, 30, matte=DIALOG_MATTE)
        place_text(cv, word, 45, 15, 16, WALNUT_DARK)
        save(cv, name, DIALOG_MATTE)


# ---------------------------------------------------------------- desktop icon

ICON_ID = "org.tolvane.Tolvane"
ICON_SIZES = (48, 64, 128, 256)
ICON_BOX = 256.0  # the shapes' own units


def rounded_rect_points(x0, y0, x1, y1, r, steps=10):
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90),
                       (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90.0 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def turned(pts, cx, cy, degrees):
    a = math.radians(degrees)
    c, s_ = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s_, cy + (x - cx) * s_ + (y - cy) * c)
            for x, y in pts]


def icon_shapes():
    """The icon as (fill, polygons) in 256 units, back to front; a fill is a colour or a
    vertical gradient (top, bottom). Only polygons, so the PNGs and the SVG are one drawing."""
    shapes = [(GOLD_DARK, [rounded_rect_points(8, 8, 248, 248, 44)]),
              ((GOLD_LIGHT, GOLD), [rounded_rect_points(12, 12, 244, 244, 40)]),
              ((FELT_LIGHT, FELT_DARK), [rounded_rect_points(20, 20, 236, 236, 33)])]
    # Two cards fanned from a point below the felt: the spade behind, the heart in front.
    for degrees, suit in ((-14, "spade"), (12, "heart")):
        cx, cy = 128, 292
        card = rounded_rect_points(78, 44, 178, 184, 12)
        face = rounded_rect_points(82, 48, 174, 180, 9)
        shapes.append(((112, 112, 108), [turned(card, cx, cy, degrees)]))
        shapes.append(((CREAM, (240, 232, 210)), [turned(face, cx, cy, degrees)]))
        if suit == "heart":
            pip = [heart_points(128, 116, 66)]
        else:
            body = heart_points(128, 104, 52, flip=True)
            stem = [(124, 118), (132, 118), (146, 150), (110, 150)]
            pip = [body, stem]
        shapes.append((suit_colour(suit), [turned(p, cx, cy, degrees) for p in pip]))
    return shapes


def icon_png(size):
    k = size * SS / ICON_BOX
    img = Image.new("RGBA", (size * SS, size * SS), (0, 0, 0, 0))
    for fill, polygons in icon_shapes():
        m = Image.new("L", img.size, 0)
        d = ImageDraw.Draw(m)
        ys = []
        for pts in polygons:
            d.polygon([(x * k, y * k) for x, y in pts], fill=255)
            ys += [y for _, y in pts]
        if isinstance(fill[0], tuple):
            top, bottom = fill
            y0, y1 = min(ys) * k, max(ys) * k
            col = Image.new("RGBA", (1, img.size[1]))
            for y in range(img.size[1]):
                t = min(1.0, max(0.0, (y - y0) / max(1e-6, y1 - y0)))
                col.putpixel((0, y), mix(top, bottom, t) + (255,))
            src = col.resize(img.size, Image.NEAREST)
        else:
            src = Image.new("RGBA", img.size, fill + (255,))
        lay = Image.new("RGBA", img.size, (0, 0, 0, 0))
        lay.paste(src, (0, 0), m)
        img = Image.alpha_composite(img, lay)
    return img.reduce(SS)


def icon_svg():
    def hexc(c):
        return "#%02x%02x%02x" % c

    defs, body = [], []
    for n, (fill, polygons) in enumerate(icon_shapes()):
        path = " ".join("M" + " L".join("%.1f,%.1f" % p for p in pts) + " Z" for pts in polygons)
        if isinstance(fill[0], tuple):
            ys = [y for pts in polygons for _, y in pts]
            defs.append('<linearGradient id="g%d" gradientUnits="userSpaceOnUse" x1="0" y1="%.1f"'
                        ' x2="0" y2="%.1f"><stop offset="0" stop-color="%s"/>'
                        '<stop offset="1" stop-color="%s"/></linearGradient>'
                        % (n, min(ys), max(ys), hexc(fill[0]), hexc(fill[1])))
            paint = "url(#g%d)" % n
        else:
            paint = hexc(fill)
        body.append('<path fill="%s" d="%s"/>' % (paint, path))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
            "<defs>" + "".join(defs) + "</defs>\n" + "\n".join(body) + "\n</svg>\n")


def write_icons(out):
    d = os.path.join(out, "icons")
    os.makedirs(d, exist_ok=True)
    for size in ICON_SIZES:
        icon_png(size).save(os.path.join(d, "%s-%d.png" % (ICON_ID, size)), "PNG", optimize=True)
    with open(os.path.join(d, ICON_ID + ".svg"), "w", encoding="utf-8") as f:
        f.write(icon_svg())


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: gen_art.py OUTDIR\n")
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    global OUT
    for scale in (1, 2):
        OUT = scale
        n = write_catalogue(out)
        write_design(out)
        print("wrote %d catalogue pictures and the design pictures%s to %s"
              % (n, " at %dx" % scale if scale > 1 else "", out))
    write_icons(out)
    print("wrote the icon at %s px and as SVG to %s/icons"
          % (", ".join(str(s) for s in ICON_SIZES), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
