#pragma once
// The options window: fog and its distances, the joystick's side on touch screens, water
// reflections, sun glare, anti-aliasing and shadows. It sets the render settings directly and tells
// the other components by global messages. It is drawn over the HUD panel of its own object and
// takes that panel's place, so the panel's show and hide carry the window with them. What the visitor
// switches is remembered in their settings (engine/settings) and comes back at the start of each zone,
// over what the zone itself set (docs/SETTINGS.md).
#include "engine/gui/gui.hpp"
#include "engine/hud/hud.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/settings/settings.hpp"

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
  // The remembered choices of the window's own switches (reflections, glare, shadows), before it is first shown.
  void restore_choices(const engine::VisitorSettings& v);

 private:
  void fog_group(engine::Gui& gui, engine::RenderSettings& settings);
  void joystick_group(engine::Gui& gui);
  void rendering_group(engine::Gui& gui, engine::RenderSettings& settings);
  void apply_shadows();
  void capture_initial_shadows();
  // What the window switches, as the visitor's settings keep it.
  struct Choices {
    bool fog;
    float fog_start, fog_end;
    bool anti_aliasing, shadows, reflections, sun_glare;
    bool operator==(const Choices&) const = default;
  };
  Choices choices(const engine::RenderSettings& s) const;
  void remember_choices(const Choices& before, const Choices& now);

  std::vector<engine::ShadowMode> InitialLightsShadowMode;
  bool initial_shadows_captured = false;
  std::string fog_text;  // kept between passes: the toggle's text is rebuilt in place
  bool warned_no_panel = false;
};

// A slider between "-" and "+" buttons that move the value by a step.
float stepped_slider(engine::Gui& gui, engine::GuiRect r, float v, float lo, float hi, float s);

// The rectangle of the HUD panel a window is drawn over: the HudImage of the component's object; without
// one, the top left, said once.
engine::ScreenRect gui_panel(engine::Component& window, bool& warned);

// The visitor's remembered choices over what the zone just set: the render settings, the options
// window's switches, the camera's field of view. Once a zone, at its first frame.
void restore_visitor_choices(engine::World& world);

}  // namespace town
