#pragma once
#include "town/paths/CRSpline.hpp"

namespace testing_support {

// Evenly spaced handles on a line: the curve is the straight line from the second to the
// second-to-last handle, so distances map to parameters exactly.
inline town::CRSpline line(engine::Vec3 from, engine::Vec3 step, int handles) {
  town::CRSpline s;
  for (int i = 0; i < handles; ++i) s.AddHandle(from + step * static_cast<float>(i), i);
  return s;
}

}  // namespace testing_support
