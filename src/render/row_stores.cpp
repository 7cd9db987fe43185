// The rows on processors without stores around the cache in their baseline
// (arm64, the browser's WebAssembly): plain stores, whichever the picture.
#include "render/row_stores.hpp"

namespace murk {

void store_row(Uint32* line, std::span<const RowSegment> segments, RowStores) {
  store_row_plainly(line, segments);
}

// Plain stores are seen by the next reader as they are.
void finish_rows(RowStores) {}

}  // namespace murk
