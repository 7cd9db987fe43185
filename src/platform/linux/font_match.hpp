// Fonts found by family name through fontconfig.
#pragma once

#include <string>

namespace murk {

// The file fontconfig picks for a family at regular weight: the family
// itself when installed, otherwise its metric twin or the system's default.
// Empty when fontconfig knows no font at all.
std::string find_font_file(const std::string& family);

}  // namespace murk
