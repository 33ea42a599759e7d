#pragma once
// Turns the time of day into the look of the sky: sun and moon lights, ambient light, fog colour,
// the rotation of the sky rig and one of four tinted skyboxes.
#include "engine/assets/curve.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "town/common/global_settings_script.hpp"

#include <memory>
#include <string>

namespace town {

class jour_nuit : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<jour_nuit>& t);

  float heure = 0.0f;
  float angle_azimuth = 0.0f;
  engine::ComponentRef<engine::Light> light_soleil;
  engine::Vec4 soleil_base_color{1.0f};
  engine::Vec4 FogColor{1.0f};
  float lever_soleil = 6.0f;
  float coucher_soleil = 18.0f;
  float slope_luminosite_soleil = 0.1f;
  float intensite_soleil_zenith = 1.0f;
  engine::ComponentRef<engine::Light> light_lune;
  float lever_lune = 18.0f;
  float coucher_lune = 4.0f;
  float slope_luminosite_lune = 0.2f;
  float intensite_lune_zenith = 1.0f;
  float facteur_spread_amb_light = 1.0f;
  engine::Curve courbe_spread_fog;
  engine::Vec4 ambient_etoiles{0.0f};
  float heure_nuit = 0.0f;
  float heure_matin = 5.83f;
  float heure_jour = 12.0f;
  float heure_soir = 17.0f;
  // Material assets by name, as renderers name theirs.
  std::string skybox_0_6;
  std::string skybox_6_12;
  std::string skybox_12_17;
  std::string skybox_17_24;
  engine::Curve fondu_nuit_matin;
  engine::Curve fondu_matin_jour;
  engine::Curve fondu_jour_soir;
  engine::Curve fondu_soir_nuit;

  void on_start() override;
  void on_quit() override;

  static float calc_index_zero_a_pi(float heure_du_jour, float lever, float coucher);
  static float calc_index_zero_a_pi_inv(float heure_du_jour, float lever, float coucher);
  static float calcule_intensite_couleur_soleil(float index_curve, float slope);

  // One step of the main task: recomputes the sky when the hour changed since the last step.
  void update();

 private:
  engine::Task main_loop();
  void update_sun(float h);
  void update_moon(float h);
  void update_ambient_and_fog(float h);
  void update_skybox(float h);

  engine::ComponentRef<global_settings_script> global_data;
  float previous_heure = 0.0f;
  // No step has done its work yet: "the same hour as last time" cannot hold, even at 0 h.
  bool never_updated = true;
  float index_courbe = 0.0f;
  engine::Vec4 C{1.0f};
  std::shared_ptr<engine::Material> skyboxes[4];  // night, morning, day, evening
};

}  // namespace town
