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

// Writes the segments, which lie side by side from left to right, into the
// row of 32-bit pixels that starts at `line`.
void store_row(Uint32* line, std::span<const RowSegment> segments);

// Called once the rows of a picture are written, before anyone reads them.
void finish_rows();

}  // namespace murk
