"""Front plate (background), In lamp and band centre markers.

All legends are placed from the layout table in layout.py, so they follow the controls.
Coordinates below are panel pixels at 100 % zoom (1436 x 603); the pictures are drawn at 2x.
"""

import math

import cairo
import numpy as np

import layout as L
from common import (new_surface, save, rgb, mix, set_font, text, circle, rounded_rect, radial,
                    linear, paint_shadow, surface_to_array, array_to_surface, smooth_noise,
                    noise, blur, mask_surface, colour_layer, DIGIT_FONT, BRAND_FONT)
from controls import IN_LEVER, IN_PX
from window import corvane_mark

S = L.SCALE
W, H = L.PANEL_W, L.PANEL_H

PAINT = rgb("4c5966")          # steel blue-grey enamel
PAINT_DARK = rgb("3d4854")
INK = rgb("ece8dc")            # silk-screen ink, warm white
INK_DIM = rgb("ece8dc", 0.78)
ACCENT = rgb("d2463a")         # red accent line of the header

# Knob scales: (first value, last value, first frame, last frame, labelled values, minor step)
ATTEN_SCALE = (-12.0, 0.0, 0, 57, [-12, -10, -8, -6, -4, -2, 0], 1.0)
BOOST_SCALE = (0.0, 20.0, 0, 100, [0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20], 1.0)
BELL_SCALE = (0.0, 14.0, 0, 100, [0, 2, 4, 6, 8, 10, 12, 14], 1.0)
EQ_FRAMES = (43, 71)

LOW_BAND_CENTRES = ["180", "300", "500", "700", "1000"]
HIGH_BAND_CENTRES = ["1,4", "2", "2,8", "4", "5,6"]


def frame_angle(k):
    return 240.0 + 2.1 * k


def _pt(cx, cy, deg, r):
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


# ---------------------------------------------------------------- small parts

def cap_centre(r):
    x, y, w, h = r
    return x + L.BUTTON_CAP_CENTRE[0] * w, y + L.BUTTON_CAP_CENTRE[1] * h


def cap_top(r):
    x, y, w, h = r
    return y + (L.BUTTON_CAP_CENTRE[1] - L.BUTTON_CAP_RADIUS) * h


def draw_screw(ctx, x, y, r, slot_deg):
    """Pan-head screw in a black cup washer (units of the current context)."""
    sx, sy = x + r * 0.15, y + r * 0.35
    circle(ctx, sx, sy, r * 2.0)
    ctx.set_source(radial(sx, sy, r * 1.2, r * 2.0, [(0, (0, 0, 0, 0.45)), (1, (0, 0, 0, 0))]))
    ctx.fill()
    circle(ctx, x, y, r * 1.45)
    ctx.set_source(radial(x, y, r * 0.9, r * 1.45, [(0, rgb("0b0c0d")), (0.6, rgb("1c1e21")),
                                                     (1, rgb("2d3034"))],
                          fx=x - r * 0.2, fy=y - r * 0.3))
    ctx.fill()
    circle(ctx, x, y, r)
    ctx.set_source(radial(x, y, 0, r, [(0, rgb("e3e5e8")), (0.6, rgb("a7abb0")),
                                        (1, rgb("5c6066"))], fx=x - r * 0.35, fy=y - r * 0.4))
    ctx.fill()
    # cross recess: a lit lower edge under each dark slot gives it depth
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for off, col, wdt in ((r * 0.07, (1, 1, 1, 0.45), 0.24), (0.0, (0.1, 0.1, 0.12, 0.95), 0.22)):
        for d in (slot_deg, slot_deg + 90):
            a = math.radians(d)
            dx, dy = math.cos(a) * r * 0.58, math.sin(a) * r * 0.58
            ctx.set_line_width(r * wdt)
            ctx.move_to(x - dx + off, y - dy + off)
            ctx.line_to(x + dx + off, y + dy + off)
            ctx.set_source_rgba(*col)
            ctx.stroke()
    circle(ctx, x, y, r * 0.2)
    ctx.set_source_rgba(0.05, 0.05, 0.06, 0.9)
    ctx.fill()
    circle(ctx, x - r * 0.06, y - r * 0.08, r * 0.98)
    ctx.set_line_width(r * 0.08)
    ctx.set_source_rgba(1, 1, 1, 0.25)
    ctx.stroke()


