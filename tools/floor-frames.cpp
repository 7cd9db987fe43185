// The yardstick for the game's processor time on X11: the least a program
// can do to show 60 new frames a second as the game does. It opens an 800x600
// window (or, with --fullscreen, one as large as the desktop, as the game's
// full screen is), writes every pixel of its window surface once a frame, hands it to
// the X server the way the game does (SDL's window surface without OpenGL),
// sleeps to absolute deadlines and prints one "FPS:" line a frame, flushed,
// as the game does. Given an MP3's path, it plays it on a loop through
// SDL_mixer, as the game plays its music.
//
//     floor-frames [--fullscreen] [TRACK.mp3]
//
// It runs until its window is closed or it is killed.
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;
constexpr int FPS = 60;

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * NS_PER_S + ts.tv_nsec;
}

void sleep_until(std::int64_t when) {
  const timespec ts{static_cast<time_t>(when / NS_PER_S), static_cast<long>(when % NS_PER_S)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "floor-frames: %s\n", SDL_GetError());
    return 1;
  }
  int arg = 1;
  Uint32 flags = 0;
  if (arg < argc && std::strcmp(argv[arg], "--fullscreen") == 0) {
    flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
    ++arg;
  }
  SDL_Window* window = SDL_CreateWindow("floor-frames", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 800, 600, flags);
  SDL_Surface* screen = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (screen == nullptr) {
    std::fprintf(stderr, "floor-frames: %s\n", SDL_GetError());
    return 1;
  }
  Mix_Music* music = nullptr;
  if (arg < argc && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096) == 0) {
    music = Mix_LoadMUS(argv[arg]);
    if (music == nullptr || Mix_PlayMusic(music, -1) != 0) {
      std::fprintf(stderr, "floor-frames: %s\n", Mix_GetError());
    }
  }
  // Wake-ups on time, as the game's clock has them; no spin.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const std::int64_t origin = now_ns();
  std::int64_t last = origin;
  Uint32 value = 0;
  for (std::int64_t frame = 1;; ++frame) {
    sleep_until(origin + (frame * NS_PER_S + FPS - 1) / FPS);
    const std::int64_t now = now_ns();
    std::printf("FPS: %.1f\n", static_cast<double>(NS_PER_S) / static_cast<double>(now - last));
    std::fflush(stdout);
    last = now;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) {
        Mix_FreeMusic(music);
        SDL_Quit();
        return 0;
      }
    }
    // Every pixel once, a new picture each frame, as the frame benchmark's
    // floor writes them.
    SDL_FillRect(screen, nullptr, value);
    value ^= 0x010101;
    SDL_UpdateWindowSurface(window);
  }
}
