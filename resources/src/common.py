"""Drawing helpers shared by all artwork scripts (pycairo + numpy + PIL)."""

import math
import os
import random

import cairo
import numpy as np
from PIL import Image, ImageFilter

OUT_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# Fonts (Debian packages: fonts-roboto-unhinted, fonts-league-spartan, fonts-b612).
LEGEND_FONT = "Roboto Condensed"      # silk-screened legends and scales
BRAND_FONT = "League Spartan"         # maker's wordmark
DIGIT_FONT = "B612"                   # lit digits of the centre markers


def new_surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    return s, cairo.Context(s)


def save(surface, name):
    path = os.path.join(OUT_DIR, name)
    surface.write_to_png(path)
    return path


def rgb(hexstr, a=1.0):
    hexstr = hexstr.lstrip("#")
    r, g, b = (int(hexstr[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    return (r, g, b, a)


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def set_font(ctx, size, bold=False, family=LEGEND_FONT, italic=False):
    ctx.select_font_face(family,
                         cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(fo)


def text(ctx, s, x, y, align="center", valign="baseline", spacing=0.0):
    """Draws s with its anchor at (x, y). align: left|center|right; valign: baseline|middle|top.
    spacing adds letter spacing in user units."""
    if spacing:
        widths = [ctx.text_extents(ch).x_advance for ch in s]
        total = sum(widths) + spacing * (len(s) - 1)
    else:
        total = ctx.text_extents(s).x_advance
    if align == "center":
        x0 = x - total / 2
    elif align == "right":
        x0 = x - total
    else:
        x0 = x
    fe = ctx.font_extents()
    if valign == "middle":
        ext = ctx.text_extents("0")
        y0 = y - (ext.y_bearing + ext.height / 2)
    elif valign == "top":
        y0 = y + fe[0]
    else:
        y0 = y
    if spacing:
        cx = x0
        for ch, wd in zip(s, widths):
            ctx.move_to(cx, y0)
            ctx.show_text(ch)
            cx += wd + spacing
    else:
        ctx.move_to(x0, y0)
        ctx.show_text(s)
    return total


def text_path(ctx, s, x, y, align="center", valign="baseline"):
    w = ctx.text_extents(s).x_advance
    x0 = x - w / 2 if align == "center" else (x - w if align == "right" else x)
    if valign == "middle":
        ext = ctx.text_extents("0")
        y = y - (ext.y_bearing + ext.height / 2)
    ctx.move_to(x0, y)
    ctx.text_path(s)


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.close_path()


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


def linear(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


# --- raster helpers -------------------------------------------------------

def surface_to_array(surface):
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    buf = surface.get_data()
    arr = np.ndarray((h, surface.get_stride() // 4, 4), dtype=np.uint8, buffer=buf)[:, :w, :]
    return arr.copy()


def array_to_surface(arr):
    """Copies an (h, w, 4) premultiplied BGRA array into a new cairo surface."""
    h, w = arr.shape[:2]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    dst = np.ndarray((h, s.get_stride() // 4, 4), dtype=np.uint8, buffer=s.get_data())
    dst[:, :w, :] = np.clip(arr, 0, 255).astype(np.uint8)
    s.mark_dirty()
    return s


def mask_surface(w, h, draw):
    """Renders draw(ctx) in opaque white and returns the alpha as a float array 0..1."""
    s, c = new_surface(w, h)
    c.set_source_rgba(1, 1, 1, 1)
    draw(c)
    return surface_to_array(s)[:, :, 3].astype(np.float32) / 255.0


def blur(alpha, radius):
    if radius <= 0:
        return alpha
    img = Image.fromarray(np.clip(alpha * 255.0, 0, 255).astype(np.uint8), "L")
    img = img.filter(ImageFilter.GaussianBlur(radius))
    return np.asarray(img).astype(np.float32) / 255.0


def colour_layer(alpha, colour):
    """A premultiplied cairo surface of one colour with the given alpha array."""
    r, g, b, a = colour
    al = np.clip(alpha * a, 0, 1)
    h, w = al.shape
    arr = np.zeros((h, w, 4), np.float32)
    arr[:, :, 0] = b * al * 255
    arr[:, :, 1] = g * al * 255
    arr[:, :, 2] = r * al * 255
    arr[:, :, 3] = al * 255
    return array_to_surface(np.round(arr))


def paint_shadow(ctx, w, h, draw, radius, colour=(0, 0, 0, 0.6), dx=0.0, dy=0.0):
    """Paints a blurred shadow of the shape draw(c) onto ctx (whose surface is w x h)."""
    alpha = blur(mask_surface(w, h, draw), radius)
    layer = colour_layer(alpha, colour)
    ctx.save()
    ctx.set_source_surface(layer, dx, dy)
    ctx.paint()
    ctx.restore()


def noise(h, w, seed, sigma=1.0):
    rng = np.random.default_rng(seed)
    return rng.standard_normal((h, w)).astype(np.float32) * sigma


def smooth_noise(h, w, seed, scale):
    """Low-frequency noise in -1..1 built from an upsampled random grid."""
    rng = np.random.default_rng(seed)
    gh, gw = max(2, int(h / scale) + 2), max(2, int(w / scale) + 2)
    grid = rng.standard_normal((gh, gw)).astype(np.float32)
    img = Image.fromarray(((grid - grid.min()) / (np.ptp(grid) + 1e-9) * 255).astype(np.uint8), "L")
    img = img.resize((w, h), Image.BICUBIC)
    a = np.asarray(img).astype(np.float32) / 127.5 - 1.0
    return a


def seeded(name):
    return random.Random(name)
