/*
 * Drives two independent kinds of local light. The flicker moves intensity and position a fraction
 * of the way towards random targets on each update, and draws new targets once the intensity is
 * close. The shadow fader captures the light's settings and position in on_start, then a periodic
 * task scales the shadow strength by the camera's distance. Disabling stops that task and enabling
 * starts a new one.
 */
#include "town/environment/light_behaviours.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace town {

void fire_light_flicker::describe(engine::TypeBuilder<fire_light_flicker>& t) {
  t.field("IntensityVariationSpeed", &fire_light_flicker::IntensityVariationSpeed)
      .field("IntensityVariationMin", &fire_light_flicker::IntensityVariationMin)
      .field("IntensityVariationMax", &fire_light_flicker::IntensityVariationMax)
      .field("distanceVariationMax", &fire_light_flicker::distanceVariationMax);
}

void fire_light_flicker::on_start() {
  // The light may sit on a descendant. It is the light's object that gets moved, not necessarily
  // this one.
  engine::Light* light = game_object().get_component_in_children<engine::Light>();
  if (!light) return;
  fire_light.handle = light->handle();
  // The targets start equal to the current values, so the first update draws random ones at once.
  base_lum = target_random_luminance = light->intensity;
  original_position = target_random_position = light->game_object().position();
}

void fire_light_flicker::on_update() {
  engine::Light* light = fire_light.get();
  if (!light) return;
  engine::World& w = world();
  // Intensity alone decides when to draw again. The position target is replaced with it, whether
  // or not the position has been reached.
  if (almost_equal(light->intensity, target_random_luminance)) {
    target_random_luminance = base_lum * w.random.range(IntensityVariationMin / 100.0f, IntensityVariationMax / 100.0f);
    target_random_position = original_position + w.random.inside_unit_sphere() * distanceVariationMax;
  }
  // Clamping prevents overshoot: at speed 50, a frame of 0.01 s covers half the gap, while one of
  // 0.05 s would give 2.5 and lands on the target instead.
  const float k = std::clamp(w.time.delta_time * IntensityVariationSpeed, 0.0f, 1.0f);
  light->intensity += (target_random_luminance - light->intensity) * k;
  engine::SceneObject& o = light->game_object();
  const engine::Vec3 p = o.position();
  o.set_position(p + (target_random_position - p) * k);
}

void point_light_shadow_fader::describe(engine::TypeBuilder<point_light_shadow_fader>& t) {
  t.field("fade_start", &point_light_shadow_fader::fade_start)
      .field("fade_len", &point_light_shadow_fader::fade_len)
      .field("test_loop_period", &point_light_shadow_fader::test_loop_period)
      .field("rand_delta_loop_period", &point_light_shadow_fader::rand_delta_loop_period);
}

void point_light_shadow_fader::on_start() {
  engine::Light* light = game_object().get_component<engine::Light>();
  if (!light) return;
  l.handle = light->handle();
  // Taken once, so later distances are measured from here even if the object moves.
  pos_objet = game_object().position();
  if (engine::Camera* cam = engine::Camera::main_camera(world())) camera_transform = cam->game_object().ref();
  fade_start_sqr = fade_start * fade_start;
  fade_len_sqr = fade_len * fade_len;
  // Directional lights leave launched false, so neither on_enabled() nor test() acts on them.
  if (light->type == engine::LightType::directional) return;
  shadows_type = light->shadows;
  shadows_str = light->shadow_strength;
  // Must precede launch(), as test() does nothing while the flag is false.
  launched = true;
  launch();
}

void point_light_shadow_fader::on_enabled() {
  // Until on_start() has captured the light's settings there is nothing to scale, so an earlier
  // enable starts no task.
  if (launched) launch();
}

// Disabling the component alone keeps its object active, so the task is stopped here as well.
void point_light_shadow_fader::on_disabled() { stop_all_tasks(); }

void point_light_shadow_fader::launch() {
  // The spread is centred on the base period: 2 with a spread of 1 gives 1.5 to 2.5 for a random
  // value between 0 and 1. Lights enabled together thus drift apart in their tests.
  period_ = test_loop_period + world().random.value() * rand_delta_loop_period - 0.5f * rand_delta_loop_period;
  start_task(fade_loop());
}

engine::Task point_light_shadow_fader::fade_loop() {
  for (;;) {
    // Testing before waiting gives the right shadows as soon as the task starts, not one period
    // later.
    test();
    co_await engine::wait_seconds(period_);
  }
}

void point_light_shadow_fader::test() {
  engine::Light* light = l.get();
  const engine::SceneObject* cam = camera_transform.get();
  if (!launched || !light || !cam) return;
  const engine::Vec3 d = cam->position() - pos_objet;
  const float s = d.x * d.x + d.y * d.y + d.z * d.z;
  distance_camera = d;
  distance_vectorielle = s;
  if (s > fade_start_sqr) {
    // The fade is linear in squared distance. With both lengths at 3, a camera 4 units away gives
    // s = 16, delta = 7 and val = 1 - 7/9, about 0.22. The shadow is gone at s = 18, about 4.24
    // units.
    delta = s - fade_start_sqr;
    // A zero fade length makes the fade a step rather than a division by zero.
    val = fade_len_sqr > 0.0f ? 1.0f - std::min(delta, fade_len_sqr) / fade_len_sqr : 0.0f;
  } else {
    val = 1.0f;
  }
  // A barely visible shadow is switched off altogether. The mode saved at the start is restored
  // once the camera comes back.
  if (val < 0.005f) {
    light->shadows = engine::ShadowMode::none;
  } else {
    light->shadows = shadows_type;
    light->shadow_strength = shadows_str * val;
  }
}

}  // namespace town
