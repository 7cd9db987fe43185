"""Screenshots as pixels for the end-to-end tests: a PPM read into one
integer a pixel, what the tests count and compare in it, and the wait for a
picture that a check accepts."""

import array
import re
import time


def wait_for_picture(take, proc, ended, predicate, timeout, what):
    """The first picture that `take` takes and the predicate accepts, while
    the process `proc` runs; `ended(status, what)` is the error once it has
    ended. A picture refused (ScreenshotError) is taken again."""
    deadline = time.monotonic() + timeout
    failure = None
    while True:
        try:
            picture = take()
            if predicate(picture):
                return picture
        except ScreenshotError as error:
            failure = error
        if proc.poll() is not None:
            raise ended(proc.returncode, what)
        if time.monotonic() > deadline:
            raise AssertionError("no screenshot showed %s within %.0f s%s"
                                 % (what, timeout, " (%s)" % failure if failure else ""))


class ScreenshotError(AssertionError):
    pass


def rgb(r, g, b):
    return r | g << 8 | b << 16


class Picture:
    """A screenshot as one integer per pixel (see rgb())."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels

    @staticmethod
    def from_ppm(data, scale=1):
        """The picture; at a `scale` above 1, only the middle pixel of each
        `scale` by `scale` square."""
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        assert header and header.group(3) == b"255", "not an 8-bit PPM: %r" % data[:20]
        width, height = int(header.group(1)), int(header.group(2))
        body = data[header.end():header.end() + width * height * 3]
        if scale > 1:
            middle, line = scale // 2, width * 3
            width, height = width // scale, height // scale
            picked = bytearray(width * height * 3)
            for y in range(height):
                row = body[(y * scale + middle) * line:(y * scale + middle + 1) * line]
                for channel in range(3):
                    picked[y * width * 3 + channel:(y + 1) * width * 3:3] = \
                        row[middle * 3 + channel::scale * 3][:width]
            body = bytes(picked)
        # Widen RGB to 32 bits per pixel, so that a pixel is one array item.
        wide = bytearray(width * height * 4)
        for channel in range(3):
            wide[channel::4] = body[channel::3]
        pixels = array.array("I")
        pixels.frombytes(bytes(wide))
        if pixels.itemsize != 4 or array.array("I", [1]).tobytes()[0] != 1:
            raise RuntimeError("expects 32-bit little-endian unsigned ints")
        return Picture(width, height, pixels)

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        return self.pixels[y * self.width + x0:y * self.width + x1]

    def count(self, colour, x0, y0, x1, y1):
        """Pixels of exactly this colour in the box [x0, x1) x [y0, y1)."""
        return sum(self.row(y, x0, x1).count(colour) for y in range(y0, y1))

    def count_where(self, test, x0, y0, x1, y1):
        return sum(1 for y in range(y0, y1) for p in self.row(y, x0, x1) if test(p))

    def box(self, x0, y0, x1, y1):
        return [self.row(y, x0, x1).tolist() for y in range(y0, y1)]

    def snapped(self, palette):
        """Each pixel snapped to the nearest colour of the palette."""
        def channels(p):
            return p & 255, p >> 8 & 255, p >> 16 & 255

        def nearest(p):
            return min(palette, key=lambda colour: sum(
                (a - b) ** 2 for a, b in zip(channels(p), channels(colour))))

        colours = {p: nearest(p) for p in set(self.pixels)}
        return Picture(self.width, self.height, array.array("I", map(colours.__getitem__,
                                                                    self.pixels)))

    def crop(self, x, y, width, height):
        pixels = array.array("I")
        for row in range(y, y + height):
            pixels.extend(self.row(row, x, x + width))
        return Picture(width, height, pixels)
