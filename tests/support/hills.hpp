#pragma once
// A rolling height map, smooth enough to simplify and hilly enough that simplified tiles differ at their borders.
#include "engine/assets/terrain.hpp"

#include <cmath>

namespace testing_support {

inline engine::HeightMap hills(int resolution) {
  engine::HeightMap map;
  map.resolution = resolution;
  for (int z = 0; z < resolution; ++z) {
    for (int x = 0; x < resolution; ++x) {
      map.samples.push_back(0.5f + 0.5f * std::sin(x * 0.1f) * std::cos(z * 0.13f));
    }
  }
  return map;
}

}  // namespace testing_support
