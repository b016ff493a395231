"""Front-panel controls: push-button caps, knob filmstrip, slide switch, lever switch."""

import math

import cairo

from common import (new_surface, save, rgb, mix, circle, rounded_rect, radial, linear,
                    paint_shadow)
from layout import BUTTON_CAP_CENTRE, BUTTON_CAP_RADIUS, KNOB_SKIRT_RADIUS, SLIDE_KNOB_X

LIGHT = math.radians(-135.0)  # light comes from the upper left (cairo angle, y down)

# ---------------------------------------------------------------- buttons

BUTTON_PX = 104

CAP_COLOURS = {
    #        base        highlight   rim (dark edge)
    "black": (rgb("1b1c1f"), rgb("6a6d74"), rgb("050506")),
    "red": (rgb("a81c17"), rgb("f0705e"), rgb("4a0806")),
    "white": (rgb("d9d7d1"), rgb("ffffff"), rgb("8d8b86")),
}


def draw_button(ctx, colour, pressed):
    size = BUTTON_PX
    cx, cy = BUTTON_CAP_CENTRE[0] * size, BUTTON_CAP_CENTRE[1] * size
    r = BUTTON_CAP_RADIUS * size
    base, hi, rim = CAP_COLOURS[colour]

    # The hole in the plate: a dark gap, wide when the cap is latched down.
    gap = 5.0 if pressed else 2.6
    paint_shadow(ctx, size, size, lambda c: (circle(c, cx, cy + 0.5, r + gap), c.fill()),
                 1.4 if pressed else 1.0, (0, 0, 0, 0.9 if pressed else 0.55))
    if pressed:
        # soft dark halo of the recess around the sunk cap
        paint_shadow(ctx, size, size, lambda c: (circle(c, cx, cy + 1.5, r + 4.5), c.fill()),
                     2.2, (0, 0, 0, 0.5))

    # Cast shadow of the cap onto the plate (long when standing proud).
    if not pressed:
        paint_shadow(ctx, size, size, lambda c: (circle(c, cx + 2.5, cy + 8, r), c.fill()),
                     5.0, (0, 0, 0, 0.55))
        # the cylindrical side of the cap, seen a little from above
        ctx.save()
        circle(ctx, cx, cy + 3.2, r)
        ctx.set_source(linear(cx - r, 0, cx + r, 0,
                              [(0, mix(rim, base, 0.3)), (0.35, mix(base, hi, 0.15)),
                               (0.7, rim), (1, rim)]))
        ctx.fill()
        ctx.restore()

    shade = 0.82 if pressed else 1.0
    b = tuple(c * shade for c in base[:3]) + (1.0,)
    h = tuple(c * shade for c in hi[:3]) + (1.0,)
    rr = r - (0.6 if pressed else 0)

    # Cap body: slightly domed, lit from the upper left.
    circle(ctx, cx, cy, rr)
    ctx.set_source(radial(cx, cy, 0, rr * 1.05,
                          [(0, mix(b, h, 0.35)), (0.55, b), (0.9, mix(b, rim, 0.5)), (1, rim)],
                          fx=cx - rr * 0.35, fy=cy - rr * 0.45))
    ctx.fill()

    # Bevel: bright upper-left edge, dark lower-right edge.
    ctx.set_line_width(1.6)
    ctx.arc(cx, cy, rr - 1.0, math.radians(160), math.radians(320))
    ctx.set_source_rgba(*h[:3], 0.55)
    ctx.stroke()
    ctx.arc(cx, cy, rr - 0.8, math.radians(-20), math.radians(140))
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.stroke()

    # Dished top: a flat inner disc a touch darker at the top.
    ri = rr * 0.78
    circle(ctx, cx, cy, ri)
    ctx.set_source(linear(0, cy - ri, 0, cy + ri,
                          [(0, (0, 0, 0, 0.10)), (0.5, (0, 0, 0, 0.0)), (1, (1, 1, 1, 0.08))]))
    ctx.fill()

    # Specular highlight.
    ctx.save()
    ctx.translate(cx - rr * 0.32, cy - rr * 0.42)
    ctx.scale(rr * 0.42, rr * 0.26)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source(radial(cx - rr * 0.32, cy - rr * 0.42, 0, rr * 0.42,
                          [(0, (1, 1, 1, 0.55 if colour != "white" else 0.7)), (1, (1, 1, 1, 0))]))
    ctx.fill()


