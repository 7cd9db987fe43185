// The world's records and their initial values.
#pragma once

#include <optional>
#include <vector>

namespace murk {

struct Bullet {
  double x;
  double y;
  double angle;
};

struct Player {
  double x = 224.0;
  double y = 224.0;
  double angle = 0.0;
  std::vector<Bullet> bullets;
  double health = 100.0;
};

struct Enemy {
  double x;
  double y;
  int health;
};

struct ExitMarker {
  double x;
  double y;
};

struct GameState {
  Player player;
  std::vector<Enemy> enemies{{672.0, 352.0, 50}};
  std::optional<ExitMarker> exit_pos;
  int level = 1;
  int killed_monsters = 0;
  int enemy_base_health = 50;
  int enemy_base_speed = 50;
  double spawn_interval = 5.0;
  double last_spawn_time = 0.0;  // set by the shell at start-up
};

}  // namespace murk
