#!/usr/bin/python3
"""Draws Lowmancer's icons and wordmarks as SVG documents into resources/icons.

The documents share one plain form that JUCE's SVG reader renders fully: an XML declaration, the
SVG 1.1 DOCTYPE, an svg element whose width, height and viewBox give the drawing's size, and one
group of path elements in absolute coordinates, each filled or stroked. No gradients, text,
transforms or styles.

The wordmarks are lettering taken from Roboto Medium's outlines (Apache 2.0), which needs Debian's
python3-fonttools; the committed files are what this script writes.

    /usr/bin/python3 scripts/make-artwork.py
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "icons")
ROBOTO = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf"

BLUE = "#1C91AB"
DARK_BLUE = "#1C67AB"
GREEN = "#4BC89A"
LIGHT_GREY = "#BDBDBD"
DARK_GREY = "#272727"


def num(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pt(x, y):
    return f"{num(x)},{num(y)}"


def polygon(points):
    return "M" + " L".join(pt(x, y) for x, y in points) + " Z"


def polyline(points):
    return "M" + " L".join(pt(x, y) for x, y in points)


def circle(cx, cy, r, clockwise=True):
    sweep = 1 if clockwise else 0
    return (f"M{pt(cx - r, cy)} A{num(r)},{num(r)} 0 1,{sweep} {pt(cx + r, cy)} "
            f"A{num(r)},{num(r)} 0 1,{sweep} {pt(cx - r, cy)} Z")


def filled(d, colour, opacity=None):
    extra = f' fill-opacity="{opacity}"' if opacity is not None else ""
    return f'<path d="{d}" fill="{colour}"{extra}/>'


def stroked(d, colour, width):
    # Round joins keep every corner of the line inside the drawing's margins.
    return f'<path d="{d}" fill-opacity="0" stroke="{colour}" stroke-width="{width}" stroke-linejoin="round"/>'


def document(width, height, paths):
    body = "\n".join("    " + p for p in paths)
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">\n'
        f'<svg version="1.1" xmlns="http://www.w3.org/2000/svg" x="0" y="0" width="{width}" height="{height}" '
        f'viewBox="0, 0, {width}, {height}">\n'
        "  <g>\n"
        f"{body}\n"
        "  </g>\n"
        "</svg>\n"
    )


def write(name, text):
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def mirrored(points, width):
    return [(width - x, y) for x, y in points]


# --- footer arrows -------------------------------------------------------------------------------
PREV = [(0, 100), (200, 0), (150, 100), (200, 200)]
PREV_INNER = [(20, 100), (180, 20), (140, 100), (180, 180)]


def arrows():
    write("PrevIco.svg", document(200, 200, [filled(polygon(PREV), BLUE)]))
    write("PrevIcoDown.svg", document(200, 200, [filled(polygon(PREV), BLUE), filled(polygon(PREV_INNER), DARK_BLUE)]))
    write("NextIco.svg", document(200, 200, [filled(polygon(mirrored(PREV, 200)), BLUE)]))
    write("NextIcoDown.svg", document(200, 200, [filled(polygon(mirrored(PREV, 200)), BLUE),
                                                 filled(polygon(mirrored(PREV_INNER, 200)), DARK_BLUE)]))


# --- save: a floppy disk, one path with holes (holes wound the other way) -------------------------
def disk():
    body = polygon([(0, 0), (180, 0), (200, 41), (200, 200), (0, 200)])
    shutter = polygon([(44, 12), (44, 70), (156, 70), (156, 12)])        # 112 x 58, anticlockwise
    slot = polygon([(118, 20), (140, 20), (140, 62), (118, 62)])          # the narrow slot, clockwise
    hole = circle(100, 117, 25, clockwise=False)
    write("DiskIco.svg", document(200, 200, [filled(" ".join([body, shutter, slot, hole]), BLUE)]))


# --- configuration: a cog of eight teeth -----------------------------------------------------------
def cog():
    points = []
    teeth, outer, root = 8, 95.0, 80.0
    for k in range(teeth):
        centre = math.radians(k * 360 / teeth)
        half_top, half_base = math.radians(9), math.radians(14)
        for angle, radius in ((centre - half_base, root), (centre - half_top, outer),
                              (centre + half_top, outer), (centre + half_base, root)):
            points.append((100 + radius * math.sin(angle), 100 - radius * math.cos(angle)))
        # the root arc to the next tooth
        start, end = centre + half_base, centre + math.radians(360 / teeth) - half_base
        for i in range(1, 4):
            a = start + (end - start) * i / 4
            points.append((100 + root * math.sin(a), 100 - root * math.cos(a)))
    write("ConfigIco.svg", document(200, 200, [filled(polygon(points) + " " + circle(100, 100, 45, clockwise=False), BLUE)]))


# --- randomise: two arrows round a circle and a question mark --------------------------------------
def arc(cx, cy, r, a0, a1, steps=24):
    return [(cx + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps)),
             cy - r * math.cos(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def arrow_head(tip, direction_deg, size=26):
    d = math.radians(direction_deg)
    back = (tip[0] - size * math.sin(d), tip[1] + size * math.cos(d))
    side = math.radians(direction_deg + 90)
    w = size * 0.6
    return polygon([tip, (back[0] + w * math.sin(side), back[1] - w * math.cos(side)),
                    (back[0] - w * math.sin(side), back[1] + w * math.cos(side))])


def random_symbol():
    r = 86
    paths = [stroked(polyline(arc(100, 100, r, 20, 160)), BLUE, 14),
             stroked(polyline(arc(100, 100, r, 200, 340)), BLUE, 14)]
    # arrowheads at the ends of the two arcs: lower right and upper left
    end1 = arc(100, 100, r, 160, 160, 1)[0]
    end2 = arc(100, 100, r, 340, 340, 1)[0]
    paths.append(filled(arrow_head((end1[0] - 2, end1[1] + 8), 250), BLUE))
    paths.append(filled(arrow_head((end2[0] + 2, end2[1] - 8), 70), BLUE))
    # question mark
    hook = arc(100, 80, 24, -80, 150, 20) + [(100, 112), (100, 124)]
    paths.append(stroked(polyline(hook), BLUE, 14))
    paths.append(filled(circle(100, 146, 8), BLUE))
    write("Rnd.svg", document(200, 200, paths))
    write("Rnd_Clicked.svg", document(200, 200, [filled(circle(100, 100, 100), BLUE, "0.326")] + paths))


# --- drive position: three arrowheads in a row ------------------------------------------------------
def chevron(apex_x, width, height, thickness):
    top, bottom = 50 - height / 2, 50 + height / 2
    return [(apex_x, 50), (apex_x + width, top), (apex_x + width + thickness, top), (apex_x + thickness, 50),
            (apex_x + width + thickness, bottom), (apex_x + width, bottom)]


def routing_arrows():
    shapes = [[(0, 50), (110, 20), (110, 80)], chevron(140, 80, 80, 30), chevron(270, 100, 100, 30)]
    write("LeftArrows.svg", document(400, 100, [filled(polygon(s), GREEN) for s in shapes]))
    write("RightArrows.svg", document(400, 100, [filled(polygon(mirrored(s, 400)), GREEN) for s in shapes]))


# --- tempo sync: a clock --------------------------------------------------------------------------
def hand(length_to, width):
    (x1, y1), (x2, y2) = (100, 100), length_to
    angle = math.atan2(y2 - y1, x2 - x1)
    nx, ny = -math.sin(angle) * width / 2, math.cos(angle) * width / 2
    return polygon([(x1 + nx, y1 + ny), (x2 + nx, y2 + ny), (x2 - nx, y2 - ny), (x1 - nx, y1 - ny)])


def clock():
    write("clock.svg", document(200, 200, [
        filled(circle(100, 100, 100), LIGHT_GREY),
        filled(circle(100, 100, 85), DARK_GREY),
        filled(hand((100, 27), 12), LIGHT_GREY),
        filled(hand((146, 131), 12), LIGHT_GREY),
        filled(circle(100, 100, 12), LIGHT_GREY),
    ]))


# --- LFO waveforms: white line drawings in 500 x 150 ------------------------------------------------
def waveforms():
    white, w = "#FFFFFF", 16
    sine = [(75 + 350 * i / 64, 75 - 65 * math.sin(2 * math.pi * i / 64)) for i in range(65)]
    rnd_heights = [90, 40, 120, 60, 140, 25, 100, 70, 130]
    step = 366 / 9
    rnd = []
    for k, h in enumerate(rnd_heights):
        rnd += [(67 + k * step, h), (67 + (k + 1) * step, h)]
    smooth_y = [95, 30, 120, 55, 140, 20, 85]
    smooth = [(75, 140)] + [(75 + k * 350 / 6, y) for k, y in enumerate(smooth_y)] + [(425, 140)]
    shapes = {
        "lfo_sine.svg": sine,
        "lfo_square.svg": [(75, 75), (75, 10), (250, 10), (250, 140), (425, 140), (425, 75)],
        "lfo_tri.svg": [(78, 140), (250, 10), (422, 140)],
        "lfo_saw_up.svg": [(75, 140), (425, 10), (425, 140)],
        "lfo_saw_down.svg": [(75, 140), (75, 10), (425, 140)],
        "lfo_rnd.svg": rnd,
        "lfo_smooth_rnd.svg": smooth,
    }
    for name, points in shapes.items():
        write(name, document(500, 150, [stroked(polyline(points), white, w)]))


# --- patch socket ----------------------------------------------------------------------------------
def jack():
    write("jack.svg", document(200, 200, [filled(circle(100, 100, r), c) for r, c in
                                          ((100, DARK_GREY), (90, "#FFFFFF"), (60, DARK_GREY), (35, "#000000"))]))


# --- wordmarks: lettering from Roboto Medium's outlines ---------------------------------------------
def lettering(text, width, height, colour, one_path):
    from fontTools.pens.svgPathPen import SVGPathPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.ttLib import TTFont

    font = TTFont(ROBOTO)
    glyph_set = font.getGlyphSet()
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    ascent, descent = 1536, -512  # Roboto's em is 2048; this box holds caps and descenders

    advance = sum(hmtx[cmap[ord(c)]][0] for c in text)
    margin = 0.06
    scale = min(width * (1 - 2 * margin) / advance, height * (1 - 2 * margin) / (ascent - descent))
    x0 = (width - advance * scale) / 2
    baseline = height / 2 + (ascent + descent) / 2 * scale

    paths, x = [], 0
    for c in text:
        name = cmap[ord(c)]
        pen = SVGPathPen(glyph_set, ntos=num)
        glyph_set[name].draw(TransformPen(pen, (scale, 0, 0, -scale, x0 + x * scale, baseline)))
        if pen.getCommands():
            paths.append(pen.getCommands())
        x += hmtx[name][0]
    if one_path:
        return [filled(" ".join(paths), colour)]
    return [filled(p, colour) for p in paths]


def wordmarks():
    write("productWordmark.svg", document(600, 160, lettering("Lowmancer", 600, 160, "#FFFFFF", False)))
    write("makerWordmark.svg", document(350, 108, lettering("Tessa Line", 350, 108, LIGHT_GREY, True)))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    arrows()
    disk()
    cog()
    random_symbol()
    routing_arrows()
    clock()
    waveforms()
    jack()
    wordmarks()
