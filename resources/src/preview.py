"""Composite preview: the plate with every control pasted at its layout rectangle.

Usage: preview.py OUT.png [scale]   (scale 1 = 100 % zoom, 2 = the pictures' own size)
Used to check that legends line up with the controls; writes nowhere inside resources/.
"""

import os
import sys

from PIL import Image

import layout as L

RES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def load(name):
    return Image.open(os.path.join(RES, name + ".png")).convert("RGBA")


def paste(canvas, img, r, k, alpha=1.0):
    x, y, w, h = r
    im = img.resize((int(round(w * k)), int(round(h * k))), Image.LANCZOS)
    if alpha < 1.0:
        a = im.getchannel("A").point(lambda v: int(v * alpha))
        im.putalpha(a)
    canvas.alpha_composite(im, (int(round(x * k)), int(round(y * k))))


def knob_frame(strip, frame):
    return strip.crop((frame * 164, 0, frame * 164 + 164, 164))


def main(out, k=1.0):
    bg = load("panel_background").resize((int(L.PANEL_W * k), int(L.PANEL_H * k)), Image.LANCZOS)
    canvas = bg.copy()
    strip = load("knob_filmstrip")
    # the order of the panel's children: lamp, slope switches, knobs, In switch, EQ knob, buttons,
    # markers
    paste(canvas, load("in_lamp"), L.rect("in_lamp"), k)
    for name, right in (("high_atten_slope", False), ("high_boost_slope", True),
                        ("low_atten_slope", True), ("low_boost_slope", False)):
        paste(canvas, load("slide_switch_right" if right else "slide_switch_left"), L.rect(name), k)
    # frames for a typical setting
    for name, frame in (("low_atten_gain", 29), ("low_boost_gain", 35), ("low_bell_gain", 43),
                        ("high_bell_gain", 21), ("high_boost_gain", 15), ("high_atten_gain", 57)):
        paste(canvas, knob_frame(strip, frame), L.rect(name), k)
    paste(canvas, load("in_switch_down"), L.rect("in_switch"), k)
    paste(canvas, knob_frame(strip, 71), L.rect("eq"), k)
    buttons = [("low_boost_freq", ["white", "red", "red", "red", "red"], 2),
               ("high_boost_freq", ["red", "red", "red", "red", "white"], 1),
               ("low_bell_lower", ["red"] * 6, 2),
               ("high_bell_lower", ["red"] * 6, 1),
               ("low_bell_mode", ["red", "white", "black"], 0),
               ("high_bell_mode", ["red", "white", "black"], 1),
               ("low_bell_upper", ["black"] * 6, 3),
               ("high_bell_upper", ["black"] * 6, 2),
               ("low_atten_freq", ["white", "black", "black", "black", "black"], 0),
               ("high_atten_freq", ["black", "black", "black", "black", "white"], 4)]
    for name, colours, sel in buttons:
        for i, (r, c) in enumerate(zip(L.rects(name), colours)):
            paste(canvas, load("%s_button_%s" % (c, "on" if i == sel else "off")), r, k)
    for i, r in enumerate(L.rects("low_markers")):
        paste(canvas, load("low_band_marker_%d" % i), r, k, 1.0 if i == 2 else 0.0)
    for i, r in enumerate(L.rects("high_markers")):
        paste(canvas, load("high_band_marker_%d" % i), r, k, 1.0 if i == 1 else 0.0)
    canvas.save(out)
    return canvas


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 1.0)
