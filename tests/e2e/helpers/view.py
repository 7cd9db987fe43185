"""What the screen should show: the maze's wall columns seen from a position,
and the fixed places of the HUD, so that screenshots can be checked pixel by
pixel."""

import array
import math

from pictures import rgb

BLACK = rgb(0, 0, 0)
WHITE = rgb(255, 255, 255)
RED = rgb(255, 0, 0)
GREEN = rgb(0, 255, 0)
BLUE = rgb(0, 0, 255)
YELLOW = rgb(255, 255, 0)
GRAY = rgb(70, 70, 70)
# Every colour the game draws but the HUD's antialiased text.
PALETTE = (BLACK, WHITE, RED, GREEN, BLUE, YELLOW, GRAY)

MAZE = """
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
X..............................X
X..X...........................X
X.......X...X...X.......X......X
X...................X........X.X
X.....X........................X
X.......X...X...X.......X......X
X..............................X
X...X...............X......X...X
X.......X...X...X.......X......X
X..............................X
X..............................X
X.......X...X...X.......X....X.X
X..X...........................X
X..............................X
X.......X...X...X.......X......X
X..........X...................X
X..................X...........X
X...X...X...X...X.......X......X
X..............................X
XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
""".split()

START = (224.0, 224.0, 0.0)
FOV = math.pi / 3
RAYS = 60
# The HUD texts' top edges; each line of text fits in the 30 rows below.
TEXT_ROWS = {"bullets": 50, "level": 80, "killed": 110, "music": 140}
TEXT_HEIGHT = 30


def is_wall(x, y):
    column, row = math.floor(x / 64), math.floor(y / 64)
    return not (0 <= row < len(MAZE) and 0 <= column < len(MAZE[0])) or MAZE[row][column] == "X"


def covered(start, size, limit):
    """The pixels [first, end) whose centres lie in [start, start + size)."""
    return max(0, math.ceil(start - 0.5)), min(limit, math.ceil(start + size - 0.5))


def wall_columns(x, y, angle, width, height):
    """For each of the 60 rays: (first pixel column, end column, (first row,
    end row), colour), marched one unit at a time as the game does."""
    scale, half = width // RAYS, height // 2
    columns = []
    for r in range(RAYS):
        ray = angle - FOV / 2 + r * (FOV / RAYS)
        c, s = math.cos(ray), math.sin(ray)
        depth = next((d for d in range(800) if is_wall(x + c * d, y + s * d)), 800)
        corrected = depth * math.cos(angle - ray)
        h = 21000 / (corrected + 0.0001)
        colour = GRAY if corrected < 800 else BLACK
        columns.append((r * scale, (r + 1) * scale, covered(half - math.floor(h / 2), h, height),
                        colour))
    return columns


def wall_layouts(x, y, angle, width, height, slack=0.005):
    """The distinct wall_columns() of every position within `slack` of (x,
    y), since the game prints its positions rounded to hundredths: a walk
    east that prints 314.00 may have stopped at 313.99999999999994, where
    the ray straight ahead needs one more step to reach the pillar at 320.
    A layout changes only where a ray's step crosses a boundary between
    floor and wall, so those places and the stretches between them are
    tried, on each axis."""
    if not slack:
        return [wall_columns(x, y, angle, width, height)]
    rays = [angle - FOV / 2 + r * (FOV / RAYS) for r in range(RAYS)]
    # Each ray is followed two steps past its wall as seen from (x, y): a
    # position within reach may stop it a step later.
    marches = []
    for ray in rays:
        c, s = math.cos(ray), math.sin(ray)
        depth = next((d for d in range(800) if is_wall(x + c * d, y + s * d)), 800)
        marches.append((c, s, min(800, depth + 2)))

    def tried(value, other, steps, tile):
        """The values to try on one axis around `value`, the position
        being at `other` on the other axis: `steps` holds each ray's step on
        this axis, on the other and how far it marches; tile(k, o) is the
        middle of the tile k along this axis and o along the other."""
        low, high = value - slack, value + slack
        found = set()
        for step, other_step, count in steps:
            for d in range(count if step else 0):
                k = math.floor((high + step * d) / 64)
                place = 64 * k - step * d
                if place < low:
                    continue
                others = (other - slack, other + slack)
                rows = {math.floor((o + other_step * d) / 64) for o in others}
                if any(is_wall(*tile(k - 1, o)) != is_wall(*tile(k, o)) for o in rows):
                    found.add(place)
        if not found:
            return [value]
        points = sorted(found | {low, high})
        return sorted(found) + [(a + b) / 2 for a, b in zip(points, points[1:])]

    xs = tried(x, y, marches, lambda k, o: (64 * k + 32, 64 * o + 32))
    ys = tried(y, x, [(s, c, n) for c, s, n in marches], lambda k, o: (64 * o + 32, 64 * k + 32))
    layouts = []
    for cx in xs:
        for cy in ys:
            layout = wall_columns(cx, cy, angle, width, height)
            if layout not in layouts:
                layouts.append(layout)
    return layouts