def render_states(draw, w, h, file_pattern, states):
    """One picture per (name, flag) state: draw(ctx, flag) saved as file_pattern % name."""
    for name, flag in states:
        s, c = new_surface(w, h)
        draw(c, flag)
        save(s, file_pattern % name)


def render_buttons():
    for colour in ("black", "red", "white"):
        render_states(lambda c, pressed: draw_button(c, colour, pressed), BUTTON_PX, BUTTON_PX,
                      colour + "_button_%s.png", (("off", False), ("on", True)))


# ---------------------------------------------------------------- knob

KNOB_PX = 164
KNOB_FRAMES = 101


def frame_angle(k):
    """Pointer angle of frame k, degrees clockwise from twelve o'clock."""
    return 240.0 + 2.1 * k


def _dir(deg):
    a = math.radians(deg)
    return math.sin(a), -math.cos(a)


def _wedge(ctx, cx, cy, r0, r1, a0, a1):
    ctx.new_path()
    ctx.arc(cx, cy, r1, a0, a1)
    ctx.arc_negative(cx, cy, r0, a1, a0)
    ctx.close_path()


def _lambert(normal_angle, tilt):
    """Brightness 0..1 of a surface whose normal leans outwards at normal_angle by tilt (0..1)."""
    lx, ly = math.cos(LIGHT), math.sin(LIGHT)
    nx, ny = math.cos(normal_angle) * tilt, math.sin(normal_angle) * tilt
    nz = math.sqrt(max(0.0, 1 - tilt * tilt))
    l = (lx * 0.6, ly * 0.6, 0.8)
    return max(0.0, nx * l[0] + ny * l[1] + nz * l[2])


def draw_knob(ctx, pointer_deg, shadow_layer):
    size = KNOB_PX
    cx = cy = size / 2.0
    r_skirt = KNOB_SKIRT_RADIUS * size        # 66
    r_body = r_skirt * 0.80                   # fluted grip
    r_top = r_skirt * 0.64                    # flat top face

    ctx.set_source_surface(shadow_layer, 0, 0)
    ctx.paint()

    # Skirt: a shallow cone of satin black plastic, lit from the upper left.
    steps = 360
    for i in range(steps):
        a0 = 2 * math.pi * i / steps
        a1 = 2 * math.pi * (i + 1.05) / steps
        am = (a0 + a1) / 2
        v = _lambert(am, 0.55)
        shine = max(0.0, math.cos(am - LIGHT)) ** 12
        g = 0.035 + 0.10 * v + 0.22 * shine
        _wedge(ctx, cx, cy, r_body - 2, r_skirt, a0, a1)
        ctx.set_source_rgb(g, g, g * 1.04)
        ctx.fill()
    # outer edge of the skirt
    ctx.set_line_width(1.2)
    circle(ctx, cx, cy, r_skirt - 0.6)
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.stroke()
    ctx.arc(cx, cy, r_skirt - 1.8, math.radians(180), math.radians(290))
    ctx.set_source_rgba(1, 1, 1, 0.18)
    ctx.stroke()

    # Pointer line on the skirt.
    dx, dy = _dir(pointer_deg)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.set_line_width(4.2)
    ctx.move_to(cx + dx * (r_body + 1.5), cy + dy * (r_body + 1.5))
    ctx.line_to(cx + dx * (r_skirt - 2.5), cy + dy * (r_skirt - 2.5))
    ctx.set_source_rgb(0.93, 0.93, 0.9)
    ctx.stroke()

    # Grip: 30 rounded flutes that turn with the knob.
    paint_body_shadow = True
    if paint_body_shadow:
        for w, a in ((6.0, 0.18), (3.0, 0.25)):
            ctx.set_line_width(w)
            circle(ctx, cx + 1.2, cy + 2.0, r_body)
            ctx.set_source_rgba(0, 0, 0, a)
            ctx.stroke()
    flutes = 30
    rot = math.radians(pointer_deg)
    steps = 720
    for i in range(steps):
        a0 = 2 * math.pi * i / steps
        a1 = 2 * math.pi * (i + 1.1) / steps
        am = (a0 + a1) / 2
        phase = (am - rot) * flutes
        bump = math.sin(phase)
        # flute surface normal swings sideways across each flute
        normal = am + 0.6 * math.cos(phase)
        v = _lambert(normal, 0.85)
        shine = max(0.0, math.cos(normal - LIGHT)) ** 20
        g = 0.03 + 0.13 * v + 0.35 * shine
        g *= 0.82 + 0.18 * (0.5 + 0.5 * bump)
        rr = r_body - 1.2 * (1 - abs(bump))
        _wedge(ctx, cx, cy, r_top - 1, rr, a0, a1)
        ctx.set_source_rgb(g, g, g * 1.03)
        ctx.fill()

    # Top face: satin black, a soft sheen across the upper left.
    circle(ctx, cx, cy, r_top)
    ctx.set_source(radial(cx, cy, 0, r_top,
                          [(0, rgb("2a2b2f")), (0.75, rgb("1c1d20")), (1, rgb("0d0d0f"))],
                          fx=cx - r_top * 0.3, fy=cy - r_top * 0.35))
    ctx.fill()
    # bevel ring of the top face
    ctx.set_line_width(1.6)
    ctx.arc(cx, cy, r_top - 0.9, math.radians(150), math.radians(300))
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.stroke()
    ctx.arc(cx, cy, r_top - 0.9, math.radians(-30), math.radians(130))
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.stroke()
    # broad sheen
    ctx.save()
    circle(ctx, cx, cy, r_top - 2)
    ctx.clip()
    ctx.translate(cx - r_top * 0.25, cy - r_top * 0.45)
    ctx.rotate(math.radians(-30))
    ctx.scale(r_top * 0.9, r_top * 0.45)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source(radial(cx - r_top * 0.25, cy - r_top * 0.45, 0, r_top * 0.9,
                          [(0, (1, 1, 1, 0.13)), (1, (1, 1, 1, 0))]))
    ctx.fill()

    # Pointer line on the top face: engraved and filled white.
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    x0, y0 = cx + dx * r_top * 0.22, cy + dy * r_top * 0.22
    x1, y1 = cx + dx * (r_top - 4), cy + dy * (r_top - 4)
    ctx.set_line_width(5.6)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.set_source_rgba(0, 0, 0, 0.7)
    ctx.stroke()
    ctx.set_line_width(4.0)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.set_source_rgb(0.95, 0.95, 0.92)
    ctx.stroke()


