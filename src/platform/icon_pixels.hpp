// The game's icon, drawn from packaging/murkhollow.svg when the game is built
// (cmake/embed_icon.cmake): ICON_SIZE by ICON_SIZE pixels, row by row from the
// top, four bytes each: red, green, blue and alpha, not premultiplied.
#pragma once

namespace murk {

extern const int ICON_SIZE;
extern const unsigned char ICON_PIXELS[];

}  // namespace murk
