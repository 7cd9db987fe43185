// A long headless replay of real frames from a fixed seed: random held keys,
// Space and F presses and frame times from 0 to 2 seconds, with the level
// advances they lead to. After every frame the rules' promises are checked.
//
//   MURK_REPLAY_SEED=<n>    replays one seed (a failure prints the seed)
//   MURK_REPLAY_FRAMES=<n>  changes the frame count
//
// The player's death would end the game, so the replay revives the player
// between frames (health back to 100, the loop flag set again) and counts the
// deaths; "health never rises" is checked within each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "app/game.hpp"
#include "platform/font.hpp"
#include "platform/linux/font_match.hpp"
#include "support/fixture_folder.hpp"
#include "support/scripted_platform.hpp"
#include "support/surface.hpp"

namespace murk {
namespace {

// Two small in-memory screens keep the drawing cheap: the fills, the text and
// the red wash scale with the pixels. The ray cast does not, so only every
// DRAW_EVERY-th frame is drawn (and every frame of the shorter sanitized run).
constexpr int WINDOW_W = 120;
constexpr int WINDOW_H = 90;
constexpr int FULL_W = 192;
constexpr int FULL_H = 108;
constexpr std::uint64_t DRAW_EVERY = MURK_REPLAY_FRAMES >= 100000 ? 8 : 1;

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// The platform under the frame, driven by the replay's own random stream,
// with a small surface for each display mode.
struct ReplayPlatform : test::ScriptedPlatform {
  std::mt19937_64 input;
  SurfacePtr window = test::make_surface(WINDOW_W, WINDOW_H);
  SurfacePtr full = test::make_surface(FULL_W, FULL_H);
  std::uint64_t frame = 0;

