#include "render/row_stores.hpp"

namespace murk {

void store_row(Uint32* line, std::span<const RowSegment> segments) {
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

// Plain stores are seen by the next reader as they are.
void finish_rows() {}

}  // namespace murk