def knob_shadow_layer():
    size = KNOB_PX
    cx = cy = size / 2.0
    r = KNOB_SKIRT_RADIUS * size
    s, c = new_surface(size, size)
    paint_shadow(c, size, size, lambda k: (circle(k, cx + 3, cy + 7, r), k.fill()), 6.0,
                 (0, 0, 0, 0.55))
    paint_shadow(c, size, size, lambda k: (circle(k, cx + 0.5, cy + 1.5, r + 0.5), k.fill()), 1.5,
                 (0, 0, 0, 0.6))
    return s


def render_knob():
    shadow = knob_shadow_layer()
    strip, sc = new_surface(KNOB_PX * KNOB_FRAMES, KNOB_PX)
    for k in range(KNOB_FRAMES):
        f, fc = new_surface(KNOB_PX, KNOB_PX)
        draw_knob(fc, frame_angle(k), shadow)
        sc.set_source_surface(f, k * KNOB_PX, 0)
        sc.paint()
    save(strip, "knob_filmstrip.png")
    return strip


# ---------------------------------------------------------------- slide switch

SLIDE_W, SLIDE_H = 122, 94


def _bevel(ctx, x, y, w, h, r, light, dark):
    """A rounded outline just inside (x, y, w, h): light along the top, dark along the bottom."""
    rounded_rect(ctx, x + 0.7, y + 0.7, w - 1.4, h - 1.4, r - 0.6)
    ctx.set_line_width(1.2)
    ctx.set_source(linear(0, y, 0, y + h, [(0, (1, 1, 1, light)), (0.5, (1, 1, 1, light / 7)),
                                           (1, (0, 0, 0, dark))]))
    ctx.stroke()


