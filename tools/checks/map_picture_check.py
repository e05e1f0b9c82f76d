#!/usr/bin/env python3
"""Checks a screenshot of the test peer's held game in window mode.

usage: map_picture_check.py SCREEN.ppm PEER_OUTPUT STYLES_FILE GRAPHICS_FOLDER

The peer's output says where the view is, its team's colour, the teams'
territories, its units and cities. The land, sea and territory pictures the
build generated give what each map point should show: the land and water
pictures in their style colours, each team's tint over its territories, all
under the radar's veil outside the peer's radar cover. The checks:

  land, sea     an unowned land point and an open sea point in their colours
  territories   the tint of every team whose territory is in view
  veil          own land inside and outside radar cover: tinted, and veiled
  units         each of the peer's units shows in its team's colour
  city          a city of the peer's team shows in its colour
  border        one border round the union of the radar discs: each disc's
                outline shows where no other disc covers it, and nowhere inside
                another disc

The screen is a binary PPM (P6) or a 32 bit X window dump; the map's
pictures are the build's BMP files. Prints one line per check and exits 1
when any fails. The game the window test checks, by hand from the build
folder on a screen of its own (DISPLAY=:N, 1024 x 768 x 24):

  tests/e2e/korvex_peer --host 3 --team --seed 7 \
      --tick 0.005 --out peer.txt --timeout 300 --window --place 3 -100 42 \
      --place 3 -90 42 --place 2 -105 35 --place 2 -85 37 --place 8 -112 45 \
      --hold 905 --camera -75 35 6 --territories --radar &
  # once peer.txt ends in "drawn":
  xwd -root -silent -display :N > map.xwd
  map_picture_check.py map.xwd peer.txt ../data/styles/default.txt \
      generated_data/data/graphics
"""

import math
import sys

VEIL = 1.0 - 150.0 / 255.0
TINT_ALPHA = 120.0 / 255.0
# Each pass of the object layers tints the radar cover once: the second
# pass's view shows the copy of every disc drawn 360 degrees over, at the
# same place on the screen, so covered pixels take the tint twice.
DISC_TINT = (2 * 150.0 * 30.0 / 255.0, 2 * 150.0 * 30.0 / 255.0, 2 * 200.0 * 30.0 / 255.0)

# Map points by territory id, inland and away from the radar cover the
# peer's script places (its units stand around 100 W 40 N).
TERRITORY_POINTS = {
    0: (-115.0, 62.0),   # northern Canada
    1: (-60.0, -12.0),   # Brazil
    2: (2.0, 47.0),      # France
    3: (60.0, 60.0),     # western Siberia
    4: (78.0, 22.0),     # India
    5: (10.0, 10.0),     # Nigeria
}
SEA_POINT = (-140.0, 8.0)


def read_ppm(data):
    # The header's four fields, each after white space and comments.
    fields = []
    at = 2
    while len(fields) < 3:
        while at < len(data) and data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            while at < len(data) and data[at:at + 1] not in (b"\n", b"\r"):
                at += 1
            continue
        start = at
        while at < len(data) and data[at:at + 1].isdigit():
            at += 1
        if start == at:
            raise SystemExit("not a binary PPM")
        fields.append(int(data[start:at]))
    width, height, maximum = fields
    if maximum != 255:
        raise SystemExit("only 8 bit PPM pictures are read")
    at += 1
    return width, height, data[at:at + width * height * 3]


def read_bmp(data):
    word = lambda at, size: int.from_bytes(data[at:at + size], "little", signed=True)
    offset, width, height = word(10, 4), word(18, 4), word(22, 4)
    bits, compression = word(28, 2), word(30, 4)
    if bits not in (24, 32) or compression not in (0, 3):
        raise SystemExit("only uncompressed 24 or 32 bit BMP pictures are read")
    bottom_up = height > 0
    height = abs(height)
    step = bits // 8
    line = (width * step + 3) // 4 * 4
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y if bottom_up else y) * line:][:width * step]
        out = bytearray(width * 3)
        # Blue, green, red in the file.
        out[0::3] = row[2::step]
        out[1::3] = row[1::step]
        out[2::3] = row[0::step]
        rows.append(bytes(out))
    return width, height, b"".join(rows)


