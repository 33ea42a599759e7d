#pragma once
// Keyed curves: a function of one float that a scene author keys with values and tangents.
#include "engine/core/json_fwd.hpp"

#include <vector>

namespace engine {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float in_tangent = 0.0f;
  float out_tangent = 0.0f;
};

// Cubic Hermite between keys, held at the first and last values outside them. A key whose
// tangent is infinite steps: the segment keeps the left key's value. NaN gives the first key's value.
class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys);

  float evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return keys_; }
  bool operator==(const Curve& o) const;

  // {"keys": [{"time": t, "value": v, "in": a, "out": b}, ...]}; a key may also be [t, v, in, out].
  static FieldError from_json(Curve& out, const Json& j);
  Json to_json() const;

 private:
  void sort();
  std::vector<CurveKey> keys_;
};

}  // namespace engine
