"""Window pictures: toolbar buttons, bottom bar, About card and the two logos."""

import math

import cairo
import numpy as np
from PIL import Image, ImageFilter

from common import (new_surface, save, rgb, set_font, text, circle, rounded_rect, linear, radial,
                    BRAND_FONT, LEGEND_FONT, OUT_DIR)

GREY = rgb("8e9296")
WHITE = rgb("ffffff")
BLUE = rgb("12b9ff")
LIGHT_BLUE = rgb("8fdcff")
MARK_BLUE = rgb("1e9bff")

TOOL_PX = 48


# ---------------------------------------------------------------- toolbar

def _settings(ctx, col):
    ctx.set_source_rgba(*col)
    ctx.set_line_width(4.0)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for y in (14.0, 24.0, 34.0):
        ctx.move_to(11, y)
        ctx.line_to(37, y)
        ctx.stroke()


def _letter(ch):
    def draw(ctx, col):
        ctx.set_source_rgba(*col)
        set_font(ctx, 31, bold=True, family="Roboto")
        text(ctx, ch, 24, 24.5, valign="middle")
    return draw


def _chevron(direction):
    def draw(ctx, col):
        ctx.set_source_rgba(*col)
        ctx.set_line_width(4.2)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        d = 1 if direction > 0 else -1
        ctx.move_to(24 - 5 * d, 13)
        ctx.line_to(24 + 6 * d, 24)
        ctx.line_to(24 - 5 * d, 35)
        ctx.stroke()
    return draw


TOOLBAR = [
    ("toolbar_settings", _settings),
    ("toolbar_a", _letter("A")),
    ("toolbar_b", _letter("B")),
    ("toolbar_copy_a_to_b", _chevron(+1)),
    ("toolbar_copy_b_to_a", _chevron(-1)),
]


def render_toolbar():
    for name, draw in TOOLBAR:
        for suffix, col in (("", GREY), ("_over", WHITE), ("_down", BLUE)):
            s, c = new_surface(TOOL_PX, TOOL_PX)
            draw(c, col)
            save(s, name + suffix + ".png")


# ---------------------------------------------------------------- distributor's mark

def bar_graph_mark(ctx, x, y, h, col):
    """The distributor's sign: five rising bars, the last one short (a level meter)."""
    heights = [0.38, 0.58, 0.80, 1.0, 0.66]
    bw = h * 0.15
    gap = h * 0.07
    for i, k in enumerate(heights):
        bh = h * k
        rounded_rect(ctx, x + i * (bw + gap), y + h - bh, bw, bh, bw * 0.25)
        ctx.set_source_rgba(*col)
        ctx.fill()
    return 5 * bw + 4 * gap


