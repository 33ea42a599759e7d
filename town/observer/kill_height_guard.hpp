#pragma once
// Keeps the observer in the world: below `kill_height` it is put back at the zone's spawn point, the
// spot zoning placed it on, else where it stood when the zone started.
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class kill_height_guard : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<kill_height_guard>& t);

  float kill_height = -50.0f;  // world height

  void on_start() override;
  void on_late_update() override;

 private:
  engine::Vec3 start_position{0.0f};
  engine::Quat start_rotation = engine::quat_identity();
};

}  // namespace town
