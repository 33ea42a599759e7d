/*
 * Turns JSON numbers into finite floats, writing the output only once every check has passed.
 */
#include "engine/core/json.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

FieldError read_finite_float(float& v, const Json& j) {
  if (!j.is_number()) return "expected a number";
  const float f = j.get<float>();
  if (!std::isfinite(f)) return "number too large";
  v = f;
  return {};
}

FieldError read_floats(float* out, int n, const Json& j) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) return "expected a list of " + std::to_string(n) + " numbers";
  // Room for four values, so n must not exceed 4. A bad later element leaves out as it was.
  float read[4];
  for (int i = 0; i < n; ++i) {
    if (read_finite_float(read[i], j[i])) return "expected a list of " + std::to_string(n) + " finite numbers";
  }
  std::copy(read, read + n, out);
  return {};
}

}  // namespace engine
