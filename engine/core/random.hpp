#pragma once
// The engine's one source of random numbers. Seeded in the player; tests may script its values.
#include "engine/core/math.hpp"

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : generator_(seed) {}
  void seed(std::uint32_t s);
  // Every later draw of `value` returns these in turn, cycling; an empty list returns to the generator.
  void script(std::vector<float> values);
  float value();                  // uniform in [0, 1]
  float range(float a, float b);  // [a, b]
  int range(int a, int b);        // [a, b); a when b <= a
  Vec3 inside_unit_sphere();

 private:
  std::mt19937 generator_;
  std::vector<float> scripted_;
  std::size_t next_scripted_ = 0;
};

}  // namespace engine
