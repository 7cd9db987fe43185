// The current drawing surface and the metrics derived from its size.
#pragma once

#include <SDL.h>

#include <ostream>
#include <string>

#include "world/diagnostic_lines.hpp"

namespace murk {

inline constexpr int WINDOWED_WIDTH = 800;
inline constexpr int WINDOWED_HEIGHT = 600;

struct DisplayState {
  SDL_Surface* screen = nullptr;
  int WIDTH = WINDOWED_WIDTH;
  int HEIGHT = WINDOWED_HEIGHT;
  int HALF_HEIGHT = WINDOWED_HEIGHT / 2;
  int SCALE = WINDOWED_WIDTH / 60;
  bool is_fullscreen = false;
};

// Points the display at a surface and derives the metrics from the size.
inline void set_display(DisplayState& display, SDL_Surface* screen, int width, int height) {
  display.screen = screen;
  display.WIDTH = width;
  display.HEIGHT = height;
  display.HALF_HEIGHT = height / 2;
  display.SCALE = width / 60;  // one wall column per ray
}

// The line that says which mode the display is in now, and at what size.
inline void report_display_mode(const DisplayState& display, std::ostream& out) {
  write_line(out, std::string("Screen mode: ") +
                      (display.is_fullscreen ? "Fullscreen" : "Windowed") + ", Resolution: " +
                      std::to_string(display.WIDTH) + "x" + std::to_string(display.HEIGHT));
}

}  // namespace murk
