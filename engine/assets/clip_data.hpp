#pragma once
// Clip data: keyed transforms, blend-shape weights, floats and events, as clip files and model files
// hold them. The animation service plays them; model import fills them.
#include "engine/assets/curve.hpp"
#include "engine/core/json_fwd.hpp"
#include "engine/core/math.hpp"
#include "engine/core/value.hpp"

#include <string>
#include <vector>

namespace engine {

struct VecKey {
  float time = 0.0f;
  Vec3 value{0.0f};
};
struct QuatKey {
  float time = 0.0f;
  Quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

// What slerping from one rotation key to the next needs besides the fraction: the next key on the
// near side of the sphere, the angle between the two and its sine. Worked out once per clip, it
// saves an arc cosine and a sine at every sample and gives the same rotation to the last bit.
struct RotationSpan {
  Quat to{1.0f, 0.0f, 0.0f, 0.0f};
  float angle = 0.0f;
  float sin_angle = 0.0f;
  bool linear = true;  // keys so close that they are mixed linearly
};

// The keyed transform of one descendant; "" is the animated object itself.
struct TransformCurve {
  std::string path;
  std::vector<VecKey> position;
  std::vector<QuatKey> rotation;
  std::vector<VecKey> scale;
  // Per rotation key, its span to the next; filled when a player first binds the clip, whose
  // keys do not change once it plays.
  mutable std::vector<RotationSpan> rotation_spans;
  void prepare_spans() const;
};

struct FloatKey {
  float time = 0.0f;
  float value = 0.0f;
};

// The keyed weight (0 to 100, linear between keys) of one blend shape of a descendant's renderer.
struct BlendShapeCurve {
  std::string path;
  int shape = 0;
  std::vector<FloatKey> weights;
};

struct FloatCurve {
  std::string name;
  Curve curve;
};

// Calls `function` on the components of the animated object when playback passes `time`.
struct AnimationEvent {
  float time = 0.0f;
  std::string function;
  Value argument;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<TransformCurve> curves;
  std::vector<BlendShapeCurve> shapes;  // from model files only
  std::vector<FloatCurve> floats;
  std::vector<AnimationEvent> events;  // by time

  // {"length": s, "loop": b, "curves": [{"path": "leaf", "position": [[t, x, y, z]...],
  //  "rotation": [[t, ex, ey, ez]...] (Euler degrees), "scale": [...]}], "floats": [{"name": n, "keys": ...}],
  //  "events": [{"time": t, "function": f, "string"|"int"|"float"|"clip": argument}]}
  static FieldError from_json(AnimationClip& out, const Json& j);
};

}  // namespace engine
