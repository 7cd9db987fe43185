/*
 * Makes 32-bit surfaces in memory and reads them back as colours for the pixel tests. The counting
 * and the column search both read through one function, which takes four bytes per pixel and
 * coordinates inside the surface.
 */
#include "support/surface.hpp"

namespace murk::test {

SurfacePtr make_surface(int width, int height) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
}

TestDisplay::TestDisplay(int width, int height) : surface(make_surface(width, height)) {
  set_display(display, surface.get(), width, height);
}

Color pixel(const SDL_Surface* surface, int x, int y) {
  // The pitch counts bytes, so the row is found before the cast to 32-bit pixels.
  const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  const Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
  Color c{};
  SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
  return c;
}

int count(const SDL_Surface* surface, Color color, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      n += pixel(surface, x, y) == color ? 1 : 0;
    }
  }
  return n;
}

Run column_run(const SDL_Surface* surface, Color color, int x) {
  Run run{-1, -1};
  for (int y = 0; y < surface->h; ++y) {
    if (pixel(surface, x, y) == color) {
      if (run.first < 0) {
        run.first = y;
      }
      // Gaps are not noticed: matches in rows 3 and 7 alone give 3 and 8.
      run.end = y + 1;
    }
  }
  return run;
}

}  // namespace murk::test
