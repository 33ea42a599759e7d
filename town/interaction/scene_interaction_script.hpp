/*
 * Holds the state that carries a look or click from the update step to the GUI step: the
 * hit_trigger members are the last findings, the draw flags say what to show, and appear_time with
 * the two window positions drives the slide. The accessors expose this state without changing it.
 */
#pragma once
// The look-at interaction: a ray from the centre of the main camera finds points of interest,
// shows their icons and title, and a click slides in an information window with their picture.
#include "engine/core/math.hpp"
#include "engine/net/downloads.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
// A forward declaration is enough, as Gui is only taken by reference here.
class Gui;
}

namespace town {

class scene_interaction_script : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<scene_interaction_script>& t);

  std::uint32_t InteractingLayers = engine::all_layers;
  std::string not_found;  // texture shown while a download is pending and after it failed
  float scroll_speed = 20.0f;
  // At -540 a window 540 wide has its right edge at 0, just off the screen; a wider window needs a
  // start further left.
  engine::Vec2 start_win_pos{-540.0f, 10.0f};
  engine::Vec2 end_win_pos{10.0f, 10.0f};
  float time_taken_for_window_to_appear = 3.0f;
  std::string skin_to_use;  // a GUI skin asset
  std::int32_t largeur_fenetre = 540;
  std::int32_t hauteur_fenetre = 480;
  std::int32_t marge = 1;
  std::int32_t icon_size_x = 64;
  std::int32_t icon_size_y = 64;

  void set_icons_state(bool on) { icons_enabled = on; }
  void set_triggers_state(bool) {}

  void on_start() override;
  void on_update() override;
  void on_gui() override;
  void on_draw_guides() override;

  // Turns true at the click and false on movement, whereas window_shown follows once the matching
  // slide has ended.
  bool window_open() const { return draw_trigger_gui; }
  bool window_shown() const { return window_active; }
  const std::string& picture() const { return hit_trigger_content; }
  engine::Vec2 scroll_shown() const { return smooth_pos; }
  engine::Vec2 scroll_wanted() const { return desired_scroll_pos; }
  // Null unless a transfer is pending; the component keeps its share of the ownership.
  const engine::PictureRequest* pending_download() const { return www.get(); }

 private:
  void look(engine::Vec3 position, engine::Vec3 forward);
  void click(const class scene_interaction_obj& o);
  bool clicked_in_scene();
  void draw_title_box(engine::Gui& gui, int width, int height);
  void draw_window(engine::Gui& gui);
  void window_content(engine::Gui& gui);
  void drop_download();
  engine::Task picture_task(engine::ObjectRef target);

  bool icons_enabled = true;
  bool draw_trigger_gui = false;
  bool draw_trigger_icon = false;
  bool draw_infobox_gui = false;
  engine::RaycastHit hit;
  std::optional<std::string> hit_trigger_title;
  std::vector<std::string> hit_trigger_icon;
  std::string hit_trigger_content;
  engine::ObjectRef hit_trigger_GO_to_show;
  engine::ObjectRef previously_showed_GO_on_lookat;
  std::shared_ptr<engine::PictureRequest> www;
  engine::Vec3 previous_pos{1.0f, 1.0f, 1.0f};
  // The wheel changes the wanted position, and smooth_pos, which is what gets drawn, eases after
  // it.
  engine::Vec2 desired_scroll_pos{0.0f};
  engine::Vec2 smooth_pos{0.0f};
  // Start time of the current slide, whether in or out.
  float appear_time = 0.0f;
  bool window_active = false;
  float dual_marge = 4.0f;
  float hauteur_titre_fenetre = 20.0f;
};

}  // namespace town