def draw_slide_switch(ctx, right):
    w, h = SLIDE_W, SLIDE_H
    cy = h / 2.0
    # black moulded bezel with a slot
    px, py, pw, ph = 6, cy - 21, w - 12, 42
    paint_shadow(ctx, w, h, lambda c: (rounded_rect(c, px + 1.5, py + 4, pw, ph, 7), c.fill()),
                 3.5, (0, 0, 0, 0.55))
    rounded_rect(ctx, px, py, pw, ph, 7)
    ctx.set_source(linear(0, py, 0, py + ph,
                          [(0, rgb("3a3b3f")), (0.12, rgb("222326")), (0.85, rgb("151618")),
                           (1, rgb("0a0a0b"))]))
    ctx.fill()
    _bevel(ctx, px, py, pw, ph, 7, 0.25, 0.5)
    # two mounting screws
    for sx in (px + 10, px + pw - 10):
        circle(ctx, sx, cy, 5.2)
        ctx.set_source(radial(sx, cy, 0, 5.2, [(0, rgb("c9cbce")), (0.7, rgb("8c8f94")),
                                                (1, rgb("3c3e42"))], fx=sx - 1.5, fy=cy - 2))
        ctx.fill()
        ctx.set_line_width(1.3)
        ctx.move_to(sx - 3.6, cy + 1.2)
        ctx.line_to(sx + 3.6, cy - 1.2)
        ctx.set_source_rgba(0.15, 0.15, 0.17, 0.9)
        ctx.stroke()
    # slot
    kx_l, kx_r = SLIDE_KNOB_X[0] * w, SLIDE_KNOB_X[1] * w
    sx0, sx1 = kx_l - 12, kx_r + 12
    rounded_rect(ctx, sx0, cy - 6, sx1 - sx0, 12, 3)
    ctx.set_source_rgb(0.01, 0.01, 0.01)
    ctx.fill()
    ctx.set_line_width(1.0)
    ctx.move_to(sx0 + 2, cy + 6.5)
    ctx.line_to(sx1 - 2, cy + 6.5)
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.stroke()

    # the slide knob: satin aluminium with ribs across the direction of travel
    kx = kx_r if right else kx_l
    kw, kh = 26, 40
    x0, y0 = kx - kw / 2, cy - kh / 2
    paint_shadow(ctx, w, h, lambda c: (rounded_rect(c, x0 + 2, y0 + 4, kw, kh, 4), c.fill()),
                 2.5, (0, 0, 0, 0.7))
    rounded_rect(ctx, x0, y0, kw, kh, 4)
    ctx.set_source(linear(0, y0, 0, y0 + kh,
                          [(0, rgb("e4e6e8")), (0.45, rgb("b9bcc0")), (1, rgb("7d8186"))]))
    ctx.fill()
    ribs = 6
    for i in range(ribs):
        rx = x0 + 4 + i * (kw - 8) / (ribs - 1)
        ctx.set_line_width(1.6)
        ctx.move_to(rx - 0.8, y0 + 4)
        ctx.line_to(rx - 0.8, y0 + kh - 4)
        ctx.set_source_rgba(0.25, 0.26, 0.28, 0.75)
        ctx.stroke()
        ctx.set_line_width(1.0)
        ctx.move_to(rx + 0.9, y0 + 4)
        ctx.line_to(rx + 0.9, y0 + kh - 4)
        ctx.set_source_rgba(1, 1, 1, 0.6)
        ctx.stroke()
    _bevel(ctx, x0, y0, kw, kh, 4, 0.8, 0.45)


def render_slide_switch():
    render_states(draw_slide_switch, SLIDE_W, SLIDE_H, "slide_switch_%s.png",
                  (("left", False), ("right", True)))


# ---------------------------------------------------------------- lever switch

IN_PX = 126
IN_LEVER = 42.0  # length of the lever from the bushing to its tip


