#!/usr/bin/env python3
"""Draws the installer's artwork: the window's background picture and the program icon.

    make_art.py [--out FOLDER] [--preview FOLDER]

Writes background.jpg (1280x720, baseline, three components, encoded by cjpeg from a PPM
drawn here) and velmora.ico (16, 32 and 48 pixels as 32-bit BMP with an AND mask, 256 as
PNG) into FOLDER, by default the folder of this script. The committed files are the build
inputs; the build never runs this script. Everything is computed from fixed numbers, so a
second run writes the same bytes. --preview also writes PNG copies for looking at them
(the JPEG decoded back with djpeg, so the preview shows what the window will show).
"""
import argparse
import math
import os
import random
import struct
import subprocess
import zlib

W, H = 1280, 720
JPEG_QUALITY = 88

# The window shows the picture scaled to 788x443 with the three buttons in a column at
# x 672..772, y 247..414 of that view: x 1091..1254, y 401..672 here. Everything busy (title,
# moon, castle, town, bright stars) stays left of CALM_X so the buttons sit on a quiet sky, and
# the near hill drops below the lowest button there.
CALM_X = 800


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(a, b, v):
    t = clamp((v - a) / (b - a))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return (lerp(c1[0], c2[0], t), lerp(c1[1], c2[1], t), lerp(c1[2], c2[2], t))


