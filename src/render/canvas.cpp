#include "render/canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace murk {

namespace {

Uint32 map_color(const SDL_Surface* surface, Color color) {
  return SDL_MapRGB(surface->format, color.r, color.g, color.b);
}

// The half-open run of pixel indices [first, end) whose centres lie in
// [from, to), clipped to [0, limit). Empty, or NaN anywhere, gives first == end.
struct Span {
  int first = 0;
  int end = 0;
};

Span pixel_span(double from, double to, int limit) {
  double first = std::ceil(from - 0.5);
  double end = std::ceil(to - 0.5);
  // Comparisons with NaN are false, so NaN falls out here as an empty span
  // before anything is converted to int.
  if (!(end > first)) {
    return {};
  }
  first = first > 0.0 ? first : 0.0;
  end = end < limit ? end : static_cast<double>(limit);
  if (!(end > first)) {
    return {};
  }
  return {static_cast<int>(first), static_cast<int>(end)};
}

void fill_span(SDL_Surface* surface, Span cols, Span rows, Uint32 pixel) {
  if (cols.end <= cols.first || rows.end <= rows.first) {
    return;
  }
  SDL_Rect rect{cols.first, rows.first, cols.end - cols.first, rows.end - rows.first};
  SDL_FillRect(surface, &rect, pixel);
}

}  // namespace

void fill_rect(SDL_Surface* surface, double x, double y, double w, double h, Color color) {
  fill_span(surface, pixel_span(x, x + w, surface->w), pixel_span(y, y + h, surface->h),
            map_color(surface, color));
}

void draw_outline(SDL_Surface* surface, int x, int y, int w, int h, int thickness, Color color) {
  // In double arithmetic, where no sum of ints can overflow.
  const double dx = x;
  const double dy = y;
  const double dw = w;
  const double dh = h;
  const double t = thickness;
  fill_rect(surface, dx, dy, dw, t, color);
  fill_rect(surface, dx, dy + dh - t, dw, t, color);
  fill_rect(surface, dx, dy + t, t, dh - 2 * t, color);
  fill_rect(surface, dx + dw - t, dy + t, t, dh - 2 * t, color);
}

void draw_thick_line(SDL_Surface* surface, double x0, double y0, double x1, double y1, double width,
                     Color color) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  if (!(length > 0.0) || !std::isfinite(length)) {
    return;
  }
  const double ux = (x1 - x0) / length;
  const double uy = (y1 - y0) / length;
  const double half = width / 2.0;
  // The swept rectangle lies within the segment's box grown by half the
  // width, and a pixel more for the centres on its edges.
  const double grow = half + 1.0;
  const Span rows = pixel_span(std::min(y0, y1) - grow, std::max(y0, y1) + grow, surface->h);
  const Span cols = pixel_span(std::min(x0, x1) - grow, std::max(x0, x1) + grow, surface->w);
  const Uint32 pixel = map_color(surface, color);
  for (int row = rows.first; row < rows.end; ++row) {
    const double py = row + 0.5 - y0;
    Span run{cols.end, cols.first};
    for (int col = cols.first; col < cols.end; ++col) {
      const double px = col + 0.5 - x0;
      const double along = px * ux + py * uy;
      const double across = px * -uy + py * ux;
      if (along >= 0.0 && along < length && across >= -half && across < half) {
        run.first = std::min(run.first, col);
        run.end = std::max(run.end, col + 1);
      }
    }
    // The covered pixels of a row are contiguous: the swept shape is convex.
    fill_span(surface, run, {row, row + 1}, pixel);
  }
}

void blend_over(SDL_Surface* surface, Color color, std::uint8_t alpha) {
  const SDL_PixelFormat* format = surface->format;
  const bool eight_bit_channels =
      format->BytesPerPixel == 4 && format->Rmask == 0xffu << format->Rshift &&
      format->Gmask == 0xffu << format->Gshift && format->Bmask == 0xffu << format->Bshift;
  if (!eight_bit_channels) {
    // Rare formats take SDL's own blitter.
    SDL_Surface* layer =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGBA8888);
    if (layer == nullptr) {
      return;
    }
    SDL_FillRect(layer, nullptr, SDL_MapRGBA(layer->format, color.r, color.g, color.b, alpha));
    SDL_SetSurfaceBlendMode(layer, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(layer, nullptr, surface, nullptr);
    SDL_FreeSurface(layer);
    return;
  }
  // One table per channel: out = (source * alpha + dest * (255 - alpha)) / 255,
  // rounded to nearest, the exact form of ordinary alpha blending.
  std::array<std::array<Uint32, 256>, 3> table{};
  const std::array<std::uint8_t, 3> source{color.r, color.g, color.b};
  const std::array<Uint32, 3> shift{format->Rshift, format->Gshift, format->Bshift};
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      const int mixed = (source[c] * alpha + v * (255 - alpha) + 127) / 255;
      table[c][v] = static_cast<Uint32>(mixed) << shift[c];
    }
  }
  const Uint32 keep = ~(format->Rmask | format->Gmask | format->Bmask);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    return;
  }
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  for (int row = 0; row < surface->h; ++row) {
    auto* line =
        reinterpret_cast<Uint32*>(base + static_cast<std::ptrdiff_t>(row) * surface->pitch);
    for (int col = 0; col < surface->w; ++col) {
      const Uint32 p = line[col];
      line[col] = (p & keep) | table[0][(p >> shift[0]) & 0xff] | table[1][(p >> shift[1]) & 0xff] |
                  table[2][(p >> shift[2]) & 0xff];
    }
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
}

}  // namespace murk