def _hexagon(ctx, cx, cy, r, rot=0.0):
    ctx.new_path()
    for i in range(6):
        a = rot + i * math.pi / 3
        ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def draw_in_switch(ctx, up):
    size = IN_PX
    cx, cy = size / 2.0, size / 2.0
    # washer plate shadow and chrome washer
    paint_shadow(ctx, size, size, lambda c: (circle(c, cx + 1.5, cy + 3.5, 30), c.fill()),
                 3.0, (0, 0, 0, 0.5))
    circle(ctx, cx, cy, 30)
    ctx.set_source(radial(cx, cy, 0, 30, [(0, rgb("d8dadd")), (0.8, rgb("a9adb2")),
                                           (1, rgb("6d7075"))], fx=cx - 8, fy=cy - 10))
    ctx.fill()
    # machined rings on the washer
    for rr in range(16, 30, 2):
        circle(ctx, cx, cy, rr + 0.5)
        ctx.set_line_width(0.6)
        ctx.set_source_rgba(0, 0, 0, 0.06)
        ctx.stroke()
    # hex nut
    paint_shadow(ctx, size, size, lambda c: (_hexagon(c, cx + 1, cy + 2, 22.5, math.radians(30)),
                                              c.fill()), 1.8, (0, 0, 0, 0.55))
    for i in range(6):
        a0 = math.radians(30) + i * math.pi / 3
        a1 = a0 + math.pi / 3
        am = (a0 + a1) / 2
        v = _lambert(am, 0.7)
        g = 0.45 + 0.5 * v
        ctx.new_path()
        ctx.move_to(cx + 15.5 * math.cos(a0), cy + 15.5 * math.sin(a0))
        ctx.line_to(cx + 22.5 * math.cos(a0), cy + 22.5 * math.sin(a0))
        ctx.line_to(cx + 22.5 * math.cos(a1), cy + 22.5 * math.sin(a1))
        ctx.line_to(cx + 15.5 * math.cos(a1), cy + 15.5 * math.sin(a1))
        ctx.close_path()
        ctx.set_source_rgb(g * 0.95, g * 0.96, g)
        ctx.fill()
    _hexagon(ctx, cx, cy, 15.7, math.radians(30))
    ctx.set_source(radial(cx, cy, 0, 16.5, [(0, rgb("e6e8ea")), (1, rgb("a3a7ac"))],
                          fx=cx - 5, fy=cy - 6))
    ctx.fill()
    # threaded bushing with the lever's hole
    circle(ctx, cx, cy, 11.5)
    ctx.set_source(radial(cx, cy, 0, 11.5, [(0, rgb("8e9297")), (0.7, rgb("c4c7cb")),
                                             (1, rgb("6a6d72"))]))
    ctx.fill()
    for rr in (8.8, 10.2):
        circle(ctx, cx, cy, rr)
        ctx.set_line_width(0.7)
        ctx.set_source_rgba(0, 0, 0, 0.3)
        ctx.stroke()
    circle(ctx, cx, cy, 7.2)
    ctx.set_source_rgb(0.05, 0.05, 0.06)
    ctx.fill()

    # the bat lever, leaning towards the viewer, seen foreshortened
    sign = -1.0 if up else 1.0
    tip_y = cy + sign * IN_LEVER
    base_w, tip_w = 12.0, 8.0
    # shadow of the lever on the panel, thrown down and right
    def lever_shadow(c):
        c.move_to(cx - base_w / 2 + 3, cy + 4)
        c.line_to(cx + base_w / 2 + 3, cy + 4)
        c.line_to(cx + tip_w / 2 + 6, tip_y + 7)
        c.line_to(cx - tip_w / 2 + 6, tip_y + 7)
        c.close_path()
        c.fill()
        circle(c, cx + 6, tip_y + 7, 9.0)
        c.fill()
    paint_shadow(ctx, size, size, lever_shadow, 3.0, (0, 0, 0, 0.5))

    ctx.new_path()
    ctx.move_to(cx - base_w / 2, cy)
    ctx.line_to(cx + base_w / 2, cy)
    ctx.line_to(cx + tip_w / 2, tip_y)
    ctx.line_to(cx - tip_w / 2, tip_y)
    ctx.close_path()
    chrome = [(0, rgb("4a4d52")), (0.18, rgb("f4f5f6")), (0.32, rgb("ffffff")),
              (0.5, rgb("9ea2a7")), (0.75, rgb("5a5d62")), (0.9, rgb("c5c8cc")),
              (1, rgb("3a3c40"))]
    ctx.set_source(linear(cx - base_w / 2, 0, cx + base_w / 2, 0, chrome))
    ctx.fill_preserve()
    # darker towards the bushing
    ctx.set_source(linear(0, cy, 0, tip_y, [(0, (0, 0, 0, 0.45)), (0.35, (0, 0, 0, 0.0))]))
    ctx.fill()
    # rounded tip
    rt = 9.5
    circle(ctx, cx, tip_y, rt)
    ctx.set_source(radial(cx, tip_y, 0, rt, [(0, rgb("ffffff")), (0.35, rgb("dfe1e4")),
                                              (0.8, rgb("80848a")), (1, rgb("3e4044"))],
                          fx=cx - 2.8, fy=tip_y - 3.2))
    ctx.fill()


def render_in_switch():
    render_states(draw_in_switch, IN_PX, IN_PX, "in_switch_%s.png", (("down", False), ("up", True)))


def render_all():
    render_buttons()
    render_slide_switch()
    render_in_switch()
    render_knob()


if __name__ == "__main__":
    render_all()