def heading_seen(picture, x, y, lo=-math.pi, hi=math.pi):
    """The heading in [lo, hi] from which (x, y) sees the wall columns the
    picture shows, to about a hundredth of a radian. Each ray's column is
    read at its middle; a monster in front of a wall costs only its rays."""
    scale = picture.width // RAYS
    rows = [picture.row(r) for r in range(180, picture.height)]
    seen = [sum(1 for row in rows if row[r * scale + scale // 2] == GRAY) for r in range(RAYS)]

    def error(angle):
        columns = wall_columns(x, y, angle, picture.width, picture.height)
        return sum(abs(max(0, bottom - max(top, 180)) - n)
                   for (_, _, (top, bottom), colour), n in zip(columns, seen) if colour == GRAY)

    best = min((lo + k * 0.05 for k in range(int((hi - lo) / 0.05) + 1)), key=error)
    return min((best + k * 0.01 for k in range(-5, 6)), key=error)


def wall_mismatches(picture, columns, first_row=180, limit=10):
    """Pixels below the HUD that differ from the wall columns over black.
    Pixel columns that show a monster, the exit or a shot are left out."""
    expected_rows = {}
    for y in range(first_row, picture.height):
        row = [BLACK] * picture.width
        for left, right, (top, bottom), colour in columns:
            if top <= y < bottom:
                row[left:right] = [colour] * (right - left)
        expected_rows[y] = row
    sprites = set()
    for y in range(first_row, picture.height):
        line = picture.row(y)
        if GREEN in line or BLUE in line or RED in line:
            sprites.update(x for x, p in enumerate(line) if p in (GREEN, BLUE, RED))
    masked = set()
    for x in sprites:
        masked.update(range(x - 1, x + 2))  # antialiasing never applies; a margin for safety
    found = []
    for y in range(first_row, picture.height):
        got = picture.row(y).tolist()
        want = expected_rows[y]
        if got == want:
            continue
        for x in range(picture.width):
            if got[x] != want[x] and x not in masked:
                found.append((x, y, hex(got[x]), hex(want[x])))
                if len(found) >= limit:
                    return found
    return found


def run_of(picture, x, colour, y0=0, y1=None):
    """(first, end) of the rows of this colour in pixel column x, or None."""
    y1 = picture.height if y1 is None else y1
    rows = [y for y in range(y0, y1) if picture.at(x, y) == colour]
    return (rows[0], rows[-1] + 1) if rows else None


def shot_indicator(picture):
    """How much of the short red line that a shot in flight draws from the
    centre of an 800 by 600 view (to its right, for a shot heading east) the
    picture shows."""
    return picture.count(RED, 396, 286, 420, 306)


def full_health(picture):
    """Whether the health bar fills its frame in red."""
    return picture.count(RED, 22, 22, 218, 38) == 196 * 16


def hud_faults(picture):
    """What is wrong with the health frame, a full health bar and the texts."""
    faults = []
    frame = {(x, y) for x in range(20, 220) for y in (20, 21, 38, 39)}
    frame |= {(x, y) for x in (20, 21, 218, 219) for y in range(20, 40)}
    if any(picture.at(x, y) != WHITE for x, y in frame):
        faults.append("the health frame is not a white 2-pixel outline at (20, 20), 200 by 20")
    if not full_health(picture):
        faults.append("the full health bar does not fill the frame in red")
    outside = [(x, y) for x in range(18, 222) for y in (18, 19, 40, 41)]
    outside += [(x, y) for x in (18, 19, 220, 221) for y in range(20, 40)]
    if any(picture.at(x, y) != BLACK for x, y in outside):
        faults.append("something is drawn just outside the health frame")
    for name, top in TEXT_ROWS.items():
        if picture.count(YELLOW, 20, top, 420, top + TEXT_HEIGHT) < 20:
            faults.append("no yellow %s text at y %d" % (name, top))
        if picture.count(YELLOW, 0, top, 20, top + TEXT_HEIGHT):
            faults.append("yellow left of x 20 on the %s line" % name)
    return faults


def start_faults(picture):
    """What is wrong with a picture of the start: the HUD, and the middle
    wall column, which meets the pillar at column 8 after 288 units: 72.9
    pixels high, from x 390 to 403, rows 264 to 337."""
    faults = hud_faults(picture)
    for x in range(390, 403):
        rows = run_of(picture, x, GRAY, 180)
        if rows != (264, 337):
            faults.append("column 30 at x %d covers rows %r" % (x, rows))
    return faults


def hud_differences(picture, reference):
    """The pixels of the HUD's rows (above 180) where two pictures differ:
    (x, y, the picture's, the reference's)."""
    return [(x, y, hex(picture.at(x, y)), hex(reference.at(x, y)))
            for y in range(0, 180) for x in range(reference.width)
            if picture.at(x, y) != reference.at(x, y)]


def glyphs(picture, top):
    """The text of the HUD line at `top`, cut into runs of lit pixel columns."""
    lit = [any(picture.at(x, y) != BLACK for y in range(top, top + TEXT_HEIGHT))
           for x in range(0, 500)]
    runs, start = [], None
    for x, on in enumerate(lit + [False]):
        if on and start is None:
            start = x
        elif not on and start is not None:
            runs.append((start, x))
            start = None
    return runs


def last_glyph(picture, top):
    """The pixels of the last character of a HUD line (its number, say)."""
    runs = glyphs(picture, top)
    assert runs, "the HUD line at y %d is empty" % top
    left, right = runs[-1]
    return picture.box(left, top, right, top + TEXT_HEIGHT)


def line_shows(picture, top, glyph):
    """Whether the HUD line at `top` holds this exact glyph somewhere. Every
    line is drawn in the same font, so a character looks the same on each."""
    width = len(glyph[0])
    rows = [picture.row(y, 0, 500).tolist() for y in range(top, top + TEXT_HEIGHT)]
    return any(all(rows[i][x:x + width] == glyph[i] for i in range(TEXT_HEIGHT))
               for x in range(0, 500 - width))


def window_box(picture, width=800, height=600):
    """(x, y, width, height) of the game's window inside a larger picture (a
    compositor's output), found by the health frame's white outline 20 pixels
    in from the window's top left corner; None while no frame shows."""
    edge = array.array("I", [WHITE] * 200).tobytes()
    for y in range(20, picture.height - 19):
        data = picture.row(y).tobytes()
        at = data.find(edge)
        while at >= 0 and at % 4:
            at = data.find(edge, at + 1)
        if at >= 0 and picture.row(y + 18, at // 4, at // 4 + 200).tobytes() == edge:
            x, top = at // 4 - 20, y - 20
            if x >= 0:
                return x, top, min(width, picture.width - x), min(height, picture.height - top)
    return None