  bool draws_this_frame() const { return frame % DRAW_EVERY == 0; }
  void toggle_fullscreen(DisplayState& display, std::ostream& out) {
    ScriptedPlatform::toggle_fullscreen(display, out);
    if (display.is_fullscreen) {
      set_display(display, full.get(), FULL_W, FULL_H);
    } else {
      set_display(display, window.get(), WINDOW_W, WINDOW_H);
    }
  }
};

static_assert(FramePlatform<ReplayPlatform>);

// Frame times: mostly a 60 Hz rhythm, sometimes anything from 0 to 2 s.
int next_frame_ms(std::mt19937_64& rng) {
  const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  if (roll < 0.90) {
    return std::uniform_int_distribution<int>(16, 17)(rng);
  }
  if (roll < 0.97) {
    return std::uniform_int_distribution<int>(0, 100)(rng);
  }
  return std::uniform_int_distribution<int>(0, 2000)(rng);
}

// Held keys change now and then; while an exit stands, some stretches steer
// toward it so that levels are won as well as lost.
void choose_keys(ReplayPlatform& platform, const GameState& state, bool steering) {
  std::mt19937_64& rng = platform.input;
  if (steering && state.exit_pos) {
    const double bearing =
        std::atan2(state.exit_pos->y - state.player.y, state.exit_pos->x - state.player.x);
    const double delta = std::remainder(bearing - state.player.angle, 2 * 3.14159265358979323846);
    platform.keys = {std::abs(delta) < 0.3, false, delta<-0.05, delta> 0.05};
    return;
  }
  if (std::uniform_int_distribution<int>(0, 19)(rng) == 0) {
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0:
        platform.keys.w = !platform.keys.w;
        break;
      case 1:
        platform.keys.s = !platform.keys.s;
        break;
      case 2:
        platform.keys.a = !platform.keys.a;
        break;
      default:
        platform.keys.d = !platform.keys.d;
        break;
    }
  }
}

void choose_events(ReplayPlatform& platform) {
  std::mt19937_64& rng = platform.input;
  const int roll = std::uniform_int_distribution<int>(0, 999)(rng);
  if (roll < 100) {
    platform.events.push_back(Command::Fire);
  } else if (roll < 103) {
    // A burst of presses in one frame.
    const int presses = std::uniform_int_distribution<int>(2, 40)(rng);
    platform.events.insert(platform.events.end(), static_cast<std::size_t>(presses), Command::Fire);
  } else if (roll < 105) {
    platform.events.push_back(Command::ToggleFullscreen);
  } else if (roll < 106) {
    platform.events.push_back(Command::ToggleFullscreen);
    platform.events.push_back(Command::Fire);
    platform.events.push_back(Command::ToggleFullscreen);
  }
}

bool all_finite(const GameState& s) {
  const auto finite = [](double v) { return std::isfinite(v); };
  if (!finite(s.player.x) || !finite(s.player.y) || !finite(s.player.angle) ||
      !finite(s.player.health) || !finite(s.spawn_interval) || !finite(s.last_spawn_time)) {
    return false;
  }
  for (const Bullet& b : s.player.bullets) {
    if (!finite(b.x) || !finite(b.y) || !finite(b.angle)) {
      return false;
    }
  }
  for (const Enemy& e : s.enemies) {
    if (!finite(e.x) || !finite(e.y)) {
      return false;
    }
  }
  return !s.exit_pos || (finite(s.exit_pos->x) && finite(s.exit_pos->y));
}

// The tiles a frame drew from the game's generator: the spawn timer's new
// monster comes before a new exit. Found by replaying the draws on a copy of
// the generator as it stood before the frame; nothing when no such sequence
// leaves it where the frame did, that is when something else drew from it.
struct Draws {
  std::optional<Tile> spawn;
  std::optional<Tile> exit;
};

std::optional<Draws> replay_draws(const Rng& before, const Rng& after, bool exit_placed) {
  for (const bool spawned : {false, true}) {
    Rng rng = before;
    Draws draws;
    if (spawned) {
      draws.spawn = pick_uniform(free_tiles(), rng);
    }
    if (exit_placed) {
      draws.exit = pick_uniform(free_tiles(), rng);
    }
    if (rng == after) {
      return draws;
    }
  }
  return std::nullopt;
}

struct Totals {
  std::uint64_t kills = 0;
  std::uint64_t removed = 0;
  std::uint64_t deaths = 0;
  std::uint64_t shots = 0;
  std::size_t most_shots_in_flight = 0;
  double widest_heading = 0.0;
};

// Empty when the frame kept every promise, else what it broke.
std::string broken_promise(const GameState& before, const Rng& rng_before, const Game& game,
                           const ReplayPlatform& platform, Totals& totals) {
  const GameState& after = game.state;
  const DisplayState& display = game.display;
  std::ostringstream why;
  if (!all_finite(after)) {
    why << "a value is not finite";
  } else if (after.enemies.size() > static_cast<std::size_t>(MONSTER_CAP)) {
    why << after.enemies.size() << " monsters";
  } else if (after.player.health > before.player.health) {
    why << "health rose from " << before.player.health << " to " << after.player.health;
  } else if (after.level < before.level || after.level > before.level + 1) {
    why << "level went from " << before.level << " to " << after.level;
  } else if (after.enemy_base_health != 50 + 10 * (after.level - 1) ||
             after.enemy_base_speed != 50 + 10 * (after.level - 1) ||
             after.spawn_interval != std::max(1.0, 5.0 - 0.5 * (after.level - 1))) {
    why << "difficulty " << after.enemy_base_health << ", " << after.enemy_base_speed << ", "
        << after.spawn_interval << " on level " << after.level;
  } else if (is_wall(after.player.x, after.player.y) ||
             !is_free_for_player(after.player.x, after.player.y)) {
    why << "player at " << after.player.x << ", " << after.player.y << " outside free space";
  } else if (display.screen !=
                 (display.is_fullscreen ? platform.full.get() : platform.window.get()) ||
             display.WIDTH != display.screen->w || display.HEIGHT != display.screen->h) {
    why << "display state does not match its surface";
  }
  for (const Enemy& e : after.enemies) {
    if (is_wall(e.x, e.y)) {
      why << "monster on a wall at " << e.x << ", " << e.y;
      break;
    }
  }
  // An advance removes the exit, and no frame kills the 15 a new one needs.
  const bool exit_placed = after.exit_pos && !before.exit_pos;
  const std::optional<Draws> draws = replay_draws(rng_before, game.rng, exit_placed);
  if (!draws) {
    why << "the generator was drawn from other than by a spawn and an exit";
    return why.str();
  }
  if (draws->exit && !(tile_centre(*draws->exit).x == after.exit_pos->x &&
                       tile_centre(*draws->exit).y == after.exit_pos->y)) {
    why << "the exit is not at the tile drawn for it";
  }
  // Monsters leave only by being shot, which comes before the spawn timer,
  // and a spawn appends one, unmoved, with the level's health.
  std::size_t at_spawn_timer = after.enemies.size();
  if (draws->spawn) {
    const Enemy& spawned = after.enemies.back();
    const Point centre = tile_centre(*draws->spawn);
    if (spawned.x != centre.x || spawned.y != centre.y ||
        spawned.health != 50 + 20 * (after.level - 1)) {
      why << "the new monster is not the one drawn for the spawn";
    }
    at_spawn_timer -= 1;
  }
  const std::size_t removed =
      before.enemies.size() - std::min(before.enemies.size(), at_spawn_timer);
  const int kills = after.level != before.level ? after.killed_monsters
                                                : after.killed_monsters - before.killed_monsters;
  if (at_spawn_timer > before.enemies.size() || kills != static_cast<int>(removed)) {
    why << kills << " kills counted for " << before.enemies.size() << " -> " << at_spawn_timer
        << " -> " << after.enemies.size() << " monsters";
  }
  totals.kills += static_cast<std::uint64_t>(std::max(kills, 0));
  totals.removed += removed;
  totals.most_shots_in_flight = std::max(totals.most_shots_in_flight, after.player.bullets.size());
  totals.widest_heading = std::max(totals.widest_heading, std::abs(after.player.angle));
  return why.str();
}

TEST(Replay, EveryFrameKeepsTheRulesPromises) {
  const std::uint64_t seed = env_number("MURK_REPLAY_SEED", 20261215);
  const std::uint64_t frames = env_number("MURK_REPLAY_FRAMES", MURK_REPLAY_FRAMES);
  std::cout << "replay: seed " << seed << ", " << frames << " frames\n";

  test::FixtureFolder no_music("replay_music");
  std::ostream discard(nullptr);  // a stream without a buffer drops every line
  TTF_Font* font = TTF_OpenFont(find_font_file("Arial").c_str(), HUD_FONT_SIZE);
  ASSERT_NE(font, nullptr) << TTF_GetError();

  ReplayPlatform platform;
  platform.input.seed(seed ^ 0x9e3779b97f4a7c15ULL);
  {
    Game game;
    set_display(game.display, platform.window.get(), WINDOW_W, WINDOW_H);
    start_game(game, platform,
               {.out = &discard, .font = font, .music_folder = no_music.path(), .seed = seed});

    Totals totals;
    bool steering = false;
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
      if (!game.running) {
        ++totals.deaths;
        game.state.player.health = 100.0;
        game.running = true;
      }
      if (frame % 600 == 0) {
        steering = std::uniform_int_distribution<int>(0, 1)(platform.input) == 0;
      }
      platform.ms = next_frame_ms(platform.input);
      platform.now += platform.ms / 1000.0;
      choose_keys(platform, game.state, steering);
      choose_events(platform);
      totals.shots += static_cast<std::uint64_t>(
          std::count(platform.events.begin(), platform.events.end(), Command::Fire));

      const GameState before = game.state;
      const Rng rng_before = game.rng;
      platform.frame = frame;
      run_frame(game, platform);
      const std::string why = broken_promise(before, rng_before, game, platform, totals);
      ASSERT_TRUE(why.empty()) << "frame " << frame << ": " << why
                               << "\nreplay it with MURK_REPLAY_SEED=" << seed;
    }
    EXPECT_EQ(totals.kills, totals.removed) << "replay it with MURK_REPLAY_SEED=" << seed;
    // Not a check of the rules but of the replay: it must reach the paths it
    // claims to cover.
    if (frames >= 100000) {
      EXPECT_GE(game.state.level, 3) << "seed " << seed;
      EXPECT_GT(totals.deaths, 0u) << "seed " << seed;
      EXPECT_GT(platform.toggles, 100) << "seed " << seed;
    }
    std::cout << "replay: level " << game.state.level << ", " << totals.kills << " kills, "
              << totals.deaths << " deaths revived, " << totals.shots << " shots fired, at most "
              << totals.most_shots_in_flight << " in flight, " << platform.toggles
              << " display toggles, widest heading " << totals.widest_heading << " rad\n";
    game.hud = Hud{};
    stop_music(game.music);
  }
  TTF_CloseFont(font);
}

}  // namespace
}  // namespace murk