def render_bar():
    for name, name_col in (("bar_logo", rgb("9a9ea3")), ("bar_logo_down", WHITE)):
        s, c = new_surface(228, 48)
        wdt = bar_graph_mark(c, 14, 11, 26, MARK_BLUE)
        set_font(c, 21, bold=False, family="Roboto")
        c.select_font_face("Roboto Medium", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        c.set_font_size(21)
        c.set_source_rgba(*name_col)
        text(c, "MERIDANE", 14 + wdt + 12, 24, align="left", valign="middle", spacing=2.4)
        save(s, name + ".png")
    for name, col in (("bar_menu", WHITE), ("bar_menu_down", LIGHT_BLUE)):
        s, c = new_surface(48, 48)
        set_font(c, 30, bold=True, family="Roboto")
        c.set_source_rgba(*col)
        text(c, "?", 24, 24.5, valign="middle")
        save(s, name + ".png")


# ---------------------------------------------------------------- maker's mark

def corvane_mark(ctx, cx, cy, r, col):
    """The maker's sign: an open ring like a knob's scale, with its pointer."""
    ctx.set_source_rgba(*col)
    ctx.set_line_width(r * 0.26)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.new_path()
    # gap at the lower right, as the stop of a knob's travel
    ctx.arc(cx, cy, r * 0.87, math.radians(70), math.radians(380))
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(r * 0.2)
    a = math.radians(-50)
    ctx.move_to(cx, cy)
    ctx.line_to(cx + math.cos(a) * r * 0.5, cy + math.sin(a) * r * 0.5)
    ctx.stroke()


def render_logos():
    # maker: "Corvane"
    s, c = new_surface(276, 64)
    corvane_mark(c, 32, 32, 24, WHITE)
    set_font(c, 36, bold=True, family=BRAND_FONT)
    c.set_source_rgba(*WHITE)
    text(c, "CORVANE", 68, 33, align="left", valign="middle", spacing=4.2)
    save(s, "about_maker_logo.png")

    # developer and distributor: "Meridane"
    s, c = new_surface(180, 72)
    wdt = bar_graph_mark(c, 8, 14, 34, WHITE)
    c.select_font_face("Roboto Medium", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    c.set_font_size(22)
    c.set_source_rgba(*WHITE)
    text(c, "MERIDANE", 8 + wdt + 9, 34, align="left", valign="middle", spacing=1.2)
    set_font(c, 10.5, bold=True, family=LEGEND_FONT)
    c.set_source_rgba(1, 1, 1, 0.7)
    text(c, "AUDIO SOFTWARE", 8 + wdt + 10, 54, align="left", valign="middle", spacing=2.1)
    save(s, "about_developer_logo.png")


# ---------------------------------------------------------------- About card

def render_about(panel_preview_png):
    """900 x 600: a blurred photograph-like view of the front panel, darkened for white text."""
    src = Image.open(panel_preview_png).convert("RGB")
    # a close view of the middle of the panel: EQ knob, lamp and the band sections
    k = src.width / 1436.0
    box = (400 * k, 70 * k, 1140 * k, 563 * k)
    crop = src.crop(tuple(int(v) for v in box)).resize((900, 600), Image.LANCZOS)
    crop = crop.filter(ImageFilter.GaussianBlur(9))
    arr = np.asarray(crop).astype(np.float32) / 255.0
    yy, xx = np.mgrid[0:600, 0:900].astype(np.float32)
    # darken, more on the left where the text sits, with a soft vignette
    left = 0.34 + 0.22 * np.clip((xx - 120) / 780.0, 0, 1)
    vig = 1.0 - 0.35 * (((xx - 450) / 520.0) ** 2 + ((yy - 300) / 380.0) ** 2)
    arr = arr * (left * vig)[:, :, None]
    # a faint cool cast, as from a photo under studio light
    arr[:, :, 2] *= 1.04
    rng = np.random.default_rng(5)
    arr += rng.standard_normal(arr.shape[:2]).astype(np.float32)[:, :, None] * 0.006
    img = Image.fromarray(np.clip(arr * 255.0, 0, 255).astype(np.uint8), "RGB").convert("RGBA")

    s = cairo.ImageSurface.create_for_data(bytearray(img.tobytes("raw", "BGRA")),
                                           cairo.FORMAT_ARGB32, 900, 600)
    c = cairo.Context(s)
    # round close symbol in the top right corner
    cx, cy, r = 900 - 46, 46, 17
    circle(c, cx, cy, r)
    c.set_source_rgba(0, 0, 0, 0.35)
    c.fill_preserve()
    c.set_line_width(2.6)
    c.set_source_rgba(1, 1, 1, 0.8)
    c.stroke()
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    d = r * 0.42
    c.move_to(cx - d, cy - d)
    c.line_to(cx + d, cy + d)
    c.move_to(cx + d, cy - d)
    c.line_to(cx - d, cy + d)
    c.stroke()
    # thin separator between the logos and the credits
    c.set_source(linear(0, 120, 0, 480, [(0, (1, 1, 1, 0)), (0.5, (1, 1, 1, 0.25)),
                                         (1, (1, 1, 1, 0))]))
    c.rectangle(312, 120, 1.5, 360)
    c.fill()
    out, oc = new_surface(900, 600)
    oc.set_source_surface(s, 0, 0)
    oc.paint()
    save(out, "about_background.png")


def render_all(panel_preview_png):
    render_toolbar()
    render_bar()
    render_logos()
    render_about(panel_preview_png)