def read_xwd(data):
    word = lambda at: int.from_bytes(data[at:at + 4], "big")
    if len(data) < 100 or word(44) != 32:
        raise SystemExit("not a PPM, BMP or 32 bit X window dump")
    width, height, line = word(16), word(20), word(48)
    order = "little" if word(28) == 0 else "big"
    masks = [word(56), word(60), word(64)]
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    start = word(0) + word(76) * 12
    out = bytearray(width * height * 3)
    for y in range(height):
        for x in range(width):
            at = start + y * line + x * 4
            value = int.from_bytes(data[at:at + 4], order)
            i = (y * width + x) * 3
            for c in range(3):
                out[i + c] = (value & masks[c]) >> shifts[c]
    return width, height, bytes(out)


class Picture:
    """A picture as rows of red, green and blue bytes from the top: a binary
    PPM (P6, as the window test writes the screen), an uncompressed 24 or 32
    bit BMP (as the build writes the map's pictures) or a 32 bit true-colour
    X window dump (xwd -root)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] == b"P6":
            self.width, self.height, self.data = read_ppm(data)
        elif data[:2] == b"BM":
            self.width, self.height, self.data = read_bmp(data)
        else:
            self.width, self.height, self.data = read_xwd(data)
        if self.width <= 0 or self.height <= 0 or len(self.data) != self.width * self.height * 3:
            raise SystemExit("cannot read " + path)

    def at(self, x, y):
        x = min(max(int(x), 0), self.width - 1)
        y = min(max(int(y), 0), self.height - 1)
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def median(self, x, y, radius=2):
        values = [self.at(x + dx, y + dy) for dx in range(-radius, radius + 1) for dy in range(-radius, radius + 1)]
        return tuple(sorted(v[c] for v in values)[len(values) // 2] for c in range(3))


def read_report(path):
    report = {"units": [], "cities": [], "territories": []}
    with open(path) as lines:
        for line in lines:
            words = line.split()
            if not words:
                continue
            if words[0] == "held":
                report["tick"], report["level"] = int(words[1]), int(words[2])
            elif words[0] == "window":
                report["window"] = (int(words[1]), int(words[2]))
            elif words[0] == "camera":
                report["camera"] = tuple(float(w) for w in words[1:4])
            elif words[0] == "team":
                report["team"] = int(words[1])
                report["colour"] = tuple(int(w) for w in words[2:5])
            elif words[0] == "fade":
                report["fade"] = float(words[1])
            elif words[0] == "territory":
                report["territories"].append((int(words[1]), int(words[2]), tuple(int(w) for w in words[3:6])))
                report.setdefault("names", []).append((float(words[6]), float(words[7])))
            elif words[0] == "unit":
                report["units"].append((int(words[1]), float(words[2]), float(words[3]), float(words[4])))
            elif words[0] == "city":
                report["cities"].append((float(words[1]), float(words[2]), int(words[3])))
    for key in ("tick", "window", "camera", "colour", "fade"):
        if key not in report:
            raise SystemExit("the peer's output has no " + key)
    return report


def read_style(path, name):
    current = None
    colours = {}
    with open(path) as lines:
        for line in lines:
            words = line.split()
            if len(words) == 2 and words[0] == "STYLE":
                current = words[1]
            elif current == name and len(words) == 2 and words[0] in ("PRIMARYCOL", "SECONDARYCOL"):
                value = int(words[1], 16)
                colours[words[0]] = tuple((value >> shift) & 255 for shift in (24, 16, 8, 0))
    return colours["PRIMARYCOL"], colours["SECONDARYCOL"]


def blended(style, fade):
    # Byte by byte, each product truncated, as the map blends its colours.
    primary, secondary = style
    return tuple(min(255, int(p * fade) + int(s * (1.0 - fade))) for p, s in zip(primary, secondary))


class View:
    def __init__(self, report):
        self.w, self.h = report["window"]
        longitude, latitude, zoom = report["camera"]
        self.horizontal = 360.0 * zoom
        self.vertical = self.h / self.w * 360.0 * zoom
        self.left = longitude - self.horizontal / 2.0
        self.top = latitude + self.vertical / 2.0

    def pixel(self, longitude, latitude):
        return ((longitude - self.left) * self.w / self.horizontal, (self.top - latitude) * self.h / self.vertical)

    def degrees(self, pixels):
        return pixels * self.horizontal / self.w

    def inside(self, longitude, latitude, margin=10):
        x, y = self.pixel(longitude, latitude)
        return margin <= x < self.w - margin and margin <= y < self.h - margin


class Model:
    """What the land layers put at a map point, before units and the radar."""

    def __init__(self, report, styles, graphics):
        self.land_colour = blended(read_style(styles, "WorldLand"), report["fade"])
        self.water_colour = blended(read_style(styles, "WorldWater"), report["fade"])
        self.land = Picture(graphics + "/blur.bmp")
        self.water = Picture(graphics + "/water_shaded.bmp")
        self.owners = {}
        for territory, _, colour in report["territories"]:
            self.owners[territory] = colour

    def texel(self, picture, longitude, latitude):
        x = (longitude + 180.0) / 360.0 * picture.width
        y = (100.0 - latitude) / 200.0 * picture.height
        return picture.at(x, y)

    def base(self, longitude, latitude, territory=None):
        land = self.texel(self.land, longitude, latitude)
        water = self.texel(self.water, longitude, latitude)
        value = []
        for c in range(3):
            v = self.land_colour[c] * land[c] / 255.0 * self.land_colour[3] / 255.0
            v += self.water_colour[c] * water[c] / 255.0 * self.water_colour[3] / 255.0
            if territory is not None and territory in self.owners:
                v += self.owners[territory][c] * TINT_ALPHA
            value.append(min(v, 255.0))
        return value


def close(measured, expected, tolerance):
    return all(abs(m - e) <= tolerance for m, e in zip(measured, expected))


def fmt(values):
    return "(" + ", ".join("%d" % round(v) for v in values) + ")"


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    screen = Picture(sys.argv[1])
    report = read_report(sys.argv[2])
    model = Model(report, sys.argv[3], sys.argv[4])
    view = View(report)
    team = report["colour"]
    results = []

    def check(name, ok, detail):
        results.append(ok)
        print("%-12s %s  %s" % (name, "ok  " if ok else "FAIL", detail))

    def measured(longitude, latitude):
        return screen.median(*view.pixel(longitude, latitude))

    radars = [(lon, lat, r) for _, lon, lat, r in report["units"] if r > 0]

    def covered(longitude, latitude, margin=1.0):
        return any(math.hypot(longitude - lon, latitude - lat) < r + margin for lon, lat, r in radars)

    # Land and sea, in no one's territory and outside radar cover.
    unowned_land = [p for t, p in TERRITORY_POINTS.items() if t not in model.owners and view.inside(*p)]
    if unowned_land:
        point = unowned_land[0]
        expected = [v * VEIL for v in model.base(*point)]
        got = measured(*point)
        check("land", close(got, expected, 6), "%s at %s, expected %s" % (fmt(got), point, fmt(expected)))
    else:
        check("land", False, "no unowned land in view")
    expected_sea = [v * VEIL for v in model.base(*SEA_POINT)]
    got_sea = measured(*SEA_POINT)
    check("sea", close(got_sea, expected_sea, 6), "%s at %s, expected %s" % (fmt(got_sea), SEA_POINT, fmt(expected_sea)))

    # Each owned territory in view, outside radar cover: its owner's tint.
    tinted = 0
    for territory, owner, colour in report["territories"]:
        point = TERRITORY_POINTS[territory]
        if not view.inside(*point) or covered(*point):
            continue
        expected = [v * VEIL for v in model.base(point[0], point[1], territory)]
        got = measured(*point)
        tinted += 1
        check("territory %d" % territory, close(got, expected, 8),
              "team %d: %s at %s, expected %s" % (owner, fmt(got), point, fmt(expected)))
    check("territories", tinted >= 2, "%d tinted territories checked" % tinted)

    # The peer's own land inside its radar cover is lit and tinted once by
    # the discs; outside it lies under the veil.
    inside_points = [(lon, lat + 0.6 * r) for lon, lat, r in radars if r >= 15]
    outside = TERRITORY_POINTS[report["team"] % 6]
    if inside_points and not covered(*outside):
        point = inside_points[0]
        base = model.base(point[0], point[1], report["team"] % 6)
        expected_in = [min(v + d, 255.0) for v, d in zip(base, DISC_TINT)]
        got_in = measured(*point)
        got_out = measured(*outside)
        expected_out = [v * VEIL for v in model.base(outside[0], outside[1], report["team"] % 6)]
        ok = close(got_in, expected_in, 10) and close(got_out, expected_out, 8) and sum(got_in) > 1.8 * sum(got_out)
        check("veil", ok, "inside %s expected %s, outside %s expected %s" %
              (fmt(got_in), fmt(expected_in), fmt(got_out), fmt(expected_out)))
    else:
        check("veil", False, "no radar station of the peer's in view")

    # The peer's units: their icons add the team's colour.
    strongest = max(range(3), key=lambda c: team[c])
    units_in_view = [u for u in report["units"] if view.inside(u[1], u[2], 20)]

    def team_coloured(longitude, latitude, half_pixels, threshold):
        cx, cy = view.pixel(longitude, latitude)
        ring = [screen.at(cx + dx, cy + dy) for dx in range(-half_pixels - 4, half_pixels + 5, 2)
                for dy in (-half_pixels - 4, half_pixels + 4)]
        background = [sorted(v[c] for v in ring)[len(ring) // 2] for c in range(3)]
        count = 0
        for dx in range(-half_pixels, half_pixels + 1):
            for dy in range(-half_pixels, half_pixels + 1):
                p = screen.at(cx + dx, cy + dy)
                diff = [p[c] - background[c] for c in range(3)]
                if diff[strongest] >= threshold and diff[strongest] == max(diff):
                    count += 1
        return count

    icon_half = max(2, int(round(2.0 / view.degrees(1.0))) - 1)
    unit_counts = [team_coloured(lon, lat, icon_half, 25) for _, lon, lat, _ in units_in_view]
    check("units", len(units_in_view) >= 3 and all(c >= 4 for c in unit_counts),
          "%d units in view, team-coloured pixels per icon %s" % (len(units_in_view), unit_counts))

    # The largest city of the peer's in radar cover, clear of its units.
    cities = sorted((c for c in report["cities"] if view.inside(c[0], c[1], 20) and covered(c[0], c[1], -2.0)
                     and all(math.hypot(c[0] - u[1], c[1] - u[2]) > 4.0 for u in report["units"])),
                    key=lambda c: -c[2])
    if cities:
        lon, lat, population = cities[0]
        size = (population ** 0.25) / 25.0
        count = team_coloured(lon, lat, max(1, int(size / view.degrees(1.0) / 2.0)), 12)
        check("city", count >= 2, "city of %d at (%.2f, %.2f): %d team-coloured pixels" % (population, lon, lat, count))
    else:
        check("city", False, "no city of the peer's in its radar cover")

    # One border round the union of the discs. The outline is an arc three
    # pixels wide, looked for within a few pixels of the circle (its chords
    # and the line's rounding move it): a point counts when the arc shows
    # there and a few pixels along the circle on either side, so that
    # coastlines crossing it do not count. Where names, units and cities are drawn the arc is not looked for.
    def outline_colour(x, y):
        r, g, b = screen.at(x, y)
        return r >= 140 and g >= 140 and b >= 230

    def arc_at(lon, lat, radius, angle):
        step = view.degrees(4.0) / radius
        for a in (angle - step, angle, angle + step):
            cx, cy = view.pixel(lon + radius * math.cos(a), lat + radius * math.sin(a))
            nx, ny = math.cos(a), -math.sin(a)
            if not any(outline_colour(cx + k * nx, cy + k * ny) for k in (-3.5, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5, 3.5)):
                return False
        return True

    def cluttered(x, y):
        if any(abs(x - nx) < 22.0 and abs(y - ny) < 9.0 for nx, ny in report.get("names", [])):
            return True
        if any(math.hypot(x - u[1], y - u[2]) < 3.0 for u in report["units"]):
            return True
        return any(math.hypot(x - c[0], y - c[1]) < 2.0 for c in report["cities"])

    outer_found = outer = inner_found = inner = 0
    for i, (lon, lat, r) in enumerate(radars):
        others = [o for j, o in enumerate(radars) if j != i]
        for step in range(72):
            angle = math.radians(step * 5)
            x, y = lon + (r + 0.1) * math.cos(angle), lat + (r + 0.1) * math.sin(angle)
            if not view.inside(x, y, 6) or cluttered(x, y):
                continue
            if any(math.hypot(x - o[0], y - o[1]) < o[2] - 1.5 for o in others):
                inner += 1
                inner_found += arc_at(lon, lat, r + 0.1, angle)
            elif all(math.hypot(x - o[0], y - o[1]) > o[2] + 1.5 for o in others):
                outer += 1
                outer_found += arc_at(lon, lat, r + 0.1, angle)
    check("border", outer >= 10 and inner >= 10 and outer_found >= 0.85 * outer and inner_found <= 0.1 * inner,
          "outline at %d of %d outer points, at %d of %d points inside another disc" %
          (outer_found, outer, inner_found, inner))

    print("held at tick %d, Korvex %d" % (report["tick"], report["level"]))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
