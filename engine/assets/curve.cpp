/*
 * Parses, sorts, evaluates and writes curves of keyed floats. Keys from JSON are checked one by
 * one, then pass through the constructor, which sorts them by time. Evaluation finds its segment
 * by binary search and so relies on that order.
 */
#include "engine/assets/curve.hpp"

#include "engine/core/json.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Only a tangent may be infinite (a step); a time or value too large for a float would make every
// evaluation near it infinite or NaN.
FieldError finite_key(const CurveKey& k) {
  if (!std::isfinite(k.time) || !std::isfinite(k.value)) return "a key's time and value are finite numbers";
  return {};
}

FieldError read_key(CurveKey& k, const Json& j) {
  if (j.is_array()) {
    if (j.size() < 2 || j.size() > 4) return "a key as a list is [time, value, in, out]";
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Tangents left out stay 0, so [1, 5] is a flat key of value 5 at time 1.
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return "a key as a list holds numbers";
      v[i] = j[i].get<float>();
    }
    k = {v[0], v[1], v[2], v[3]};
    return finite_key(k);
  }
  if (!j.is_object() || !j.contains("time") || !j.contains("value")) return "a key needs \"time\" and \"value\"";
  // Types are checked before the reads below, since get and value throw on a field of the wrong
  // type.
  for (const char* name : {"time", "value", "in", "out"}) {
    if (j.contains(name) && !j[name].is_number()) return std::string("key field \"") + name + "\" is not a number";
  }
  k.time = j["time"].get<float>();
  k.value = j["value"].get<float>();
  k.in_tangent = j.value("in", 0.0f);
  k.out_tangent = j.value("out", 0.0f);
  return finite_key(k);
}

}  // namespace

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) { sort(); }

void Curve::sort() {
  // Stable, so keys sharing a time keep their given order, which decides the value on each side of
  // the jump.
  std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

bool Curve::operator==(const Curve& o) const {
  return std::equal(
      keys_.begin(), keys_.end(), o.keys_.begin(), o.keys_.end(), [](const CurveKey& a, const CurveKey& b) {
        return a.time == b.time && a.value == b.value && a.in_tangent == b.in_tangent && a.out_tangent == b.out_tangent;
      });
}

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  // NaN compares false with every key time and would fall past the last one.
  if (std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // The checks above leave t strictly between the first and last times, so next is neither begin
  // nor end. At a time two inner keys share, the later one starts the segment.
  const auto next =
      std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
  const CurveKey& a = *(next - 1);
  const CurveKey& b = *next;
  const float dt = b.time - a.time;
  if (dt <= 0.0f || !std::isfinite(a.out_tangent) || !std::isfinite(b.in_tangent)) return a.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. From key
  // (0, 0) with out 1 to key (2, 10) with in 0, t = 0.5 gives s = 0.25 and 0.140625 * 2 * 1 +
  // 0.15625 * 10 = 1.84375.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.out_tangent + h01 * b.value + h11 * dt * b.in_tangent;
}

FieldError Curve::from_json(Curve& out, const Json& j) {
  const Json* keys = &j;
  if (j.is_object()) {
    if (!j.contains("keys")) return "expected {\"keys\": [...]}";
    keys = &j["keys"];
  }
  if (!keys->is_array()) return "expected a list of keys";
  // Parsed aside, so a bad key leaves out unchanged. The index in the error is the position in the
  // input, before sorting.
  std::vector<CurveKey> parsed(keys->size());
  for (std::size_t i = 0; i < keys->size(); ++i) {
    if (FieldError e = read_key(parsed[i], (*keys)[i])) return "key " + std::to_string(i) + ": " + *e;
  }
  out = Curve(std::move(parsed));
  return {};
}

Json Curve::to_json() const {
  Json keys = Json::array();
  for (const CurveKey& k : keys_) {
    keys.push_back({{"time", k.time}, {"value", k.value}, {"in", k.in_tangent}, {"out", k.out_tangent}});
  }
  return Json{{"keys", keys}};
}

}  // namespace engine
