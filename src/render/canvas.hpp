// Drawing beyond SDL's plain fills: fractional rectangles, outlines, thick
// lines and a translucent wash. Everything is clipped to the surface, so no
// size or sign of a shape can reach memory outside it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "render/colors.hpp"

namespace murk {

// Fills the pixels whose centres lie inside the rectangle.
void fill_rect(SDL_Surface* surface, double x, double y, double w, double h, Color color);

// An outline drawn inside the rectangle's edges, `thickness` pixels wide.
void draw_outline(SDL_Surface* surface, int x, int y, int w, int h, int thickness, Color color);

// A line with square ends, `width` pixels across: the pixels whose centres
// lie in the rectangle swept by the segment.
void draw_thick_line(SDL_Surface* surface, double x0, double y0, double x1, double y1, double width,
                     Color color);

// Blends a single colour at the given alpha over the whole surface, as an
// alpha-blended layer of that colour would.
void blend_over(SDL_Surface* surface, Color color, std::uint8_t alpha);

}  // namespace murk
