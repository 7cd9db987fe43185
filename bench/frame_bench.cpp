// Where a frame's time goes: whole frames at three sizes on both kinds of
// level, the walls alone, the ray cast alone, and two references per size to
// read them against: writing every pixel once (the floor no frame can beat)
// and the straightforward wash (a translucent layer made and blitted every
// frame). A frame drawn into one surface finds it in the cache each time,
// which the game's frame, handed to the display server between frames, is
// not: the frames, the walls and the floor are also drawn into several
// surfaces in turn, larger together than the last-level cache.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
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
// The sizes also measured out of the cache: the window and a common full
// screen.
const std::vector<Size> UNCACHED_SIZES = {{800, 600}, {1920, 1080}};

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

// The last-level cache of the first processor as the kernel lists it, in
// bytes; else glibc's figure, which on some virtual machines is the whole
// package's rather than what one core reaches; else 64 MiB, more than most
// processors have.
std::size_t last_level_cache() {
  std::size_t best = 0;
  int best_level = 0;
  const std::filesystem::path caches = "/sys/devices/system/cpu/cpu0/cache";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(caches, error)) {
    int level = 0;
    std::string size;
    std::ifstream(entry.path() / "level") >> level;
    std::ifstream(entry.path() / "size") >> size;
    // "32768K", or "1M" on some kernels.
    std::size_t digits = 0;
    std::size_t value = 0;
    try {
      value = std::stoul(size, &digits);
    } catch (const std::exception&) {
      continue;
    }
    const std::string unit = size.substr(digits);
    value *= unit == "K" ? 1024u : unit == "M" ? 1024u * 1024u : 1u;
    if (level > best_level || (level == best_level && value > best)) {
      best_level = level;
      best = value;
    }
  }
  if (best > 0) {
    return best;
  }
  const long reported = sysconf(_SC_LEVEL3_CACHE_SIZE);
  return reported > 0 ? static_cast<std::size_t>(reported) : std::size_t{64} << 20;
}

// Enough surfaces of the size to hold twice the last-level cache, at least
// two; drawn into in turn, each has left the cache when its turn comes again.
class Screens {
 public:
  Screens(Size size, bool cached) {
    const std::size_t bytes = static_cast<std::size_t>(size.width) * size.height * 4;
    const std::size_t count =
        cached ? 1 : std::max<std::size_t>(2, 2 * last_level_cache() / bytes + 1);
    for (std::size_t i = 0; i < count; ++i) {
      surfaces_.push_back(make_screen(size));
      // Touched once, so that no page is first faulted in while measured.
      SDL_FillRect(surfaces_.back(), nullptr, 0);
    }
  }
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;
  ~Screens() {
    for (SDL_Surface* surface : surfaces_) {
      SDL_FreeSurface(surface);
    }
  }
  SDL_Surface* next() {
    SDL_Surface* surface = surfaces_[turn_];
    turn_ = (turn_ + 1) % surfaces_.size();
    return surface;
  }
  std::size_t count() const { return surfaces_.size(); }

 private:
  std::vector<SDL_Surface*> surfaces_;
  std::size_t turn_ = 0;
};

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

void frame(benchmark::State& bench, Size size, int level, bool cached) {
  NullBuffer null_buffer;
  std::ostream null_out(&null_buffer);
  Screens screens(size, cached);
  // Everything but presenting: a steady 60 frames per second, no input.
  murk::test::ScriptedPlatform platform;
  Game game;
  murk::set_display(game.display, screens.next(), size.width, size.height);
  // No audio output here: the music line shows a track as if it played.
  murk::start_game(game, platform, {.out = &null_out, .font = hud_font()});
  game.music.status = murk::MusicStatus{};
  game.music.status.music_file = "creepy_music.mp3";
  const murk::GameState scene = busy_scene(level);
  for (auto _ : bench) {
    // The same scene every time: shots and monsters would otherwise wander.
    game.state = scene;
    game.running = true;
    game.display.screen = screens.next();
    murk::run_frame(game, platform);
    benchmark::DoNotOptimize(game.display.screen->pixels);
    benchmark::ClobberMemory();
  }
  bench.counters["surfaces"] = static_cast<double>(screens.count());
  game.hud = murk::Hud{};
}

// The walls alone, the view's one pass over the whole screen.
void walls(benchmark::State& bench, Size size, int level, bool cached) {
  Screens screens(size, cached);
  murk::DisplayState display;
  murk::set_display(display, screens.next(), size.width, size.height);
  const murk::GameState scene = busy_scene(level);
  for (auto _ : bench) {
    display.screen = screens.next();
    murk::draw_walls(scene, display, murk::level_tint(scene));
    benchmark::DoNotOptimize(display.screen->pixels);
    benchmark::ClobberMemory();
  }
  bench.counters["surfaces"] = static_cast<double>(screens.count());
}

