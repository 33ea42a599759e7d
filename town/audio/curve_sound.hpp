#pragma once
// A sound that comes from a line: a copy of the object slides along the polyline to the point
// nearest to the listener, and the copy's audio source does the fading with distance.
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <vector>

namespace town {

class curve_sound : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<curve_sound>& t);

  std::vector<engine::Vec3> points;
  engine::ObjectRef audio_listener;

  engine::Vec4 find_closest_point(engine::Vec3 listener_pos) const;
  engine::SceneObject* emitter() const { return fake_audio_emitter.get(); }

  void on_start() override;
  void on_update() override;

 private:
  engine::ObjectRef fake_audio_emitter;
};

}  // namespace town
