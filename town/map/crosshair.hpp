#pragma once
// Makes the crosshair pop in: each time it is shown it eases from unit scale to its authored size.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class crosshair_handler : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<crosshair_handler>& t);

  float crosshair_appear_speed = 2.0f;

  void on_start() override;
  void on_enabled() override;
  void on_update() override;

  float target_scale() const { return crosshair_target_scale; }

 private:
  float crosshair_target_scale = 1.0f;
  bool start_done = false;
};

}  // namespace town
