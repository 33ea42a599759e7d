/*
 * Derives the sky from the hour held by the global settings. A task started in on_start calls
 * update() after each half-second wait, and update() does its work only when the hour has changed.
 * The steps then run in a fixed order: sun and moon first, then ambient light and fog, which read
 * the colours and intensities just written to the lights, then the skybox, which takes its tint
 * from the new fog colour.
 */
#include "town/environment/jour_nuit.hpp"

#include "engine/render/material_files.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <cmath>

namespace town {
namespace {

constexpr float pi = 3.1415927f;

// Switches the light's whole object, not just the light component, and leaves it alone when it is
// already in the wanted state.
void show(engine::Light& light, bool on) {
  engine::SceneObject& o = light.game_object();
  if (o.active_self() != on) o.set_active(on);
}

}  // namespace

void jour_nuit::describe(engine::TypeBuilder<jour_nuit>& t) {
  t.field("heure", &jour_nuit::heure)
      .field("angle_azimuth", &jour_nuit::angle_azimuth)
      .field("light_soleil", &jour_nuit::light_soleil)
      .field("soleil_base_color", &jour_nuit::soleil_base_color)
      .field("FogColor", &jour_nuit::FogColor)
      .field("lever_soleil", &jour_nuit::lever_soleil)
      .field("coucher_soleil", &jour_nuit::coucher_soleil)
      .field("slope_luminosite_soleil", &jour_nuit::slope_luminosite_soleil)
      .field("intensite_soleil_zenith", &jour_nuit::intensite_soleil_zenith)
      .field("light_lune", &jour_nuit::light_lune)
      .field("lever_lune", &jour_nuit::lever_lune)
      .field("coucher_lune", &jour_nuit::coucher_lune)
      .field("slope_luminosite_lune", &jour_nuit::slope_luminosite_lune)
      .field("intensite_lune_zenith", &jour_nuit::intensite_lune_zenith)
      .field("facteur_spread_amb_light", &jour_nuit::facteur_spread_amb_light)
      .field("courbe_spread_fog", &jour_nuit::courbe_spread_fog)
      .field("ambient_etoiles", &jour_nuit::ambient_etoiles)
      .field("heure_nuit", &jour_nuit::heure_nuit)
      .field("heure_matin", &jour_nuit::heure_matin)
      .field("heure_jour", &jour_nuit::heure_jour)
      .field("heure_soir", &jour_nuit::heure_soir)
      .field("skybox_0_6", &jour_nuit::skybox_0_6)
      .field("skybox_6_12", &jour_nuit::skybox_6_12)
      .field("skybox_12_17", &jour_nuit::skybox_12_17)
      .field("skybox_17_24", &jour_nuit::skybox_17_24)
      .field("fondu_nuit_matin", &jour_nuit::fondu_nuit_matin)
      .field("fondu_matin_jour", &jour_nuit::fondu_matin_jour)
      .field("fondu_jour_soir", &jour_nuit::fondu_jour_soir)
      .field("fondu_soir_nuit", &jour_nuit::fondu_soir_nuit);
}

// Maps the span from lever to coucher linearly onto 0 to pi: with 6 and 18, 9 h gives 3 * pi / 12,
// a quarter of pi. Outside the span the result is 0, whose sine is 0 too. Equal bounds fail the
// range test, so the division never sees a zero length.
float jour_nuit::calc_index_zero_a_pi(float heure_du_jour, float lever, float coucher) {
  if (lever <= heure_du_jour && heure_du_jour < coucher) return (heure_du_jour - lever) * pi / (coucher - lever);
  return 0.0f;
}

// The same mapping for a span that crosses midnight. Hours before noon count as the next day: with
// 18 and 4, 23 h gives 5 * pi / 10, and 1 h becomes 25 and gives 7 * pi / 10.
float jour_nuit::calc_index_zero_a_pi_inv(float heure_du_jour, float lever, float coucher) {
  const float h = heure_du_jour < 12.0f ? heure_du_jour + 24.0f : heure_du_jour;
  if (lever <= h && h < coucher + 24.0f) return (h - lever) * pi / (coucher + 24.0f - lever);
  return 0.0f;
}

float jour_nuit::calcule_intensite_couleur_soleil(float index_curve, float slope) {
  const float s = std::sin(index_curve);
  // The sum halved equals max(s, 0). It keeps a negative base out of pow, which would return NaN
  // for a fractional slope. A slope below 1 makes the light rise fast: s = 0.5 with slope 0.1
  // gives about 0.93.
  return std::pow((s + std::abs(s)) * 0.5f, slope);
}

void jour_nuit::on_start() {
  if (engine::Light* sun = light_soleil.get()) sun->color = soleil_base_color;
  engine::World& w = world();
  engine::SceneObject* control = w.find("App_control_and_GUI");
  global_settings_script* settings = control ? control->get_component<global_settings_script>() : nullptr;
  if (!settings) {
    w.log.linef(
        "jour_nuit on \"{}\": no active \"App_control_and_GUI\" with a global_settings_script; "
        "the sky stays as it is",
        game_object().path());
    return;
  }
  global_data.handle = settings->handle();
  const std::string* names[4] = {&skybox_0_6, &skybox_6_12, &skybox_12_17, &skybox_17_24};
  // An empty name leaves a null entry, and update_skybox() then shows no skybox for that period.
  for (int i = 0; i < 4; ++i) skyboxes[i] = names[i]->empty() ? nullptr : engine::load_material(w, *names[i]);
  previous_heure = 0.0f;
  never_updated = true;
  // Started last, because update() depends on global_data and the skyboxes filled in above.
  start_task(main_loop());
}

void jour_nuit::on_quit() {
  // update_sun() leaves a tinted colour on the light, so the base colour is put back.
  if (engine::Light* sun = light_soleil.get()) sun->color = soleil_base_color;
}

engine::Task jour_nuit::main_loop() {
  for (;;) {
    // The wait comes first, so the sky is not computed until half a second after the start.
    co_await engine::wait_seconds(0.5f);
    update();
  }
}

void jour_nuit::update() {
  const global_settings_script* settings = global_data.get();
  if (!settings) return;
  const float h = settings->time_of_day;
  heure = h;
  // Exact comparison is enough here, since previous_heure is a plain copy of the same value. A
  // stopped clock costs only this test.
  if (h == previous_heure && !never_updated) return;
  previous_heure = h;
  never_updated = false;
  update_sun(h);
  update_moon(h);
  update_ambient_and_fog(h);
  // One full turn in 24 hours: 6 h gives 90 degrees, 18 h gives 270.
  game_object().set_rotation(engine::euler(angle_azimuth, 0.0f, h * 360.0f / 24.0f));
  update_skybox(h);
}

void jour_nuit::update_sun(float h) {
  engine::Light* sun = light_soleil.get();
  if (!sun) return;
  if (lever_soleil <= h && h < coucher_soleil) {
    show(*sun, true);
    const float a = calc_index_zero_a_pi(h, lever_soleil, coucher_soleil);
    index_courbe = a;
    sun->intensity = intensite_soleil_zenith * calcule_intensite_couleur_soleil(a, slope_luminosite_soleil);
    // The float pi lies slightly above the true value, so the sine can come out just below zero at
    // the end of the span. Clamping keeps pow from returning NaN.
    const float b = std::max(std::sin(a), 0.0f);
    // The tint starts from soleil_base_color each time, so it does not build up from step to step.
    // Blue has the largest exponent and fades first: b = 0.1 leaves about 0.83 of the red, 0.63 of
    // the green and 0.50 of the blue, a warm light near the horizon.
    sun->color = engine::Vec4(soleil_base_color.x * std::pow(b, 0.08f), soleil_base_color.y * std::pow(b, 0.2f),
                              soleil_base_color.z * std::pow(b, 0.3f), soleil_base_color.w);
  } else {
    show(*sun, false);
    sun->intensity = 0.0f;
  }
}

void jour_nuit::update_moon(float h) {
  engine::Light* moon = light_lune.get();
  if (!moon) return;
  // Either condition suffices because the span crosses midnight: with 18 and 4, both 23 h and 2 h
  // pass and 12 h does not.
  if (h >= lever_lune || h < coucher_lune) {
    show(*moon, true);
    const float a = calc_index_zero_a_pi_inv(h, lever_lune, coucher_lune);
    index_courbe = a;
    moon->intensity = intensite_lune_zenith * calcule_intensite_couleur_soleil(a, slope_luminosite_lune);
    const float b = std::max(std::sin(a), 0.0f);
    // The tint is applied to white, not to a base colour field. Only the alpha already on the
    // light is kept.
    moon->color = engine::Vec4(std::pow(b, 0.08f), std::pow(b, 0.2f), std::pow(b, 0.3f), moon->color.w);
  } else {
    show(*moon, false);
    moon->intensity = 0.0f;
  }
}

void jour_nuit::update_ambient_and_fog(float h) {
  // A missing light contributes nothing. A hidden one contributes nothing either, because its
  // intensity was set to zero in the step before.
  const auto lit = [](const engine::ComponentRef<engine::Light>& ref) {
    const engine::Light* l = ref.get();
    return l ? l->color * l->intensity : engine::Vec4(0.0f);
  };
  engine::RenderSettings& scene = world().singleton<engine::RenderSettings>();
  scene.ambient_light = ambient_etoiles + (lit(light_soleil) + lit(light_lune)) * facteur_spread_amb_light;
  const float f = courbe_spread_fog.evaluate(h);
  C = scene.ambient_light * f * FogColor;
  scene.fog_color = C;
}

void jour_nuit::update_skybox(float h) {
  // Evening is the default, so it takes the hours that none of the three ranges below covers.
  int period = 3;
  float m = 0.0f;
  if (heure_nuit <= h && h < heure_matin) {
    period = 0;
    // This curve is read at the hour itself, the other three at the hours since their period
    // began: with the default bounds, 14 h reads fondu_jour_soir at 2.
    m = fondu_nuit_matin.evaluate(h);
  } else if (heure_matin <= h && h < heure_jour) {
    period = 1;
    m = fondu_matin_jour.evaluate(h - heure_matin);
  } else if (heure_jour <= h && h < heure_soir) {
    period = 2;
    m = fondu_jour_soir.evaluate(h - heure_jour);
  } else {
    m = fondu_soir_nuit.evaluate(h - heure_soir);
  }
  const std::shared_ptr<engine::Material>& sky = skyboxes[period];
  engine::RenderSettings& scene = world().singleton<engine::RenderSettings>();
  // Assigned before the null check, so a period without a material clears the previous sky instead
  // of leaving it up.
  scene.skybox = sky;
  if (!sky) return;
  // The alpha of the tint carries the value of the period's curve, while its colour is that of the
  // fog.
  sky->set_color("_Tint", engine::Vec4(scene.fog_color.x, scene.fog_color.y, scene.fog_color.z, m));
  sky->set_color("_FogTint", scene.fog_color);
}

}  // namespace town