# Lamp: bezel and lens in a 100 x 100 picture (drawn at 50 x 50).
LAMP_PX = 100


def draw_lamp(ctx, lit, px=LAMP_PX):
    """Draws the lamp into a px x px square at the origin of ctx."""
    k = px / 100.0
    c = px / 2.0
    ctx.save()
    ctx.scale(k, k)
    c = 50.0
    # cast shadow of the bezel
    if lit is None:
        pass
    # outer knurled chrome bezel
    r_out, r_in, r_lens = 31.0, 24.0, 21.0
    ctx.set_source(radial(c, c, r_out - 4, r_out + 6, [(0, (0, 0, 0, 0.5)), (1, (0, 0, 0, 0))],
                          fx=c + 2, fy=c + 4))
    circle(ctx, c + 1.5, c + 3.5, r_out + 5)
    ctx.fill()
    teeth = 36
    for i in range(teeth * 4):
        a0 = 2 * math.pi * i / (teeth * 4)
        a1 = 2 * math.pi * (i + 1.1) / (teeth * 4)
        am = (a0 + a1) / 2
        light = 0.5 + 0.5 * math.cos(am - math.radians(-135))
        ridge = 0.5 + 0.5 * math.cos(am * teeth)
        g = 0.35 + 0.45 * light + 0.15 * ridge
        ctx.new_path()
        ctx.arc(c, c, r_out, a0, a1)
        ctx.arc_negative(c, c, r_in + 2.5, a1, a0)
        ctx.close_path()
        ctx.set_source_rgb(g * 0.96, g * 0.97, g)
        ctx.fill()
    circle(ctx, c, c, r_out - 0.5)
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.stroke()
    # smooth inner chamfer
    ctx.new_path()
    ctx.arc(c, c, r_in + 2.5, 0, 2 * math.pi)
    ctx.arc_negative(c, c, r_lens, 2 * math.pi, 0)
    ctx.set_source(linear(c - r_in, c - r_in, c + r_in, c + r_in,
                          [(0, rgb("f4f5f6")), (0.5, rgb("9a9ea4")), (1, rgb("4b4e53"))]))
    ctx.fill()
    # lens
    if lit:
        circle(ctx, c, c, r_lens)
        ctx.set_source(radial(c, c, 0, r_lens, [(0, rgb("fff0c8")), (0.22, rgb("ffb060")),
                                                 (0.55, rgb("ff3a1e")), (0.85, rgb("c8140c")),
                                                 (1, rgb("7a0804"))], fx=c - 2, fy=c - 3))
        ctx.fill()
    else:
        circle(ctx, c, c, r_lens)
        ctx.set_source(radial(c, c, 0, r_lens, [(0, rgb("5a1410")), (0.6, rgb("3c0a08")),
                                                 (1, rgb("1c0302"))], fx=c - 3, fy=c - 4))
        ctx.fill()
    # faceted jewel: rings of facets
    for ring, (r0, r1) in enumerate(((4, 10), (10, 16), (16, r_lens - 0.5))):
        n = 8 + ring * 8
        for i in range(n):
            a0 = 2 * math.pi * (i + 0.5 * (ring % 2)) / n
            a1 = a0 + 2 * math.pi / n
            am = (a0 + a1) / 2
            v = math.cos(am - math.radians(-135))
            ctx.new_path()
            ctx.arc(c, c, r1, a0, a1)
            ctx.arc_negative(c, c, r0, a1, a0)
            ctx.close_path()
            if v > 0:
                ctx.set_source_rgba(1, 1, 1, (0.16 if lit else 0.09) * v)
            else:
                ctx.set_source_rgba(0, 0, 0, (0.10 if lit else 0.25) * -v)
            ctx.fill()
    # specular highlight on the glass
    ctx.save()
    ctx.translate(c - 8, c - 10)
    ctx.rotate(math.radians(-35))
    ctx.scale(7, 3.5)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source(radial(c - 8, c - 10, 0, 7, [(0, (1, 1, 1, 0.85)), (1, (1, 1, 1, 0))]))
    ctx.fill()
    ctx.restore()


def draw_lamp_glow(ctx, px=LAMP_PX):
    """Red light spilled onto the plate around a lit lamp."""
    c = px / 2.0
    k = px / 100.0
    ctx.set_source(radial(c, c, 28 * k, 50 * k, [(0, (1.0, 0.2, 0.1, 0.35)), (1, (1, 0.2, 0.1, 0))]))
    ctx.paint()


