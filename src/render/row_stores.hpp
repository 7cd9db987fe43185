// Writing a screen row of a few runs of one colour each, every pixel once,
// left to right, with nothing of the row read back.
#pragma once

#include <SDL.h>

#include <span>

namespace murk {

// The pixels [first, end) of a row in one colour.
struct RowSegment {
  int first;
  int end;
  Uint32 pixel;
};

// How a picture's rows are stored: as any store is, or around the cache,
// for a frame that leaves the cache before it is drawn again, where the
// processor has such stores (elsewhere as any store is).
enum class RowStores { Cached, AroundCache };

// Writes the segments, which lie side by side from left to right, into the
// row of 32-bit pixels that starts at `line`.
void store_row(Uint32* line, std::span<const RowSegment> segments, RowStores how);

// Called once the rows of a picture are written, before anyone reads them.
void finish_rows(RowStores how);

// The plain stores, the same on every processor.
inline void store_row_plainly(Uint32* line, std::span<const RowSegment> segments) {
  for (const RowSegment& segment : segments) {
    Uint32* out = line + segment.first;
    Uint32* const end = line + segment.end;
    const Uint32 pixel = segment.pixel;
    // Four pixels at a time, which a compiler turns into one vector store
    // wherever the processor has vectors; the rest one by one.
    for (; end - out >= 4; out += 4) {
      out[0] = pixel;
      out[1] = pixel;
      out[2] = pixel;
      out[3] = pixel;
    }
    for (; out < end; ++out) {
      *out = pixel;
    }
  }
}

}  // namespace murk
