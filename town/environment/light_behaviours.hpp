/*
 * Holds the state of two light behaviours. The flicker keeps a starting intensity and position
 * beside the random targets it is moving to. The fader keeps the original shadow settings, so each
 * test scales from them and not from its own last result.
 */
#pragma once
// Local lights: a flickering fire, and shadows that fade out with the camera's distance.
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <cmath>

namespace town {

class fire_light_flicker : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<fire_light_flicker>& t);

  float IntensityVariationSpeed = 50.0f;
  // Minimum and maximum are percentages of the starting intensity: 50 stands for half of base_lum.
  float IntensityVariationMin = 0.0f;
  float IntensityVariationMax = 100.0f;
  // Radius of the sphere around the starting position from which position targets are drawn.
  float distanceVariationMax = 0.3f;

  void on_start() override;
  void on_update() override;

  // The tolerance is absolute. With the default range and a base_lum below 0.1, target and
  // intensity always count as equal, so each update draws new targets.
  static bool almost_equal(float a, float b) { return std::abs(a - b) < 0.1f; }

 private:
  engine::ComponentRef<engine::Light> fire_light;
  float base_lum = 1.0f;
  float target_random_luminance = 1.0f;
  engine::Vec3 target_random_position{0.0f};
  engine::Vec3 original_position{0.0f};
};

class point_light_shadow_fader : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<point_light_shadow_fader>& t);

  float fade_start = 3.0f;
  float fade_len = 3.0f;
  float test_loop_period = 2.0f;
  // Full width of the random spread, half of it on either side of test_loop_period.
  float rand_delta_loop_period = 1.0f;

  void on_start() override;
  void on_enabled() override;
  void on_disabled() override;

  // One distance test; the periodic task runs it.
  void test();
  float period() const { return period_; }

 private:
  engine::Task fade_loop();
  void launch();

  // Squares of the two public lengths, computed in on_start(). Changing fade_start or fade_len
  // afterwards has no effect on test().
  float fade_start_sqr = 9.0f;
  float fade_len_sqr = 9.0f;
  engine::ObjectRef camera_transform;
  engine::ComponentRef<engine::Light> l;
  engine::Vec3 pos_objet{0.0f};
  engine::ShadowMode shadows_type = engine::ShadowMode::none;
  float shadows_str = 1.0f;
  engine::Vec3 distance_camera{0.0f};
  float distance_vectorielle = 0.0f;
  // True once on_start() has found a light that is not directional and saved its shadow settings.
  bool launched = false;
  float delta = 0.0f;
  float val = 1.0f;
  float period_ = 0.0f;
};

}  // namespace town