def render_lamp():
    s, c = new_surface(LAMP_PX, LAMP_PX)
    draw_lamp_glow(c)
    draw_lamp(c, True)
    save(s, "in_lamp.png")


# Marker: a recessed window (drawn at 34 x 25) whose lit digits show the band's centre.
MARKER_W, MARKER_H = 68, 50
WINDOW = (3.0, 7.0, 62.0, 34.0)  # within the 68 x 50 picture


def draw_marker_window(ctx, label, lit):
    """Draws the window with its digits into a 68 x 50 area at the origin of ctx."""
    x, y, w, h = WINDOW
    # recess: dark upper edge, light lower edge
    rounded_rect(ctx, x - 1.5, y - 1.5, w + 3, h + 3, 6)
    ctx.set_source(linear(0, y - 1.5, 0, y + h + 1.5,
                          [(0, (0, 0, 0, 0.55)), (0.5, (0, 0, 0, 0.2)), (1, (1, 1, 1, 0.25))]))
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, 4.5)
    if lit:
        ctx.set_source(linear(0, y, 0, y + h, [(0, rgb("0b1522")), (1, rgb("08101a"))]))
    else:
        ctx.set_source(linear(0, y, 0, y + h, [(0, rgb("10151b")), (1, rgb("0c1015"))]))
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, x, y, w, h, 4.5)
    ctx.clip()
    cx, cy = x + w / 2, y + h / 2 + 0.5
    set_font(ctx, 21 if len(label) < 4 else 19, bold=True, family=DIGIT_FONT)
    if lit:
        # glow behind the digits
        for rad, a in ((9.0, 0.55), (4.0, 0.6)):
            sw, sh = MARKER_W, MARKER_H
            m = mask_surface(sw, sh, lambda k: (set_font(k, 21 if len(label) < 4 else 19, bold=True,
                                                         family=DIGIT_FONT),
                                                 text(k, label, cx, cy, valign="middle")))
            layer = colour_layer(blur(m, rad), (0.18, 0.55, 1.0, a))
            ctx.set_source_surface(layer, 0, 0)
            ctx.paint()
        ctx.set_source_rgb(0.62, 0.86, 1.0)
        text(ctx, label, cx, cy, valign="middle")
    else:
        ctx.set_source_rgba(0.45, 0.55, 0.66, 0.22)
        text(ctx, label, cx, cy, valign="middle")
    # glass reflection
    ctx.set_source(linear(0, y, 0, y + h * 0.5, [(0, (1, 1, 1, 0.10)), (1, (1, 1, 1, 0.0))]))
    rounded_rect(ctx, x + 1, y + 1, w - 2, h * 0.45, 4)
    ctx.fill()
    ctx.restore()
    rounded_rect(ctx, x + 0.5, y + 0.5, w - 1, h - 1, 4.2)
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.stroke()


def render_markers():
    for band, labels in (("low", LOW_BAND_CENTRES), ("high", HIGH_BAND_CENTRES)):
        for k, lab in enumerate(labels):
            s, c = new_surface(MARKER_W, MARKER_H)
            draw_marker_window(c, lab, True)
            save(s, "%s_band_marker_%d.png" % (band, k))


# ---------------------------------------------------------------- the plate

def plate_texture():
    """Satin enamel: base colour with faint mottling and grain, in 2x pixels (premultiplied BGRA)."""
    w, h = W * S, H * S
    base = np.array(PAINT[:3], np.float32) * 255.0
    mott = smooth_noise(h, w, 7, 180.0) * 2.2 + smooth_noise(h, w, 11, 40.0) * 1.2
    grain = noise(h, w, 3, 1.0)
    # gentle light fall-off: lighter at the top left
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    shade = 1.06 - 0.10 * (yy / h) - 0.03 * (xx / w)
    lum = shade[:, :, None] * base[None, None, :] + (mott + grain)[:, :, None]
    arr = np.zeros((h, w, 4), np.float32)
    arr[:, :, 0] = lum[:, :, 2]
    arr[:, :, 1] = lum[:, :, 1]
    arr[:, :, 2] = lum[:, :, 0]
    arr[:, :, 3] = 255
    return array_to_surface(np.round(np.clip(arr, 0, 255)))


