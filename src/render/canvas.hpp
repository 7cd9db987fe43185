// Drawing beyond SDL's plain fills: fractional rectangles, outlines, thick
// lines and a translucent wash. Everything is clipped to the surface, so no
// size or sign of a shape can reach memory outside it.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "render/colors.hpp"

namespace murk {

// The first pixel of a row of a surface of 32-bit pixels.
inline Uint32* pixel_row(SDL_Surface* surface, int row) {
  return reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                   static_cast<std::ptrdiff_t>(row) * surface->pitch);
}

// Fills the pixels whose centres lie inside the rectangle.
void fill_rect(SDL_Surface* surface, double x, double y, double w, double h, Color color);

// An outline drawn inside the rectangle's edges, `thickness` pixels wide.
void draw_outline(SDL_Surface* surface, int x, int y, int w, int h, int thickness, Color color);

// A line with square ends, `width` pixels across: the pixels whose centres
// lie in the rectangle swept by the segment.
void draw_thick_line(SDL_Surface* surface, double x0, double y0, double x1, double y1, double width,
                     Color color);

// One channel of ordinary alpha blending, rounded to nearest.
constexpr std::uint8_t blend_channel(std::uint8_t base, std::uint8_t over, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((over * alpha + base * (255 - alpha) + 127) / 255);
}

// The colour a pixel of `base` becomes under a layer of `over` at `alpha`.
constexpr Color blend_color(Color base, Color over, std::uint8_t alpha) {
  return {blend_channel(base.r, over.r, alpha), blend_channel(base.g, over.g, alpha),
          blend_channel(base.b, over.b, alpha)};
}

// Blends a single colour at the given alpha over the surface's clip
// rectangle (the whole surface unless one is set), as an alpha-blended layer
// of that colour would: on surfaces of 8-bit channels exactly as
// blend_color does.
void blend_over(SDL_Surface* surface, Color color, std::uint8_t alpha);

// A full-height band whose pixels between y and y + h take the colour.
struct Column {
  double x;
  double w;
  double y;
  double h;
  Color color;
};

// The same picture as filling the clip rectangle with the background and
// then each column in turn with fill_rect, written row by row from left to
// right, every pixel once and none read back.
void draw_columns(SDL_Surface* surface, std::span<const Column> columns, Color background);

}  // namespace murk
