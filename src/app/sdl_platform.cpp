#include "app/sdl_platform.hpp"

#include <SDL_mixer.h>

#include <string>

#include "app/font.hpp"
#include "app/fullscreen.hpp"
#include "app/platform_error.hpp"

namespace murk {

namespace {

constexpr int MAX_FPS = 60;

bool is_held(const Uint8* state, SDL_Keycode key) {
  // By key symbol: the key that types this letter in the current layout,
  // wherever it sits on the keyboard.
  return state[SDL_GetScancodeFromKey(key)] != 0;
}

}  // namespace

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
  // Only drivers that show a window: without them SDL would fall back to its
  // off-screen driver, and the game would run where nobody can see it. A
  // driver named in the environment still takes precedence.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
  // The frame is drawn in software. Left to itself SDL hands the window
  // surface to X through an OpenGL texture, which without a GPU means Mesa's
  // software rasteriser: measured under Xvfb that costs seven times the
  // processor time of the whole game at 800 by 600 and drops a 3840 by 2160
  // screen to 11 frames per second. Handing the pixels straight to the X
  // server (through shared memory where it has it) holds 60.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A subsystem that failed here shows up as a failure of a later step.
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER);
  TTF_Init();

  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096) != 0) {
    throw PlatformError(std::string("cannot open the audio output: ") + Mix_GetError());
  }
  audio_open_ = true;

  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WINDOWED_WIDTH,
                             WINDOWED_HEIGHT, 0);
  if (window_ == nullptr) {
    // Without a display SDL's own text only says that video is not set up.
    const std::string reason =
        SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetError() : "no display to open it on";
    throw PlatformError("cannot open the window: " + reason);
  }
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen == nullptr) {
    throw PlatformError(std::string("cannot get the window's surface: ") + SDL_GetError());
  }
  set_display(display, screen, WINDOWED_WIDTH, WINDOWED_HEIGHT);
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
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (audio_open_) {
    Mix_CloseAudio();
    audio_open_ = false;
  }
  Mix_Quit();
  TTF_Quit();
  SDL_Quit();
}

int SdlPlatform::tick() {
  return clock_->tick(MAX_FPS);
}

HeldKeys SdlPlatform::held_keys() const {
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  return {is_held(state, SDLK_w), is_held(state, SDLK_s), is_held(state, SDLK_a),
          is_held(state, SDLK_d)};
}

void SdlPlatform::drain_events(std::vector<Command>& commands) {
  commands.clear();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      commands.push_back(Command::Quit);
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
      if (event.key.keysym.sym == SDLK_SPACE) {
        commands.push_back(Command::Fire);
      } else if (event.key.keysym.sym == SDLK_f) {
        commands.push_back(Command::ToggleFullscreen);
      }
    }
  }
}

void SdlPlatform::toggle_fullscreen(DisplayState& display, std::ostream& out) {
  murk::toggle_fullscreen(window_, display, out);
}

void SdlPlatform::present() {
  SDL_UpdateWindowSurface(window_);
}

}  // namespace murk