def tick(ctx, cx, cy, deg, r0, r1, width):
    x0, y0 = _pt(cx, cy, deg, r0)
    x1, y1 = _pt(cx, cy, deg, r1)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.stroke()


def knob_scale(ctx, r, scale, title):
    v0, v1, f0, f1, labelled, minor = scale
    cx, cy = L.centre(r)
    skirt = L.KNOB_SKIRT_RADIUS * r[2]
    r_tick0, r_minor, r_major, r_num = skirt + 3.0, skirt + 6.0, skirt + 8.0, skirt + 15.5

    def ang(v):
        return frame_angle(f0 + (v - v0) / (v1 - v0) * (f1 - f0))

    ctx.set_source_rgba(*INK)
    n = int(round((v1 - v0) / minor))
    for i in range(n + 1):
        v = v0 + i * minor
        major = any(abs(v - m) < 1e-6 for m in labelled)
        tick(ctx, cx, cy, ang(v), r_tick0, r_major if major else r_minor, 1.3 if major else 0.8)
    # thin arc joining the tick roots
    ctx.set_line_width(0.8)
    a0 = math.radians(ang(v0) - 90)
    a1 = math.radians(ang(v1) - 90)
    ctx.new_path()
    ctx.arc(cx, cy, r_tick0, a0, a1)
    ctx.stroke()
    set_font(ctx, 8.6, bold=True)
    for m in labelled:
        x, y = _pt(cx, cy, ang(m), r_num)
        s = ("%d" % m) if m >= 0 else ("\u2212%d" % -m)
        text(ctx, s, x, y, valign="middle")
    if title:
        set_font(ctx, 8.4, bold=True)
        text(ctx, title, cx, cy + skirt + 19.5, spacing=0.9)


def section_title(ctx, s, x0, x1, y):
    set_font(ctx, 10.5, bold=True)
    ctx.set_source_rgba(*INK)
    wdt = text(ctx, s, (x0 + x1) / 2, y, spacing=2.2)
    gap = wdt / 2 + 7
    mid = (x0 + x1) / 2
    ctx.set_line_width(1.1)
    ctx.move_to(x0, y - 3.6)
    ctx.line_to(mid - gap, y - 3.6)
    ctx.move_to(mid + gap, y - 3.6)
    ctx.line_to(x1, y - 3.6)
    ctx.stroke()
    # end stops
    for xe in (x0, x1):
        ctx.move_to(xe, y - 3.6)
        ctx.line_to(xe, y + 1.5)
        ctx.stroke()


def row_values(ctx, name, labels, dy=-4.2):
    set_font(ctx, 9.2, bold=True)
    ctx.set_source_rgba(*INK)
    for r, lab in zip(L.rects(name), labels):
        x, y = cap_centre(r)
        text(ctx, lab, x, cap_top(r) + dy)


def small_caption(ctx, s, x, y, align="center", size=7.4, alpha=1.0, spacing=0.7):
    set_font(ctx, size, bold=True)
    ctx.set_source_rgba(INK[0], INK[1], INK[2], alpha)
    text(ctx, s, x, y, align=align, spacing=spacing)


