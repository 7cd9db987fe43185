// x86-64's rows, for a pass over whole rows written around the cache as
// SDL_FillRect writes a whole screen: such a frame leaves the cache before it
// is drawn again, and stores that stream whole lines spare reading each line
// in before it is overwritten. SSE2 is in every x86-64 processor.
#include <emmintrin.h>

#include <cstdint>

#include "render/row_stores.hpp"

namespace murk {

namespace {

bool is_aligned(const Uint32* p, std::uintptr_t bytes) {
  return (reinterpret_cast<std::uintptr_t>(p) & (bytes - 1)) == 0;
}

// Lanes [0, k) of four set: the lanes a group keeps of what came before.
alignas(16) constexpr Uint32 KEEP[4][4] = {
    {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}};

}  // namespace

void store_row(Uint32* line, std::span<const RowSegment> segments, RowStores how) {
  if (how == RowStores::Cached) {
    store_row_plainly(line, segments);
    return;
  }
  if (segments.empty()) {
    return;
  }
  Uint32* out = line + segments.front().first;
  Uint32* const end = line + segments.back().end;
  std::size_t s = 0;
  // Up to the first 16-byte boundary one by one (all of the row, for pixels
  // off their own alignment, which no surface of SDL's has).
  const bool aligned_pixels = is_aligned(out, 4);
  for (; out < end && (!aligned_pixels || !is_aligned(out, 16)); ++out) {
    while (line + segments[s].end <= out) {
      ++s;
    }
    *out = segments[s].pixel;
  }
  if (out == end) {
    return;
  }
  // Then four pixels a store, each group of four gathered in a register:
  // `lanes` of `group` hold the pixels from out on.
  __m128i group = _mm_setzero_si128();
  std::ptrdiff_t lanes = 0;
  for (; s < segments.size(); ++s) {
    const __m128i pixel = _mm_set1_epi32(static_cast<int>(segments[s].pixel));
    std::ptrdiff_t left = line + segments[s].end - (out + lanes);
    if (lanes > 0) {
      const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(KEEP[lanes]));
      group = _mm_or_si128(_mm_and_si128(keep, group), _mm_andnot_si128(keep, pixel));
      const std::ptrdiff_t taken = left < 4 - lanes ? left : 4 - lanes;
      lanes += taken;
      left -= taken;
      if (lanes < 4) {
        continue;
      }
      _mm_stream_si128(reinterpret_cast<__m128i*>(out), group);
      out += 4;
      lanes = 0;
    }
    for (; left >= 4; left -= 4, out += 4) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(out), pixel);
    }
    group = pixel;
    lanes = left;
  }
  // The last few pixels, short of a group.
  alignas(16) Uint32 last[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), group);
  for (std::ptrdiff_t i = 0; i < lanes; ++i) {
    out[i] = last[i];
  }
}

// Streamed stores are ordered with the rest only after a fence.
void finish_rows(RowStores how) {
  if (how == RowStores::AroundCache) {
    _mm_sfence();
  }
}

}  // namespace murk
