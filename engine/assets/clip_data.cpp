/*
 * Reads animation clips from JSON and prepares their rotation keys for interpolation. A clip is
 * read top down, through its curves, float curves and events, and the first error ends the reading
 * and is returned, with what was read so far left in the output. Transform keys and events are
 * sorted by time afterwards, so a file may list them in any order. The values that rotation
 * interpolation needs between two keys are worked out separately, on demand, and kept with the
 * curve.
 */
#include "engine/assets/clip_data.hpp"

#include "engine/core/json.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

FieldError read_vec_keys(std::vector<VecKey>& out, const Json& j) {
  if (!j.is_array()) return "expected an array of [time, x, y, z] keys";
  for (const Json& k : j) {
    float f[4];
    // The size is tested before the read, so a key with extra numbers is refused and not cut
    // short.
    if (!k.is_array() || k.size() != 4 || read_floats(f, 4, k)) return "expected a key [time, x, y, z]";
    out.push_back({f[0], {f[1], f[2], f[3]}});
  }
  return {};
}

FieldError read_quat_keys(std::vector<QuatKey>& out, const Json& j) {
  if (!j.is_array()) return "expected an array of [time, x, y, z] rotation keys (Euler degrees)";
  for (const Json& k : j) {
    float f[4];
    if (!k.is_array() || k.size() != 4 || read_floats(f, 4, k)) return "expected a rotation key [time, x, y, z]";
    // The file holds Euler angles; they become quaternions here, once, so playing works on
    // quaternions only.
    out.push_back({f[0], euler(f[1], f[2], f[3])});
  }
  return {};
}

template <class K>
bool by_time(const K& a, const K& b) {
  return a.time < b.time;
}

FieldError read_curve(TransformCurve& c, const Json& j) {
  if (!j.is_object()) return "expected a curve object";
  c.path = j.value("path", std::string{});
  if (j.contains("position")) {
    if (FieldError e = read_vec_keys(c.position, j["position"])) return e;
  }
  if (j.contains("rotation")) {
    if (FieldError e = read_quat_keys(c.rotation, j["rotation"])) return e;
  }
  if (j.contains("scale")) {
    if (FieldError e = read_vec_keys(c.scale, j["scale"])) return e;
  }
  // Stable, so keys with equal times keep their order in the file.
  std::stable_sort(c.position.begin(), c.position.end(), by_time<VecKey>);
  std::stable_sort(c.rotation.begin(), c.rotation.end(), by_time<QuatKey>);
  std::stable_sort(c.scale.begin(), c.scale.end(), by_time<VecKey>);
  return {};
}

FieldError read_event(AnimationEvent& e, const Json& j) {
  if (!j.is_object() || !j.contains("function") || !j["function"].is_string()) return "an event needs a \"function\"";
  e.function = j["function"].get<std::string>();
  if (j.contains("time") && read_finite_float(e.time, j["time"])) return "an event's \"time\" is a number";
  // An event has one argument, and each kind found replaces the one before: with "int": 3 and
  // "float": 0.5 the argument is 0.5. Values of the wrong type are ignored, apart from a float
  // that is not finite, which is an error.
  if (j.contains("string") && j["string"].is_string()) e.argument = j["string"].get<std::string>();
  if (j.contains("int") && j["int"].is_number_integer()) e.argument = j["int"].get<int>();
  if (j.contains("float") && j["float"].is_number()) {
    float f = 0.0f;
    if (read_finite_float(f, j["float"])) return "an event's \"float\" is a finite number";
    e.argument = f;
  }
  if (j.contains("clip") && j["clip"].is_string()) e.argument = AudioClipRef{j["clip"].get<std::string>()};
  return {};
}

}  // namespace

void TransformCurve::prepare_spans() const {
  // The spans count as current when there is one per key. Changing keys without changing their
  // number therefore requires clearing `rotation_spans` as well.
  if (rotation_spans.size() == rotation.size()) return;
  rotation_spans.assign(rotation.size(), RotationSpan{});
  // Span i leads from key i to key i + 1; the last key has no successor and keeps a default span.
  for (std::size_t i = 0; i + 1 < rotation.size(); ++i) {
    const Quat& x = rotation[i].value;
    RotationSpan& s = rotation_spans[i];
    s.to = rotation[i + 1].value;
    float cos_theta = glm::dot(x, s.to);
    // q and -q are the same rotation, so a negative dot product means the other sign is nearer. A
    // dot of -0.5 becomes 0.5, and the angle about 1.05 radians instead of 2.09.
    if (cos_theta < 0.0f) {
      s.to = -s.to;
      cos_theta = -cos_theta;
    }
    // For nearly equal keys the sine by which a slerp divides approaches 0. The test also catches
    // a dot product rounded to just above 1, for which acos gives NaN.
    s.linear = cos_theta > 1.0f - glm::epsilon<float>();
    if (s.linear) continue;
    s.angle = std::acos(cos_theta);
    s.sin_angle = std::sin(s.angle);
  }
}

FieldError AnimationClip::from_json(AnimationClip& out, const Json& j) {
  if (!j.is_object()) return "a clip is a JSON object";
  out.name = j.value("name", out.name);
  if (!j.contains("length") || read_finite_float(out.length, j["length"])) return "a clip needs a numeric \"length\"";
  if (j.contains("loop") && j["loop"].is_boolean()) out.loop = j["loop"].get<bool>();
  // A missing list reads as an empty one; only "length" is required.
  for (const Json& c : j.value("curves", Json::array())) {
    TransformCurve curve;
    if (FieldError e = read_curve(curve, c)) return e;
    out.curves.push_back(std::move(curve));
  }
  for (const Json& f : j.value("floats", Json::array())) {
    FloatCurve curve;
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string()) return "a float curve needs a \"name\"";
    curve.name = f["name"].get<std::string>();
    // The curve is read from the same object that holds the name.
    if (FieldError e = Curve::from_json(curve.curve, f)) return e;
    out.floats.push_back(std::move(curve));
  }
  for (const Json& e : j.value("events", Json::array())) {
    AnimationEvent ev;
    if (FieldError err = read_event(ev, e)) return err;
    out.events.push_back(std::move(ev));
  }
  std::stable_sort(out.events.begin(), out.events.end(), by_time<AnimationEvent>);
  return {};
}

}  // namespace engine
