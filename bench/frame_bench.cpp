// Where a frame's time goes: whole frames at three sizes on both kinds of
// level, the ray cast alone, and two references per size to read them
// against: writing every pixel once (the floor no frame can beat) and the
// straightforward wash (a translucent layer made and blitted every frame).
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "platform/font.hpp"
#include "render/ray_caster.hpp"
#include "support/scripted_platform.hpp"
#include "world/map.hpp"

namespace {

using murk::Game;

struct Size {
  int width;
  int height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const std::vector<Size> SIZES = {{800, 600}, {1920, 1080}, {3840, 2160}};

// Lines of output go nowhere: the frame writes its rate every time.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The window surface as X11 hands it out: 32 bits, no alpha.
SDL_Surface* make_screen(Size size) {
  return SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
}

// The start position facing east along row 3, ten monsters ahead in plain
// view and twenty shots fanned out around the player.
murk::GameState busy_scene(int level) {
  murk::GameState state;
  state.level = level;
  state.last_spawn_time = 1000.0;
  state.enemies.clear();
  for (int i = 0; i < 10; ++i) {
    state.enemies.push_back({300.0 + 20.0 * i, 200.0 + 5.0 * i, 50});
  }
  for (int i = 0; i < 20; ++i) {
    state.player.bullets.push_back({224.0, 224.0, -1.0 + 0.1 * i});
  }
  return state;
}

TTF_Font* hud_font() {
  static TTF_Font* const font = murk::load_hud_font();
  return font;
}

void frame(benchmark::State& bench, Size size, int level) {
  NullBuffer null_buffer;
  std::ostream null_out(&null_buffer);
  SDL_Surface* screen = make_screen(size);
  // Everything but presenting: a steady 60 frames per second, no input.
  murk::test::ScriptedPlatform platform;
  Game game;
  murk::set_display(game.display, screen, size.width, size.height);
  // No audio output here: the music line shows a track as if it played.
  murk::start_game(game, platform, {.out = &null_out, .font = hud_font()});
  game.music.status = murk::MusicStatus{};
  game.music.status.music_file = "creepy_music.mp3";
  const murk::GameState scene = busy_scene(level);
  for (auto _ : bench) {
    // The same scene every time: shots and monsters would otherwise wander.
    game.state = scene;
    game.running = true;
    murk::run_frame(game, platform);
    benchmark::DoNotOptimize(screen->pixels);
    benchmark::ClobberMemory();
  }
  game.hud = murk::Hud{};
  SDL_FreeSurface(screen);
}

void write_once(benchmark::State& bench, Size size) {
  SDL_Surface* screen = make_screen(size);
  Uint32 value = 0;
  for (auto _ : bench) {
    SDL_FillRect(screen, nullptr, value);
    value ^= 0x010101;  // never the same picture twice
    benchmark::DoNotOptimize(screen->pixels);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(screen);
}

void straightforward_wash(benchmark::State& bench, Size size) {
  SDL_Surface* screen = make_screen(size);
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 70, 70, 70));
  for (auto _ : bench) {
    SDL_Surface* layer = SDL_CreateRGBSurface(0, size.width, size.height, 32, 0x000000ff,
                                              0x0000ff00, 0x00ff0000, 0xff000000);
    SDL_FillRect(layer, nullptr, SDL_MapRGBA(layer->format, 255, 0, 0, 50));
    SDL_SetSurfaceBlendMode(layer, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(layer, nullptr, screen, nullptr);
    SDL_FreeSurface(layer);
    benchmark::DoNotOptimize(screen->pixels);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(screen);
}

void ray_cast(benchmark::State& bench) {
  murk::GameState state = busy_scene(1);
  for (auto _ : bench) {
    benchmark::DoNotOptimize(murk::ray_casting(state));
    // A new heading each time, so that every kind of ray gets its turn.
    state.player.angle += 0.37;
  }
}

// The one-unit march the caster must agree with, for comparison.
void plain_march(benchmark::State& bench) {
  murk::GameState state = busy_scene(1);
  for (auto _ : bench) {
    const double start = state.player.angle - murk::FOV / 2;
    for (int r = 0; r < murk::NUM_RAYS; ++r) {
      const double angle = start + r * murk::DELTA_ANGLE;
      const double c = std::cos(angle);
      const double s = std::sin(angle);
      int d = 0;
      while (d < murk::MAX_DEPTH &&
             !murk::is_wall(state.player.x + c * d, state.player.y + s * d)) {
        ++d;
      }
      benchmark::DoNotOptimize(d);
    }
    state.player.angle += 0.37;
  }
}

// Whether a run measured anything: one that ended early has no time to show.
// Google Benchmark 1.8 replaced the error flag with a skip state, which also
// covers a run skipped on purpose; the member this version has is the one read.
template <typename Run>
bool measured(const Run& run) {
  if constexpr (requires { run.skipped; }) {
    return !run.skipped;
  } else {
    return !run.error_occurred;
  }
}

// Keeps every run's processor time per iteration for the closing table: on a
// machine shared with other work it is steadier than the time on the wall.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && measured(run)) {
        ns[run.benchmark_name()] = run.GetAdjustedCPUTime() *
                                   benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                   benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
  }
};

void print_table(const std::map<std::string, double>& ns) {
  std::printf("\n%-26s %10s %12s %14s\n", "frame", "ms", "x write-once", "wash / frame");
  for (const Size& size : SIZES) {
    const auto floor = ns.find("write_once/" + size.name());
    const auto wash = ns.find("straightforward_wash/" + size.name());
    for (int level : {1, 2}) {
      const std::string name = "frame/level" + std::to_string(level) + "/" + size.name();
      const auto it = ns.find(name);
      if (it == ns.end() || floor == ns.end() || wash == ns.end()) {
        continue;
      }
      std::printf("%-26s %10.3f %12.2f %14.2f\n", name.c_str(), it->second / 1e6,
                  it->second / floor->second, wash->second / it->second);
    }
  }
  for (const Size& size : SIZES) {
    const auto floor = ns.find("write_once/" + size.name());
    const auto wash = ns.find("straightforward_wash/" + size.name());
    if (floor != ns.end() && wash != ns.end()) {
      std::printf("%-26s %10.3f ms  straightforward wash %.3f ms\n",
                  ("write_once/" + size.name()).c_str(), floor->second / 1e6, wash->second / 1e6);
    }
  }
  const auto rays = ns.find("ray_casting");
  const auto march = ns.find("plain_march");
  if (rays != ns.end() && march != ns.end()) {
    std::printf("%-26s %10.3f us  plain march %.3f us: %.1f times faster\n", "ray_casting",
                rays->second / 1e3, march->second / 1e3, march->second / rays->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  SDL_Init(0);
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "murkhollow-bench: %s\n", TTF_GetError());
    return 1;
  }
  for (const Size& size : SIZES) {
    for (int level : {1, 2}) {
      benchmark::RegisterBenchmark(
          ("frame/level" + std::to_string(level) + "/" + size.name()).c_str(),
          [size, level](benchmark::State& bench) { frame(bench, size, level); })
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("write_once/" + size.name()).c_str(),
                                 [size](benchmark::State& bench) { write_once(bench, size); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        ("straightforward_wash/" + size.name()).c_str(),
        [size](benchmark::State& bench) { straightforward_wash(bench, size); })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("ray_casting", ray_cast)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("plain_march", plain_march)->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table(reporter.ns);
  benchmark::Shutdown();
  TTF_Quit();
  SDL_Quit();
  return 0;
}
