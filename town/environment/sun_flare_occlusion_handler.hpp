#pragma once
// Keeps the sun's glare placed along the sunlight and tells the glare whether the sun is hidden: a
// tiny camera looks at the sun and renders the occluding layers into a 2 x 2 texture cleared red.
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <memory>

namespace town {

class sun_flare_occlusion_handler : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<sun_flare_occlusion_handler>& t);

  engine::ObjectRef sun;
  float sun_flare_near_distance = 300.0f;
  float sun_flare_far_distance = 400.0f;
  engine::ObjectRef flare_near;
  engine::ObjectRef flare_far;
  std::uint32_t camera_layer_mask = 0;
  bool sun_flare_status = true;

  void on_start() override;
  void on_late_update() override;
  void on_destroyed() override;

  void set_sun_flare_mode(bool s);

  engine::Camera* occlusion_camera() const { return flare_camera.get(); }
  const std::shared_ptr<engine::RenderTexture>& occlusion_texture() const { return RT; }

 private:
  engine::ComponentRef<engine::Camera> flare_camera;
  engine::Vec4 bk_color{1.0f, 0.0f, 0.0f, 1.0f};
  std::shared_ptr<engine::RenderTexture> RT;
};

}  // namespace town