void write_once(benchmark::State& bench, Size size, bool cached) {
  Screens screens(size, cached);
  Uint32 value = 0;
  for (auto _ : bench) {
    SDL_Surface* screen = screens.next();
    SDL_FillRect(screen, nullptr, value);
    value ^= 0x010101;  // never the same picture twice
    benchmark::DoNotOptimize(screen->pixels);
    benchmark::ClobberMemory();
  }
  bench.counters["surfaces"] = static_cast<double>(screens.count());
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

// Keeps every run's processor time per iteration for the closing table, the
// median's when the runs are repeated: on a machine shared with other work it
// is steadier than the time on the wall.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  std::set<std::string> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!measured(run)) {
        continue;
      }
      const double time = run.GetAdjustedCPUTime() *
                          benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit);
      // With repetitions the median stands for the run; else its one time.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        ns[run.run_name.str()] = time;
        medians.insert(run.run_name.str());
      } else if (run.run_type == Run::RT_Iteration && !medians.contains(run.benchmark_name())) {
        ns[run.benchmark_name()] = time;
      }
    }
  }
};

// The time of a run, when it ran.
const double* find_ns(const std::map<std::string, double>& ns, const std::string& name) {
  const auto it = ns.find(name);
  return it == ns.end() ? nullptr : &it->second;
}

void print_table(const std::map<std::string, double>& ns) {
  std::printf("\n%-26s %10s %12s %14s %12s %12s\n", "frame", "ms", "x write-once", "wash / frame",
              "uncached ms", "x write-once");
  for (const Size& size : SIZES) {
    const double* floor = find_ns(ns, "write_once/" + size.name());
    const double* wash = find_ns(ns, "straightforward_wash/" + size.name());
    const double* uncached_floor = find_ns(ns, "write_once_uncached/" + size.name());
    for (const std::string kind : {"frame", "walls"}) {
      for (int level : {1, 2}) {
        const std::string tail = "/level" + std::to_string(level) + "/" + size.name();
        const double* cached = find_ns(ns, kind + tail);
        if (cached == nullptr || floor == nullptr) {
          continue;
        }
        std::printf("%-26s %10.3f %12.2f", (kind + tail).c_str(), *cached / 1e6, *cached / *floor);
        if (kind == "frame" && wash != nullptr) {
          std::printf(" %14.2f", *wash / *cached);
        } else {
          std::printf(" %14s", "");
        }
        const double* uncached = find_ns(ns, kind + "_uncached" + tail);
        if (uncached != nullptr && uncached_floor != nullptr) {
          std::printf(" %12.3f %12.2f", *uncached / 1e6, *uncached / *uncached_floor);
        }
        std::printf("\n");
      }
    }
  }
  for (const Size& size : SIZES) {
    const double* floor = find_ns(ns, "write_once/" + size.name());
    const double* wash = find_ns(ns, "straightforward_wash/" + size.name());
    if (floor != nullptr && wash != nullptr) {
      std::printf("%-26s %10.3f ms  straightforward wash %.3f ms",
                  ("write_once/" + size.name()).c_str(), *floor / 1e6, *wash / 1e6);
      const double* uncached = find_ns(ns, "write_once_uncached/" + size.name());
      if (uncached != nullptr) {
        std::printf("  uncached %.3f ms", *uncached / 1e6);
      }
      std::printf("\n");
    }
  }
  const double* rays = find_ns(ns, "ray_casting");
  const double* march = find_ns(ns, "plain_march");
  if (rays != nullptr && march != nullptr) {
    std::printf("%-26s %10.3f us  plain march %.3f us: %.1f times faster\n", "ray_casting",
                *rays / 1e3, *march / 1e3, *march / *rays);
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
    const bool uncached_too =
        std::find_if(UNCACHED_SIZES.begin(), UNCACHED_SIZES.end(), [&](const Size& s) {
          return s.width == size.width && s.height == size.height;
        }) != UNCACHED_SIZES.end();
    for (const bool cached : {true, false}) {
      if (!cached && !uncached_too) {
        continue;
      }
      const std::string suffix = cached ? "" : "_uncached";
      for (int level : {1, 2}) {
        const std::string tail = "/level" + std::to_string(level) + "/" + size.name();
        benchmark::RegisterBenchmark(
            ("frame" + suffix + tail).c_str(),
            [size, level, cached](benchmark::State& bench) { frame(bench, size, level, cached); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(
            ("walls" + suffix + tail).c_str(),
            [size, level, cached](benchmark::State& bench) { walls(bench, size, level, cached); })
            ->Unit(benchmark::kMicrosecond);
      }
      benchmark::RegisterBenchmark(
          ("write_once" + suffix + "/" + size.name()).c_str(),
          [size, cached](benchmark::State& bench) { write_once(bench, size, cached); })
          ->Unit(benchmark::kMicrosecond);
    }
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
