#include "render/canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "render/row_stores.hpp"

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
  if (surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) {
    SDL_FillRect(surface, &rect, pixel);
    return;
  }
  // Plain stores: SDL's fill streams past the cache, which suits a whole
  // screen but makes the small rectangles of sprites and lines crawl.
  SDL_Rect clipped{};
  if (!SDL_IntersectRect(&rect, &surface->clip_rect, &clipped)) {
    return;
  }
  for (int row = clipped.y; row < clipped.y + clipped.h; ++row) {
    Uint32* line = pixel_row(surface, row);
    std::fill(line + clipped.x, line + clipped.x + clipped.w, pixel);
  }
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

namespace {

bool has_8bit_channels(const SDL_PixelFormat* format) {
  return format->BytesPerPixel == 4 && format->Rmask == 0xffu << format->Rshift &&
         format->Gmask == 0xffu << format->Gshift && format->Bmask == 0xffu << format->Bshift;
}

}  // namespace

void blend_over(SDL_Surface* surface, Color color, std::uint8_t alpha) {
  const SDL_PixelFormat* format = surface->format;
  if (!has_8bit_channels(format)) {
    // Rare formats take SDL's own blitter, which keeps to the clip too.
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
  // One table per channel, so that a pixel costs three look-ups.
  std::array<std::array<Uint32, 256>, 3> table{};
  const std::array<std::uint8_t, 3> source{color.r, color.g, color.b};
  const std::array<Uint32, 3> shift{format->Rshift, format->Gshift, format->Bshift};
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      table[c][v] = Uint32{blend_channel(static_cast<std::uint8_t>(v), source[c], alpha)}
                    << shift[c];
    }
  }
  const Uint32 keep = ~(format->Rmask | format->Gmask | format->Bmask);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    return;
  }
  const auto blend = [&](Uint32 p) {
    return (p & keep) | table[0][(p >> shift[0]) & 0xff] | table[1][(p >> shift[1]) & 0xff] |
           table[2][(p >> shift[2]) & 0xff];
  };
  const SDL_Rect& clip = surface->clip_rect;
  for (int row = clip.y; clip.w > 0 && row < clip.y + clip.h; ++row) {
    Uint32* line = pixel_row(surface, row);
    // Pictures come in runs of one colour: the last pixel's answer is kept.
    Uint32 last_in = line[clip.x];
    Uint32 last_out = blend(last_in);
    for (int col = clip.x; col < clip.x + clip.w; ++col) {
      const Uint32 p = line[col];
      if (p != last_in) {
        last_in = p;
        last_out = blend(p);
      }
      line[col] = last_out;
    }
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
}

void draw_columns(SDL_Surface* surface, std::span<const Column> columns, Color background) {
  const SDL_Rect& clip = surface->clip_rect;
  if (clip.w <= 0 || clip.h <= 0) {
    return;
  }
  const Uint32 ground = map_color(surface, background);
  if (surface->format->BytesPerPixel != 4) {
    SDL_FillRect(surface, nullptr, ground);
    for (const Column& c : columns) {
      fill_rect(surface, c.x, c.y, c.w, c.h, c.color);
    }
    return;
  }
  // The row spans and pixel values of the columns, and the runs of a row
  // between any two column edges: within a run the same columns cover every
  // pixel, listed in drawing order.
  struct Paint {
    Span cols;
    Span rows;
    Uint32 pixel;
  };
  std::vector<Paint> paints;
  paints.reserve(columns.size());
  std::vector<int> edges{clip.x};
  edges.reserve(2 * columns.size() + 2);
  for (const Column& c : columns) {
    const Span cols = pixel_span(c.x, c.x + c.w, surface->w);
    paints.push_back({cols, pixel_span(c.y, c.y + c.h, surface->h), map_color(surface, c.color)});
    for (const int edge : {cols.first, cols.end}) {
      if (cols.end > cols.first && edge > clip.x && edge < clip.x + clip.w) {
        edges.push_back(edge);
      }
    }
  }
  edges.push_back(clip.x + clip.w);
  // The view's columns come left to right, side by side, and so their edges
  // in order already.
  if (!std::is_sorted(edges.begin(), edges.end())) {
    std::sort(edges.begin(), edges.end());
  }
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  struct Run {
    int first;
    int end;
    std::size_t covers_begin;
    std::size_t covers_end;
  };
  std::vector<Run> runs;
  runs.reserve(edges.size());
  std::vector<std::size_t> covers;
  covers.reserve(paints.size());
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    Run run{edges[e], edges[e + 1], covers.size(), covers.size()};
    for (std::size_t i = 0; i < paints.size(); ++i) {
      if (paints[i].cols.first <= run.first && run.first < paints[i].cols.end) {
        covers.push_back(i);
      }
    }
    run.covers_end = covers.size();
    runs.push_back(run);
  }
  // A row differs from the one above only where some column starts or ends:
  // between two such rows every row is made of the same segments.
  std::vector<bool> changes(static_cast<std::size_t>(clip.h), false);
  changes[0] = true;
  for (const Paint& p : paints) {
    for (const int edge : {p.rows.first, p.rows.end}) {
      if (p.rows.end > p.rows.first && edge > clip.y && edge < clip.y + clip.h) {
        changes[static_cast<std::size_t>(edge - clip.y)] = true;
      }
    }
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    return;
  }
  // Whole rows, as of a frame for the screen, which leaves the cache before
  // it is drawn again, are stored around the cache where the processor has
  // such stores, as SDL_FillRect stores a whole screen; part of a row, as
  // the HUD's part of the view, stays in the cache for what is drawn over
  // it next.
  const RowStores how =
      clip.x == 0 && clip.w == surface->w ? RowStores::AroundCache : RowStores::Cached;
  // The segments of the rows being written: neighbouring runs of one colour
  // merged, so that a row of ceiling alone is a single segment.
  std::vector<RowSegment> segments;
  segments.reserve(runs.size());
  for (int row = clip.y; row < clip.y + clip.h; ++row) {
    if (changes[static_cast<std::size_t>(row - clip.y)]) {
      segments.clear();
      for (const Run& run : runs) {
        // The last column drawn here whose rows hold this one.
        Uint32 pixel = ground;
        for (std::size_t k = run.covers_end; k > run.covers_begin; --k) {
          const Paint& p = paints[covers[k - 1]];
          if (row >= p.rows.first && row < p.rows.end) {
            pixel = p.pixel;
            break;
          }
        }
        if (!segments.empty() && segments.back().pixel == pixel) {
          segments.back().end = run.end;
        } else {
          segments.push_back({run.first, run.end, pixel});
        }
      }
    }
    store_row(pixel_row(surface, row), segments, how);
  }
  finish_rows(how);
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
}

}  // namespace murk
