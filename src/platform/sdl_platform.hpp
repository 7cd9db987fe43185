// The real platform under the frame loop: SDL's window, events, keyboard,
// audio output and the frame clock. Made at start-up, torn down at exit.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/display_state.hpp"
#include "app/frame_platform.hpp"
#include "app/platform_error.hpp"
#include "platform/display_connection.hpp"
#include "platform/frame_clock.hpp"
#include "platform/key_symbols.hpp"
#include "platform/keyboard_layout.hpp"
#include "platform/presenting.hpp"
#include "platform/sound_output.hpp"
#include "world/input.hpp"

namespace murk {

class SdlPlatform {
 public:
  // Brings up the media libraries, the audio output, the window, the frame
  // clock and the HUD's font, and fills the display; throws PlatformError
  // naming what failed.
  explicit SdlPlatform(DisplayState& display);
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  TTF_Font* font() const { return font_; }
  SoundOutput& sound() { return sound_; }

  int tick();
  double fps() const { return clock_->fps(); }
  double wall_clock() const { return wall_clock_seconds(); }
  // The movement keys, by the letter each types: read from SDL's keyboard on
  // the desktop, and in a browser from the letters of its key events.
  HeldKeys held_keys() const;
  void drain_events(std::vector<Command>& commands, DisplayState& display);
  void toggle_fullscreen(DisplayState& display, std::ostream& out);
  bool draws_this_frame() const { return true; }
  void present();

 private:
  void open(DisplayState& display);
  void close();
  // Read again in every frame, a few look-ups in a table: the player may
  // switch layouts mid-game.
  KeySymbols key_symbols() const { return keyboard_->symbols(); }

  // Runs a step that may fail for want of a display. When the display went
  // away under it, in the middle of the frame, that is the failure reported,
  // not the window surface or the switch of mode that it took with it.
  template <typename Step>
  auto blaming_lost_display(Step step) {
    try {
      return step();
    } catch (const PlatformError&) {
      connection_->check();
      throw;
    }
  }

  // The event by which the sound output, opened again on a thread of its
  // own, says that it is back.
  Uint32 sound_back_event_ = SDL_RegisterEvents(1);
  SoundOutput sound_{[event = sound_back_event_] {
    SDL_Event back{};
    back.type = event;
    SDL_PushEvent(&back);
  }};
  SDL_Window* window_ = nullptr;
  std::optional<DisplayConnection> connection_;
  std::optional<Presenter> presenter_;
  std::optional<FrameClock> clock_;
  std::optional<KeyboardLayout> keyboard_;
  TTF_Font* font_ = nullptr;
};

static_assert(FramePlatform<SdlPlatform>);

}  // namespace murk
