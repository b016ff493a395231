"""Fractions at which the main panel places its children (the same numbers the editor uses).

Every child's rectangle is x = round(W * px), y = round(H * py), w = round(W * pw), h = round(H * ph),
each product formed in single precision and rounded to the nearest integer, halves to even.
The artwork is drawn for the full-size panel of 1436 x 603 and stored at twice that size.
"""

import numpy as np

PANEL_W, PANEL_H = 1436, 603
SCALE = 2  # pictures are stored at twice their size at 100 % zoom

# Sizes of a kind of child: (pw, ph)
SIZES = {
    "button": (0.0362, 0.0862),
    "marker": (0.0237, 0.0415),
    "knob": (0.0571, 0.136),
    "slope": (0.0425, 0.0779),
    "in_switch": (0.0439, 0.1045),
    "lamp": (0.0348, 0.0829),
}

# Positions: name -> (kind, [px...], [py...]); a row lists several x (or a column several y).
POSITIONS = {
    "in_lamp": ("lamp", [0.4826], [0.6965]),
    "low_boost_slope": ("slope", [0.172], [0.3682]),
    "low_atten_slope": ("slope", [0.172], [0.6318]),
    "high_boost_slope": ("slope", [0.789], [0.3682]),
    "high_atten_slope": ("slope", [0.789], [0.6318]),
    "low_atten_gain": ("knob", [0.1184], [0.4511]),
    "low_boost_gain": ("knob", [0.2103], [0.4511]),
    "low_bell_gain": ("knob", [0.4081], [0.6633]),
    "high_bell_gain": ("knob", [0.5376], [0.6633]),
    "high_boost_gain": ("knob", [0.7354], [0.4494]),
    "high_atten_gain": ("knob", [0.8266], [0.4511]),
    "in_switch": ("in_switch", [0.4784], [0.7927]),
    "eq": ("knob", [0.4715], [0.5639]),
    "low_boost_freq": ("button", [0.1212, 0.1483, 0.1748, 0.2027, 0.2305], [0.2123]),
    "low_atten_freq": ("button", [0.1212, 0.1476, 0.1748, 0.2027, 0.2305], [0.7794]),
    "low_bell_lower": ("button", [0.3196, 0.3461, 0.374, 0.4018, 0.429, 0.4568], [0.2471]),
    "low_bell_upper": ("button", [0.3468, 0.374, 0.4018, 0.4297, 0.4568, 0.4847], [0.4013]),
    "low_bell_mode": ("button", [0.3224], [0.6418, 0.7081, 0.7728]),
    "high_bell_lower": ("button", [0.5118, 0.5397, 0.5669, 0.5947, 0.6219, 0.6497], [0.2471]),
    "high_bell_upper": ("button", [0.539, 0.5669, 0.5947, 0.6219, 0.6497, 0.6776], [0.4013]),
    "high_bell_mode": ("button", [0.6469], [0.6418, 0.7081, 0.7728]),
    "high_boost_freq": ("button", [0.7375, 0.7646, 0.7918, 0.8196, 0.8468], [0.2123]),
    "high_atten_freq": ("button", [0.7375, 0.7646, 0.7918, 0.8196, 0.8468], [0.7794]),
    "low_markers": ("marker", [0.3538, 0.3802, 0.4081, 0.4352, 0.4617], [0.3317]),
    "high_markers": ("marker", [0.5453, 0.5717, 0.5996, 0.6267, 0.6546], [0.3317]),
}


def _prop(total, p):
    v = np.float32(total) * np.float32(p)
    return int(np.rint(v))  # round half to even, as roundToInt does


def rect(name, index=0, w=PANEL_W, h=PANEL_H):
    """Rectangle (x, y, w, h) of a child at panel size w x h."""
    kind, xs, ys = POSITIONS[name]
    pw, ph = SIZES[kind]
    px = xs[index] if len(xs) > 1 else xs[0]
    py = ys[index] if len(ys) > 1 else ys[0]
    return (_prop(w, px), _prop(h, py), _prop(w, pw), _prop(h, ph))


def count(name):
    _, xs, ys = POSITIONS[name]
    return max(len(xs), len(ys))


def rects(name, w=PANEL_W, h=PANEL_H):
    return [rect(name, i, w, h) for i in range(count(name))]


def centre(r):
    x, y, w, h = r
    return (x + w / 2.0, y + h / 2.0)


# Geometry of the pictures, as fractions of the control's square, so that
# legends on the plate line up with the drawn parts of each control.
BUTTON_CAP_CENTRE = (0.48, 0.327)   # centre of the cap within the button's square
BUTTON_CAP_RADIUS = 0.25            # cap radius over the square's width (hit square 0.23..0.73)
KNOB_SKIRT_RADIUS = 33.0 / 82.0     # skirt radius over the knob's width
SLIDE_KNOB_X = (0.335, 0.665)       # slide knob centre at the left and right end
IN_SWITCH_CENTRE = (0.5, 0.5)


if __name__ == "__main__":
    for n in POSITIONS:
        print(n, rects(n))