def draw_legends(ctx):
    # ---- header
    corvane_mark(ctx, 165, 40.5, 13.5, INK)
    set_font(ctx, 27, bold=True, family=BRAND_FONT)
    ctx.set_source_rgba(*INK)
    text(ctx, "CORVANE", 188, 50, align="left", spacing=4.0)
    set_font(ctx, 27, bold=True)
    text(ctx, "QX-230", 1287, 50, align="right", spacing=1.5)
    small_caption(ctx, "PASSIVE  PROGRAM  EQUALIZER", 718, 47, size=10.5, spacing=2.6)
    ctx.set_source_rgba(*ACCENT)
    ctx.rectangle(152, 60, 1287 - 152, 1.6)
    ctx.fill()

    # ---- section titles
    section_title(ctx, "LOW SHELF", 152, 402, 88)
    section_title(ctx, "LOW BAND", 426, 734, 88)
    section_title(ctx, "HIGH BAND", 748, 1028, 88)
    section_title(ctx, "HIGH SHELF", 1040, 1287, 88)

    # ---- shelf frequency rows
    row_values(ctx, "low_boost_freq", ["LIN", "85", "170", "340", "680"])
    row_values(ctx, "low_atten_freq", ["LIN", "40", "60", "85", "125"])
    row_values(ctx, "high_boost_freq", ["2,5k", "4k", "6,5k", "10k", "LIN"])
    row_values(ctx, "high_atten_freq", ["6,5k", "8k", "10k", "12k", "LIN"])
    for name, cap in (("low_boost_freq", "BOOST FREQUENCY  Hz"),
                      ("low_atten_freq", "ATTEN FREQUENCY  Hz"),
                      ("high_boost_freq", "BOOST FREQUENCY  Hz"),
                      ("high_atten_freq", "ATTEN FREQUENCY  Hz")):
        rs = L.rects(name)
        x0 = cap_centre(rs[0])[0]
        x1 = cap_centre(rs[-1])[0]
        small_caption(ctx, cap, (x0 + x1) / 2, cap_top(rs[0]) - 17.5, alpha=0.85)

    # ---- band rows
    row_values(ctx, "low_bell_lower", ["60", "110", "180", "300", "420", "600"])
    row_values(ctx, "low_bell_upper", ["300", "500", "850", "1,2k", "1,7k", "2,4k"])
    row_values(ctx, "high_bell_lower", ["600", "850", "1,2k", "1,7k", "2,4k", "3,2k"])
    row_values(ctx, "high_bell_upper", ["2,4k", "3,2k", "4,8k", "6k", "9k", "13k"])

    def row_title(name, first, lines, side):
        r = L.rect(name, first)
        if name.endswith("markers"):
            xl = r[0] if side == "left" else r[0] + r[2]
            yc = r[1] + r[3] / 2
        else:
            cx, cy = cap_centre(r)
            rad = L.BUTTON_CAP_RADIUS * r[2]
            xl = cx - rad if side == "left" else cx + rad
            yc = cy
        x = xl - 5 if side == "left" else xl + 5
        align = "right" if side == "left" else "left"
        y = yc - (len(lines) - 1) * 4.6 + 2.6
        for i, ln in enumerate(lines):
            small_caption(ctx, ln, x, y + i * 9.2, align=align, size=7.4 if i == 0 else 7.0,
                          alpha=1.0 if i == 0 else 0.75, spacing=0.6)

    row_title("low_bell_lower", 0, ["LOWER", "Hz"], "left")
    row_title("low_markers", 0, ["CENTRE", "Hz"], "left")
    row_title("low_bell_upper", 0, ["UPPER", "Hz"], "left")
    row_title("high_bell_lower", 5, ["LOWER", "Hz"], "right")
    row_title("high_markers", 4, ["CENTRE", "kHz"], "right")
    row_title("high_bell_upper", 5, ["UPPER", "Hz"], "right")

    # ---- centre marker windows, unlit, with their printed frequencies
    for name, labels in (("low_markers", LOW_BAND_CENTRES), ("high_markers", HIGH_BAND_CENTRES)):
        for r, lab in zip(L.rects(name), labels):
            ctx.save()
            ctx.translate(r[0], r[1])
            ctx.scale(r[2] / float(MARKER_W), r[3] / float(MARKER_H))
            draw_marker_window(ctx, lab, False)
            ctx.restore()

    # ---- mode columns
    for name, side in (("low_bell_mode", "right"), ("high_bell_mode", "left")):
        rs = L.rects(name)
        for r, lab in zip(rs, ["BOOST", "LIN", "ATTEN"]):
            cx, cy = cap_centre(r)
            rad = L.BUTTON_CAP_RADIUS * r[2]
            set_font(ctx, 9.2, bold=True)
            ctx.set_source_rgba(*INK)
            if side == "right":
                text(ctx, lab, cx + rad + 5, cy, align="left", valign="middle", spacing=0.5)
            else:
                text(ctx, lab, cx - rad - 5, cy, align="right", valign="middle", spacing=0.5)
        cx, _ = cap_centre(rs[0])
        small_caption(ctx, "MODE", cx, cap_top(rs[0]) - 5.5, alpha=0.85)

    # ---- knob scales
    ctx.set_source_rgba(*INK)
    knob_scale(ctx, L.rect("low_atten_gain"), ATTEN_SCALE, "ATTEN  dB")
    knob_scale(ctx, L.rect("low_boost_gain"), BOOST_SCALE, "BOOST  dB")
    knob_scale(ctx, L.rect("high_boost_gain"), BOOST_SCALE, "BOOST  dB")
    knob_scale(ctx, L.rect("high_atten_gain"), ATTEN_SCALE, "ATTEN  dB")
    knob_scale(ctx, L.rect("low_bell_gain"), BELL_SCALE, "GAIN  dB")
    knob_scale(ctx, L.rect("high_bell_gain"), BELL_SCALE, "GAIN  dB")

    # EQ knob: two positions
    r = L.rect("eq")
    cx, cy = L.centre(r)
    skirt = L.KNOB_SKIRT_RADIUS * r[2]
    ctx.set_source_rgba(*INK)
    for f, lab in zip(EQ_FRAMES, ("OUT", "IN")):
        tick(ctx, cx, cy, frame_angle(f), skirt + 3, skirt + 8, 1.4)
        x, y = _pt(cx, cy, frame_angle(f), skirt + 15.5)
        set_font(ctx, 8.6, bold=True)
        text(ctx, lab, x, y, valign="middle", spacing=0.5)
    set_font(ctx, 10.5, bold=True)
    text(ctx, "EQ", cx, cy - skirt - 13, valign="middle", spacing=1.5)

    # ---- slope switches
    for name, labels, side in (("low_boost_slope", ("6", "12"), "left"),
                               ("low_atten_slope", ("12", "24"), "left"),
                               ("high_boost_slope", ("6", "12"), "right"),
                               ("high_atten_slope", ("12", "24"), "right")):
        x, y, w, h = L.rect(name)
        top = "boost" in name
        # the plate of the switch picture spans 21/47 of its height either side of the middle
        plate_half = 21.0 / 94.0 * h
        ly = (y + h / 2 - plate_half - 4.0) if top else (y + h / 2 + plate_half + 10.5)
        set_font(ctx, 9.2, bold=True)
        ctx.set_source_rgba(*INK)
        for fx, lab in zip(L.SLIDE_KNOB_X, labels):
            text(ctx, lab, x + fx * w, ly)
        cy = y + h / 2
        # the switch's bezel starts 6/122 of its width in from either side
        edge = 6.0 / 122.0 * w + 5.0
        if side == "left":
            small_caption(ctx, "SLOPE", x + edge - 10, cy - 1.0, align="right")
            small_caption(ctx, "dB/OCT", x + edge - 10, cy + 8.0, align="right", size=7.0,
                          alpha=0.75)
        else:
            small_caption(ctx, "SLOPE", x + w - edge + 10, cy - 1.0, align="left")
            small_caption(ctx, "dB/OCT", x + w - edge + 10, cy + 8.0, align="left", size=7.0,
                          alpha=0.75)

    # ---- In switch
    x, y, w, h = L.rect("in_switch")
    cx, cy = x + w / 2, y + h / 2
    set_font(ctx, 9.2, bold=True)
    ctx.set_source_rgba(*INK)
    lever = IN_LEVER / IN_PX * h
    text(ctx, "OUT", cx + 17, cy - lever, align="left", valign="middle", spacing=0.5)
    text(ctx, "IN", cx + 17, cy + lever, align="left", valign="middle", spacing=0.5)


def draw_plate_edges(ctx):
    # bevel along the plate's edges
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.move_to(0, 0.5)
    ctx.line_to(W, 0.5)
    ctx.move_to(0.5, 0)
    ctx.line_to(0.5, H)
    ctx.stroke()
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.move_to(0, H - 0.5)
    ctx.line_to(W, H - 0.5)
    ctx.move_to(W - 0.5, 0)
    ctx.line_to(W - 0.5, H)
    ctx.stroke()
    # rack ears: two screws each
    for (sx, sy, rot) in ((31, 56, 20), (31, H - 56, 65), (W - 31, 56, 35), (W - 31, H - 56, 8)):
        draw_screw(ctx, sx, sy, 7.2, rot)


def render_background(path="panel_background.png"):
    surf = plate_texture()
    ctx = cairo.Context(surf)
    ctx.scale(S, S)
    draw_plate_edges(ctx)
    draw_legends(ctx)
    # the In lamp, unlit, in its bezel
    x, y, w, h = L.rect("in_lamp")
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(w / 100.0, h / 100.0)
    draw_lamp(ctx, False)
    ctx.restore()
    save(surf, path)
    return surf


def render_all():
    render_lamp()
    render_markers()
    render_background()


if __name__ == "__main__":
    render_all()
