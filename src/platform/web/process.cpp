#include "platform/process.hpp"

#include <emscripten/emscripten.h>

#include <string>

namespace murk {

namespace {

// The page's own place for it, beside the canvas (see index.html).
// clang-format off
EM_JS(void, murk_show_failure, (const char* what), {
  var place = document.getElementById('failure');
  if (place) {
    place.textContent = 'Murkhollow: ' + UTF8ToString(what);
    place.hidden = false;
  }
});
// clang-format on

}  // namespace

void prepare_process() {}

// Standard error goes to the browser's console, which a player does not
// see: the page shows the line too.
void show_failure(std::string_view what) {
  murk_show_failure(std::string(what).c_str());
}

}  // namespace murk
