#pragma once
// A tag on the map: a marker of a place that is shown only when it lies on the visible square of the
// map, turns to face the camera and grows while the camera looks at it.
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class map_tag_orienter_toward_cam_and_zoomer : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<map_tag_orienter_toward_cam_and_zoomer>& t);

  float zoom_angle = 12.0f;
  float zoom_speed = 25.0f;
  float map_size = 6.0f;
  engine::Vec3 nada{0.0f};

  void on_enabled() override;

  float period() const { return period_; }

 private:
  engine::Task oriente();
  void orient_and_zoom();

  float update_period_in_sec = 0.05f;
  engine::Vec3 parent_localpos{0.0f};
  float period_ = 0.05f;
};

}  // namespace town
