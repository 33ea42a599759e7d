#include "engine/core/random.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Random::seed(std::uint32_t s) { generator_.seed(s); }

void Random::script(std::vector<float> values) {
  scripted_ = std::move(values);
  next_scripted_ = 0;
}

float Random::value() {
  if (!scripted_.empty()) {
    const float v = scripted_[next_scripted_];
    next_scripted_ = (next_scripted_ + 1) % scripted_.size();
    return v;
  }
  // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes both ends reachable.
  return static_cast<float>(generator_() >> 8) / 16777215.0f;
}

float Random::range(float a, float b) { return a + (b - a) * value(); }

int Random::range(int a, int b) {
  if (b <= a) return a;
  const int span = b - a;
  const int offset = static_cast<int>(std::floor(value() * static_cast<float>(span)));
  return a + (offset >= span ? span - 1 : offset);
}

Vec3 Random::inside_unit_sphere() {
  // Uniform direction from a uniform height and azimuth; the cube root spreads radii evenly by volume.
  const float z = range(-1.0f, 1.0f);
  const float azimuth = range(0.0f, 6.28318548f);
  const float r = std::cbrt(value());
  const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return Vec3(ring * std::cos(azimuth), ring * std::sin(azimuth), z) * r;
}

}  // namespace engine
