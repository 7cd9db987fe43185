#include "platform/program_folder.hpp"

#include <windows.h>

#include <string>

namespace murk {

// Beside the executable, wherever it was unzipped and whatever the folder is
// called: the wide name, which holds any character a folder's name can.
std::filesystem::path program_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) {
      return {};
    }
    // A name that filled the buffer may have been cut short.
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace murk
