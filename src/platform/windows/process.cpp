#include "platform/process.hpp"

#include <windows.h>

#include <string>

namespace murk {

// A closed pipe raises no signal on Windows: the write fails, and the line
// is dropped.
void prepare_process() {}

// A game started from Explorer or a shortcut has no console, and its line on
// standard error goes nowhere: the player reads it in a message box.
void show_failure(std::string_view what) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, what.data(), static_cast<int>(what.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, what.data(), static_cast<int>(what.size()), text.data(), size);
  MessageBoxW(nullptr, text.c_str(), L"Murkhollow", MB_OK | MB_ICONERROR);
}

}  // namespace murk