class Canvas:
    """Three float channels, 0..255, row-major."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.r = [0.0] * (w * h)
        self.g = [0.0] * (w * h)
        self.b = [0.0] * (w * h)

    def blend(self, i, colour, alpha):
        if alpha <= 0.0:
            return
        if alpha >= 1.0:
            self.r[i], self.g[i], self.b[i] = colour
            return
        self.r[i] += (colour[0] - self.r[i]) * alpha
        self.g[i] += (colour[1] - self.g[i]) * alpha
        self.b[i] += (colour[2] - self.b[i]) * alpha

    def add(self, i, colour, amount):
        self.r[i] += colour[0] * amount
        self.g[i] += colour[1] * amount
        self.b[i] += colour[2] * amount


# ---------------------------------------------------------------- noise

def lattice(ix, iy, seed):
    """A fixed pseudo-random value in 0..1 for a lattice point (integer hash, no state)."""
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = lattice(ix, iy, seed)
    b = lattice(ix + 1, iy, seed)
    c = lattice(ix, iy + 1, seed)
    d = lattice(ix + 1, iy + 1, seed)
    return lerp(lerp(a, b, fx), lerp(c, d, fx), fy)


def fractal(x, y, seed, octaves=5):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += value_noise(x, y, seed + o * 101) * amp
        norm += amp
        x, y, amp = x * 2.03, y * 2.03, amp * 0.5
    return total / norm


# ---------------------------------------------------------------- background layers

SKY = [  # (y fraction, colour): night above, the last light of dusk at the horizon
    (0.00, (10, 12, 40)),
    (0.30, (32, 30, 84)),
    (0.55, (84, 56, 122)),
    (0.72, (168, 96, 128)),
    (0.84, (232, 150, 118)),
    (1.00, (246, 186, 128)),
]


def sky_colour(y):
    t = y / (H - 1)
    for (t0, c0), (t1, c1) in zip(SKY, SKY[1:]):
        if t <= t1:
            return mix(c0, c1, smoothstep(0.0, 1.0, (t - t0) / (t1 - t0)))
    return SKY[-1][1]


def draw_sky(c):
    glow_x, glow_y = 430.0, 700.0  # where the sun went down, behind the castle hill
    for y in range(H):
        base = sky_colour(y)
        for x in range(W):
            d = math.hypot((x - glow_x) / 1.6, y - glow_y)
            g = math.exp(-d / 260.0) * 0.55
            i = y * W + x
            c.r[i] = base[0] + (255 - base[0]) * g * 0.9
            c.g[i] = base[1] + (200 - base[1]) * g * 0.7
            c.b[i] = base[2] + (150 - base[2]) * g * 0.4


def draw_stars(c, rng):
    for n in range(150):
        x = rng.uniform(0, W - 1)
        y = 430 * (rng.random() ** 1.6)  # more stars high up, where the sky is darkest
        bright = rng.uniform(0.25, 1.0) * (1.0 - smoothstep(150, 430, y))
        if x > CALM_X:
            if rng.random() < 0.6:
                continue
            bright *= 0.45
        radius = 0.6 + 0.9 * bright
        colour = mix((255, 236, 210), (210, 225, 255), rng.random())
        for py in range(int(y - 3), int(y + 4)):
            for px in range(int(x - 3), int(x + 4)):
                if 0 <= px < W and 0 <= py < H:
                    d = math.hypot(px + 0.5 - x, py + 0.5 - y)
                    a = clamp(radius + 0.5 - d) * bright + math.exp(-d * 1.6) * bright * 0.35
                    c.blend(py * W + px, colour, clamp(a))
        if bright > 0.8 and x < CALM_X:  # a few twinkle with soft rays
            for k in range(-12, 13):
                fall = math.exp(-abs(k) / 4.0) * 0.5 * bright
                for px, py in ((int(x) + k, int(y)), (int(x), int(y) + k)):
                    if 0 <= px < W and 0 <= py < H:
                        c.blend(py * W + px, colour, fall)


MOON = (700.0, 128.0, 46.0)  # centre and radius; the crescent opens to the lower left


def draw_moon(c):
    mx, my, r = MOON
    sx, sy, sr = mx - r * 0.42, my + r * 0.22, r * 0.86  # the shadow disc
    lit, dark = (255, 246, 222), (64, 60, 110)
    for y in range(int(my - 240), int(my + 240)):
        for x in range(int(mx - 300), int(mx + 300)):
            if not (0 <= x < W and 0 <= y < H):
                continue
            i = y * W + x
            d = math.hypot(x + 0.5 - mx, y + 0.5 - my)
            halo = math.exp(-max(0.0, d - r) / 55.0) * 0.30 + math.exp(-max(0.0, d - r) / 12.0) * 0.15
            c.add(i, (0.75, 0.70, 0.85), halo * 110)
            disc = clamp(r + 0.5 - d)
            if disc <= 0:
                continue
            shadow = clamp(sr + 0.5 - math.hypot(x + 0.5 - sx, y + 0.5 - sy))
            # Faint earthshine on the dark part, a little shading towards the inner edge.
            c.blend(i, dark, disc * shadow * 0.55)
            shade = 0.88 + 0.12 * clamp((x - (mx - r)) / (2 * r))
            c.blend(i, (lit[0] * shade, lit[1] * shade, lit[2] * shade), disc * (1.0 - shadow))


def draw_clouds(c):
    # Noise on a quarter-size grid, stretched sideways, then bilinear: clouds are soft anyway.
    gw, gh, step = W // 4 + 2, H // 4 + 2, 4
    grid = [[fractal(gx * step / 210.0, gy * step / 55.0, 7) for gx in range(gw)] for gy in range(gh)]
    bands = [(205.0, 34.0, 0.55), (345.0, 40.0, 0.75), (478.0, 46.0, 0.85)]  # y, spread, strength
    for y in range(150, 600):
        gy, fy = divmod(y / step, 1.0)
        gy = int(gy)
        band = max(s * math.exp(-((y - by) / bs) ** 2) for by, bs, s in bands)
        if band < 0.02:
            continue
        lit = smoothstep(250, 560, y)
        top, under = mix((92, 74, 132), (150, 104, 150), lit), mix((196, 150, 190), (255, 178, 150), lit)
        for x in range(W):
            gx, fx = divmod(x / step, 1.0)
            gx = int(gx)
            row0, row1 = grid[gy], grid[gy + 1]
            n = lerp(lerp(row0[gx], row0[gx + 1], fx), lerp(row1[gx], row1[gx + 1], fx), fy)
            density = smoothstep(0.47, 0.72, n) * band
            if x > CALM_X:  # thinner, softer veils behind the buttons
                density *= lerp(1.0, 0.45, smoothstep(CALM_X, CALM_X + 200, x))
            if density <= 0.003:
                continue
            # Undersides catch the light from the horizon; tops stay in the evening blue.
            colour = mix(top, under, smoothstep(0.45, 0.85, n) * 0.5 + 0.5 * lit)
            c.blend(y * W + x, colour, density * 0.62)


# ---------------------------------------------------------------- skyline

SUB = 4  # horizontal samples per pixel for the silhouettes' vertical edges


def hill_top(x):
    """The near hill: a rise under the castle that falls away smoothly to the right."""
    return (652.0 - 70.0 * math.exp(-((x - 470.0) / 230.0) ** 2) + 6.0 * math.sin(x / 97.0)
            + 36.0 * smoothstep(760, 1150, x))


def far_ridge(x):
    # Far mountains: higher and more broken on the left, a long low slope behind the buttons.
    rough = fractal(x / 140.0, 3.5, 31, 4) - 0.5
    return 582.0 - 48.0 * rough * lerp(1.0, 0.35, smoothstep(600, 1100, x)) - 26.0 * math.exp(-((x - 160.0) / 200.0) ** 2) \
        + 8.0 * smoothstep(700, 1280, x)


def castle_shapes():
    """(kind, x0, x1, top, extra): walls, towers with pointed roofs and crenellated walls."""
    base = hill_top(470) + 6
    s = []
    s.append(("wall", 318, 622, base - 58, None))
    for x0, x1, top, apex in ((300, 338, base - 112, base - 158), (600, 632, base - 100, base - 140),
                              (372, 398, base - 94, base - 124), (404, 506, base - 128, None),
                              (432, 472, base - 170, base - 232), (512, 544, base - 132, base - 180)):
        s.append(("tower", x0, x1, top, apex))
    s.append(("rect", 451.2, 452.8, base - 248, base - 232))  # the spire's finial
    return s


def skyline_top(x, shapes, houses):
    top = min(hill_top(x), 10000.0)
    for kind, x0, x1, t, extra in shapes:
        if not (x0 <= x < x1):
            continue
        if kind == "wall":
            merlon = (x - x0) % 14.0 < 8.0
            top = min(top, t - (7 if merlon else 0))
        elif kind == "tower":
            top = min(top, t)
            if extra is not None:  # a roof that overhangs a little and runs to a point
                half = (x1 - x0) / 2 + 3
                mid = (x0 + x1) / 2
                top = min(top, lerp(extra, t, abs(x - mid) / half))
            else:
                merlon = (x - x0) % 12.0 < 7.0
                top = min(top, t - (6 if merlon else 0))
        elif kind == "rect":
            top = min(top, t)
    for x0, x1, wall, roof in houses:
        if x0 - 3 <= x < x1 + 3:
            mid, half = (x0 + x1) / 2, (x1 - x0) / 2 + 3
            top = min(top, lerp(roof, wall, abs(x - mid) / half))
        if x0 <= x < x1:
            top = min(top, wall)
    return top


def town_houses(rng):
    houses, x = [], 10.0
    while x < 900:
        w = rng.uniform(22, 44)
        if 290 < x < 640:  # the castle stands here; its houses huddle lower below the wall
            height = rng.uniform(12, 22)
        else:
            height = rng.uniform(20, 44) * lerp(1.0, 0.5, smoothstep(650, 900, x))
        base = hill_top(x + w / 2) + rng.uniform(20, 34)
        wall = base - height
        roof = wall - rng.uniform(9, 20) * (0.6 if x > 650 else 1.0)
        houses.append((x, x + w, wall, roof))
        x += w + rng.uniform(-4, 6)
    return houses


def draw_silhouettes(c, rng):
    shapes, houses = castle_shapes(), town_houses(rng)
    front = [[skyline_top(x + (k + 0.5) / SUB, shapes, houses) for k in range(SUB)] for x in range(W)]
    ridge = [[far_ridge(x + (k + 0.5) / SUB) for k in range(SUB)] for x in range(W)]
    first = int(min(min(min(t) for t in front), min(min(t) for t in ridge)))
    for y in range(first, H):
        for x in range(W):
            i = y * W + x
            far = sum(clamp(y + 1 - t) for t in ridge[x]) / SUB
            if far > 0:
                haze = mix(sky_colour(y - 40), (60, 44, 96), 0.55)
                c.blend(i, haze, far)
            near = sum(clamp(y + 1 - t) for t in front[x]) / SUB
            if near > 0:
                c.blend(i, mix((34, 22, 52), (14, 10, 26), smoothstep(560, 720, y)), near)
    # Lit windows: the castle keeps a few awake, the town many.
    warm = (255, 198, 112)
    windows = []
    for kind, x0, x1, t, extra in shapes:
        if kind == "tower":
            for k in range(1 + int((x1 - x0) // 34)):
                if rng.random() < 0.7:
                    wx = x0 + (x1 - x0) * (k + 1) / (2 + int((x1 - x0) // 34)) - 1.5
                    windows.append((wx, t + rng.uniform(14, 30), 3, 6))
    for x0, x1, wall, roof in houses:
        if x1 > 940:
            continue
        for k in range(2):
            if rng.random() < 0.45:
                windows.append((x0 + (x1 - x0) * (0.3 + 0.4 * k) - 1.5, wall + rng.uniform(5, 10), 3, 4))
    for wx, wy, ww, wh in windows:
        for py in range(int(wy) - 4, int(wy + wh) + 4):
            for px in range(int(wx) - 4, int(wx + ww) + 4):
                inside = int(wx) <= px < int(wx) + ww and int(wy) <= py < int(wy) + wh
                d = math.hypot(max(int(wx) - px, 0, px - int(wx) - ww + 1),
                               max(int(wy) - py, 0, py - int(wy) - wh + 1))
                c.blend(py * W + px, warm, 0.95 if inside else 0.22 * math.exp(-d / 1.6))


# ---------------------------------------------------------------- the title, drawn as pen strokes

# Each stroke is a list of points (x, y) in letter units, y upwards from the baseline, x-height 1.
# The pen passes through them on a Catmull-Rom curve; like a pointed pen it swells on the way
# down and is a hairline on the way up.
TITLE_STROKES = [
    # V: a curled entry, a swelling stem down to the point, a hairline up to a small hook.
    [(-0.35, 1.45), (-0.1, 1.8), (0.25, 1.98), (0.5, 1.8), (0.6, 1.3), (0.68, 0.6), (0.78, 0.0)],
    [(0.78, 0.0), (1.0, 0.55), (1.3, 1.35), (1.58, 1.88), (1.82, 2.02), (1.96, 1.88), (1.86, 1.72)],
    # e, running on into the looped l
    [(1.72, 0.22), (2.05, 0.48), (2.26, 0.78), (2.2, 0.98), (1.98, 0.9), (1.84, 0.55), (1.9, 0.16),
     (2.1, 0.0), (2.36, 0.06), (2.62, 0.42), (2.86, 1.1), (2.98, 1.72), (2.92, 2.06), (2.76, 2.02),
     (2.66, 1.6), (2.66, 0.8), (2.72, 0.2), (2.88, 0.0), (3.1, 0.12)],
    # m: entry and first stem, two arches
    [(3.1, 0.12), (3.26, 0.66), (3.36, 0.98), (3.42, 0.62), (3.42, 0.0)],
    [(3.42, 0.04), (3.5, 0.6), (3.7, 0.95), (3.9, 0.94), (3.98, 0.6), (3.98, 0.0)],
    [(3.98, 0.04), (4.06, 0.6), (4.26, 0.95), (4.46, 0.94), (4.54, 0.6), (4.54, 0.18), (4.66, 0.0),
     (4.86, 0.12), (5.02, 0.52), (5.14, 0.92)],
    # o, closed at the top with a little exit loop towards the r
    [(5.24, 1.0), (5.0, 0.86), (4.9, 0.45), (5.02, 0.06), (5.28, 0.0), (5.46, 0.36), (5.44, 0.82),
     (5.24, 1.0), (5.36, 0.9), (5.62, 0.92)],
    # r: stem and shoulder
    [(5.62, 0.92), (5.74, 1.02), (5.8, 0.66), (5.78, 0.0)],
    [(5.8, 0.48), (5.92, 0.84), (6.08, 0.97), (6.24, 0.9), (6.3, 0.78)],
    # a: bowl, then the stem and a long tail that turns into the flourish under the word
    [(6.92, 0.84), (6.7, 1.0), (6.46, 0.84), (6.38, 0.38), (6.52, 0.02), (6.74, 0.12), (6.9, 0.6),
     (6.98, 1.0)],
    [(6.98, 1.0), (6.92, 0.4), (6.98, 0.04), (7.16, -0.02), (7.4, 0.16)],
    # the flourish: a long hairline from under the V, swelling slightly as it dips
    [(0.1, -0.3), (1.2, -0.46), (3.0, -0.5), (5.0, -0.44), (6.6, -0.34), (7.3, -0.2), (7.6, -0.04)],
]

TITLE_ORIGIN = (118.0, 282.0)  # where the baseline starts, in pixels
TITLE_UNIT = 68.0  # pixels per letter unit
HAIRLINE, SWELL = 0.05, 0.17  # pen widths in letter units


def catmull_rom(points, step_px):
    pts = [points[0]] + list(points) + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        n = max(2, int(math.hypot(p2[0] - p1[0], p2[1] - p1[1]) * TITLE_UNIT / step_px))
        for k in range(n):
            t = k / n
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in (0, 1)))
    out.append(points[-1])
    return out


def title_mask(x0, y0, mw, mh):
    mask = [0.0] * (mw * mh)
    ox, oy = TITLE_ORIGIN
    for stroke in TITLE_STROKES:
        pts = catmull_rom(stroke, 0.3)
        count = len(pts)
        for k, (ux, uy) in enumerate(pts):
            a, b = pts[max(k - 1, 0)], pts[min(k + 1, count - 1)]
            dx, dy = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dy) or 1.0
            down = clamp(-dy / length)
            taper = smoothstep(0, 0.08, k / count) * smoothstep(0, 0.12, 1 - k / count) * 0.6 + 0.4
            width = (HAIRLINE + (SWELL - HAIRLINE) * down ** 1.3) * taper
            r = width * TITLE_UNIT / 2
            cx, cy = ox + ux * TITLE_UNIT - x0, oy - uy * TITLE_UNIT - y0
            for py in range(max(0, int(cy - r - 1)), min(mh, int(cy + r + 2))):
                for px in range(max(0, int(cx - r - 1)), min(mw, int(cx + r + 2))):
                    cov = clamp(r + 0.5 - math.hypot(px + 0.5 - cx, py + 0.5 - cy))
                    if cov > mask[py * mw + px]:
                        mask[py * mw + px] = cov
    return mask


def box_blur(values, w, h, radius, passes=3):
    for _ in range(passes):
        for horizontal in (True, False):
            out = [0.0] * (w * h)
            n_lines, n_along = (h, w) if horizontal else (w, h)
            for line in range(n_lines):
                idx = [(line * w + k) if horizontal else (k * w + line) for k in range(n_along)]
                acc = sum(values[idx[min(k, n_along - 1)]] for k in range(radius + 1)) + values[idx[0]] * radius
                for k in range(n_along):
                    out[idx[k]] = acc / (2 * radius + 1)
                    acc += values[idx[min(k + radius + 1, n_along - 1)]] - values[idx[max(k - radius, 0)]]
            values = out
    return values


def draw_title(c):
    x0, y0, mw, mh = 40, 110, 640, 300
    mask = title_mask(x0, y0, mw, mh)
    glow = box_blur(mask, mw, mh, 7)
    for py in range(mh):
        y = py + y0
        ink = mix((255, 246, 226), (240, 206, 148), smoothstep(170, 330, y))
        for px in range(mw):
            i = y * W + px + x0
            m = mask[py * mw + px]
            g = glow[py * mw + px]
            if g > 0.002:
                c.add(i, (1.0, 0.82, 0.7), g * 70)
            if m > 0:
                c.blend(i, ink, m)


def finish(c, rng):
    """Rounds to bytes with a trace of noise, so the long gradients do not band."""
    out = bytearray(W * H * 3)
    for i in range(W * H):
        for j, ch in enumerate((c.r, c.g, c.b)):
            v = ch[i] + (rng.random() - rng.random()) * 1.2
            out[i * 3 + j] = 0 if v < 0 else 255 if v > 255 else int(v + 0.5)
    return bytes(out)


def background_ppm():
    c = Canvas(W, H)
    rng = random.Random(1280720)
    draw_sky(c)
    draw_stars(c, rng)
    draw_moon(c)
    draw_clouds(c)
    draw_silhouettes(c, rng)
    draw_title(c)
    return b"P6\n%d %d\n255\n" % (W, H) + finish(c, rng)


def encode_jpeg(ppm):
    # Baseline (cjpeg's default, no -progressive), 4:2:0, optimised Huffman tables.
    return subprocess.run(["cjpeg", "-quality", str(JPEG_QUALITY), "-optimize"], input=ppm,
                          stdout=subprocess.PIPE, check=True).stdout


# ---------------------------------------------------------------- the icon

def icon_coverage(u, v, size):
    """RGBA (straight alpha, 0..1) of the icon at unit position (u, v), y downwards."""
    margin = 0.0 if size <= 16 else 0.03
    radius = 0.22
    # Rounded square: distance outside the inner rectangle, then the corner circle.
    qx = max(abs(u - 0.5) - (0.5 - margin - radius), 0.0)
    qy = max(abs(v - 0.5) - (0.5 - margin - radius), 0.0)
    if math.hypot(qx, qy) > radius:
        return None
    t = v
    colour = mix((18, 30, 88), (46, 62, 150), t)
    colour = mix(colour, (70, 96, 190), 0.35 * math.exp(-((u - 0.42) ** 2 + (v - 0.42) ** 2) / 0.06))
    # The crescent: a disc with a second disc taken out of its upper right.
    inside = math.hypot(u - 0.46, v - 0.52) < 0.31 and math.hypot(u - 0.6, v - 0.4) >= 0.27
    if inside:
        colour = mix((255, 240, 186), (244, 194, 92), clamp((v - 0.25) / 0.6))
    if size >= 32:  # a four-pointed star in the crescent's opening
        sx, sy, sr = 0.71, 0.33, 0.12
        dx, dy = abs(u - sx), abs(v - sy)
        if dx < sr and dy < sr and (dx / sr) ** 0.5 + (dy / sr) ** 0.5 < 1.0:
            colour = (255, 248, 220)
    return colour


def render_icon(size):
    ss = 4 if size <= 48 else 3
    pixels = []
    for y in range(size):
        for x in range(size):
            acc, n = [0.0, 0.0, 0.0], 0
            for sy in range(ss):
                for sx in range(ss):
                    col = icon_coverage((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size, size)
                    if col is not None:
                        acc = [a + b for a, b in zip(acc, col)]
                        n += 1
            alpha = n / (ss * ss)
            rgb = [int(a / n + 0.5) if n else 0 for a in acc]
            pixels.append((rgb[0], rgb[1], rgb[2], int(alpha * 255 + 0.5)))
    return pixels


def png_bytes(width, height, rows, colour_type):
    """rows: bytes per row (RGBA for type 6, RGB for type 2). Sub filter on every row."""
    bpp = 4 if colour_type == 6 else 3
    raw = bytearray()
    for row in rows:
        raw.append(1)
        raw += bytes((row[k] - (row[k - bpp] if k >= bpp else 0)) & 0xFF for k in range(len(row)))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def icon_bmp(size, pixels):
    xor = bytearray()
    and_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):  # bottom-up, as DIBs are
        bits = bytearray(and_stride)
        for x in range(size):
            r, g, b, a = pixels[y * size + x]
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def make_icon():
    images = []
    for size in (16, 32, 48, 256):
        pixels = render_icon(size)
        if size == 256:
            rows = [bytes(v for p in pixels[y * size:(y + 1) * size] for v in p) for y in range(size)]
            images.append((size, png_bytes(size, size, rows, 6)))
        else:
            images.append((size, icon_bmp(size, pixels)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images), images


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=here)
    ap.add_argument("--preview")
    args = ap.parse_args()

    ico, images = make_icon()
    with open(os.path.join(args.out, "velmora.ico"), "wb") as f:
        f.write(ico)
    jpeg = encode_jpeg(background_ppm())
    with open(os.path.join(args.out, "background.jpg"), "wb") as f:
        f.write(jpeg)
    print(f"background.jpg {len(jpeg)} bytes, velmora.ico {len(ico)} bytes")

    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        ppm = subprocess.run(["djpeg", "-pnm"], input=jpeg, stdout=subprocess.PIPE, check=True).stdout
        body = ppm[ppm.index(b"255\n") + 4:]
        rows = [body[y * W * 3:(y + 1) * W * 3] for y in range(H)]
        with open(os.path.join(args.preview, "background.png"), "wb") as f:
            f.write(png_bytes(W, H, rows, 2))
        for size in (16, 32, 48, 256):
            pixels = render_icon(size)
            rows = [bytes(v for p in pixels[y * size:(y + 1) * size] for v in p) for y in range(size)]
            with open(os.path.join(args.preview, f"icon{size}.png"), "wb") as f:
                f.write(png_bytes(size, size, rows, 6))


if __name__ == "__main__":
    main()
