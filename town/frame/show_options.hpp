#pragma once
// The options window: fog and its distances, the joystick's side on touch screens, water
// reflections, sun glare, anti-aliasing and shadows. It sets the render settings directly and tells
// the other components by global messages. It is drawn over the HUD panel of its own object and
// takes that panel's place, so the panel's show and hide carry the window with them.
#include "engine/gui/gui.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <string>
#include <vector>

namespace town {

class show_options : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<show_options>& t);

  std::string skin_to_use;  // a GUI skin asset
  float marge_superieure = 0.0f;
  float marges_laterales = 0.0f;
  int mode_reflets = 0;
  int mode_sun_flare = 0;
  int joy_on_left = 0;
  std::vector<engine::ComponentRef<engine::Light>> LightsWithShadows;
  bool ShadowsEnabled = true;

  void on_start() override;
  void on_gui() override;

 private:
  void fog_group(engine::Gui& gui, engine::RenderSettings& settings);
  void joystick_group(engine::Gui& gui);
  void rendering_group(engine::Gui& gui, engine::RenderSettings& settings);
  void apply_shadows();

  std::vector<engine::ShadowMode> InitialLightsShadowMode;
  std::string fog_text;  // kept between passes: the toggle's text is rebuilt in place
  bool warned_no_panel = false;
};

// A slider between "-" and "+" buttons that move the value by a step.
float stepped_slider(engine::Gui& gui, engine::GuiRect r, float v, float lo, float hi, float s);

}  // namespace town
