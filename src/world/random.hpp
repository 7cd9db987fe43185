// The random source is handed in by the shell so that a test can fix the seed.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace murk {

using Rng = std::mt19937_64;

// A uniform choice from a non-empty list.
template <typename T>
const T& pick_uniform(const std::vector<T>& items, Rng& rng) {
  std::uniform_int_distribution<std::size_t> index(0, items.size() - 1);
  return items[index(rng)];
}

}  // namespace murk
