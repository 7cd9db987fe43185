// In-memory drawing surfaces for pixel tests.
#pragma once

#include <SDL.h>

#include "app/display_state.hpp"
#include "render/colors.hpp"
#include "render/surface_ptr.hpp"

namespace murk::test {

// A 32-bit surface laid out as X11 window surfaces are.
SurfacePtr make_surface(int width, int height);

// A display over a fresh surface of the given size.
struct TestDisplay {
  SurfacePtr surface;
  DisplayState display;
  TestDisplay(int width, int height);
};

Color pixel(const SDL_Surface* surface, int x, int y);

// Pixels of the colour inside [x0, x1) by [y0, y1).
int count(const SDL_Surface* surface, Color color, int x0, int y0, int x1, int y1);

// Rows of one column that have the colour, as first and one past last; both
// -1 when none.
struct Run {
  int first;
  int end;
};
Run column_run(const SDL_Surface* surface, Color color, int x);

}  // namespace murk::test
