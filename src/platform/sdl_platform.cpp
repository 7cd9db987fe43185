#include "platform/sdl_platform.hpp"

#include <string>

#include "app/platform_error.hpp"
#include "platform/font.hpp"
#include "platform/fullscreen.hpp"
#include "platform/presenting.hpp"
#include "platform/sdl_error.hpp"
#include "platform/video_drivers.hpp"
#include "platform/window_identity.hpp"

namespace murk {

SdlPlatform::SdlPlatform(DisplayState& display) {
  // A failure part way leaves no destructor to run, so whatever was opened
  // by then is closed here before the failure goes on.
  try {
    open(display);
  } catch (...) {
    close();
    throw;
  }
}

void SdlPlatform::open(DisplayState& display) {
  choose_video_drivers();
  name_program_for_desktop();
  // A subsystem that failed here shows up as a failure of a later step.
  // Audio comes up with the output, where a server that does not answer
  // cannot hold up the game.
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
  // What fails is said once, in the game's words: SDL 3's video drivers
  // would also log their own, such as a Wayland connection closed by the
  // compositor, on standard error. Set after SDL_Init, which sets the
  // priorities afresh under SDL 3.
  SDL_LogSetPriority(SDL_LOG_CATEGORY_VIDEO, SDL_LOG_PRIORITY_CRITICAL);
  TTF_Init();
  choose_presenting();

  if (const auto failure = sound_.open()) {
    throw PlatformError("cannot open the audio output: " + *failure);
  }

  SDL_ClearError();
  // Hidden until it is marked as the game's, so that the window manager sees
  // it whole when it first takes it.
  window_ = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             WINDOWED_WIDTH, WINDOWED_HEIGHT, SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    // Without a display SDL's own text only says that video is not set up.
    const std::string reason = SDL_WasInit(SDL_INIT_VIDEO) != 0
                                   ? sdl_error_or("the video driver refused it")
                                   : "no display to open it on";
    throw PlatformError("cannot open the window: " + reason);
  }
  mark_window(window_);
  // Shown before the presenter takes the window: on Wayland SDL waits here
  // for the compositor's first configure.
  SDL_ShowWindow(window_);
  connection_.emplace(window_);
  presenter_.emplace(window_);
  keyboard_.emplace();
  // A compositor that sizes its windows itself may have given another size.
  SDL_Surface* screen = presenter_->frame_surface(false);
  set_display(display, screen, screen->w, screen->h);
  display.is_fullscreen = false;

  clock_.emplace();
  font_ = load_hud_font();
}

SdlPlatform::~SdlPlatform() {
  close();
}

void SdlPlatform::close() {
  if (font_ != nullptr) {
    TTF_CloseFont(font_);
    font_ = nullptr;
  }
  keyboard_.reset();
  presenter_.reset();
  connection_.reset();
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  sound_.close();
  TTF_Quit();
  // Not under a thread left waiting inside the sound library: the process
  // ends at once instead (see main).
  if (!sound_thread_abandoned()) {
    SDL_Quit();
  }
}

int SdlPlatform::tick() {
  return clock_->tick();
}

void SdlPlatform::drain_events(std::vector<Command>& commands, DisplayState& display) {
  commands.clear();
  bool resized = false;
  keyboard_->refresh();
  KeySymbols symbols = key_symbols();
  // A display that went away since the last frame, found before SDL reads
  // it again (see DisplayConnection::check).
  connection_->check();
  bool sound_lost = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      commands.push_back(Command::Quit);
    } else if (event.type == SDL_AUDIODEVICEREMOVED && event.adevice.iscapture == 0 &&
               sound_.lost_with(event.adevice.which)) {
      commands.push_back(Command::SoundOutputLost);
      sound_lost = true;
    } else if (event.type == sound_back_event_) {
      commands.push_back(Command::SoundOutputBack);
    } else if (event.type == SDL_WINDOWEVENT &&
               event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      resized = true;
    } else if (event.type == SDL_KEYMAPCHANGED) {
      // The keys that follow in this drain were typed in the new layout.
      symbols = key_symbols();
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
      const SDL_Keycode key =
          symbols.symbol_of(event.key.keysym.scancode, keyboard_->typed(event.key.keysym));
      if (key == SDLK_SPACE) {
        commands.push_back(Command::Fire);
      } else if (key == SDLK_f) {
        commands.push_back(Command::ToggleFullscreen);
      }
    }
  }
  // A server that went quiet without SDL saying so (see StallWatch).
  if (!sound_lost && sound_.stalled()) {
    commands.push_back(Command::SoundOutputLost);
  }
  // A display server that went away reads as a quit request: this ends the
  // game as the failure it is instead.
  connection_->check();
  if (fullscreen_answered(window_, display)) {
    commands.push_back(Command::DisplayModeChanged);
    resized = true;
  }
  // A Wayland compositor may answer a switch of mode a moment after SDL has
  // made the new surface, and SDL then drops that surface: without a fresh
  // one no frame would be shown again. Our own Wayland buffers take turns,
  // so the frame gets a free one in any case.
  SDL_Surface* screen = blaming_lost_display([&] { return presenter_->frame_surface(resized); });
  set_display(display, screen, screen->w, screen->h);
}

void SdlPlatform::toggle_fullscreen(DisplayState& display, std::ostream& out) {
  blaming_lost_display([&] { murk::toggle_fullscreen(window_, *presenter_, display, out); });
}

void SdlPlatform::present() {
  presenter_->present();
}

}  // namespace murk
