/*
 * Builds the small scene that the look-at tests share and gives them ways to drive it and read it
 * back. load_poi comes first, because it creates the objects and pictures that the other helpers
 * reach; a test then runs a frame and clicks or moves the eye. Results are read from the GUI
 * service's record of draw calls, the script's own state and the captured log.
 */
#pragma once
// A headless world with an eye at the origin looking along +z, the look-at component on a control
// object, and a point of interest ten units ahead whose data the test writes.
#include "engine/assets/assets.hpp"
#include "engine/gui/gui.hpp"
#include "engine/net/downloads.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/interaction/scene_interaction_obj.hpp"
#include "town/interaction/scene_interaction_script.hpp"

#include <fmt/format.h>

namespace town::testing {

class InteractionTest : public testing_support::WorldTest {
 protected:
  // `poi` is the JSON of the point of interest's scene_interaction_obj fields.
  void load_poi(const std::string& poi, const std::string& script_fields = "") {
    // Doubled braces are literal JSON braces for fmt. The two single pairs take script_fields and
    // then poi, each pasted behind an existing field, so a non-empty fragment must begin with a
    // comma.
    load(fmt::format(R"({{"objects": [
      {{"name": "eye", "components": [{{"type": "Camera", "main": true}}]}},
      {{"name": "App_control_and_GUI", "components": [{{"type": "scene_interaction_script", "not_found": "not_found"{}}}]}},
      {{"name": "tower", "position": [0, 0, 10], "components": [
        {{"type": "BoxCollider", "size": [2, 2, 1]}},
        {{"type": "scene_interaction_obj"{}}}]}},
      {{"name": "shown_on_click", "active": false}},
      {{"name": "hidden_on_click"}},
      {{"name": "lookat_sign", "active": false}}
    ]}})",
                     script_fields, poi));
    add_picture("not_found", 100, 50);
    add_picture("harbour", 540, 1080);
  }
  void add_picture(const std::string& name, int width, int height) {
    engine::Image img;
    img.width = width;
    img.height = height;
    // Four bytes of 255 per pixel make an opaque white picture.
    img.rgba.assign(static_cast<std::size_t>(width * height * 4), 255);
    world->singleton<engine::Assets>().add_texture(name, std::move(img));
  }
  engine::Gui& gui() { return *world->find_service<engine::Gui>(); }
  scene_interaction_script& script() { return comp<scene_interaction_script>("/App_control_and_GUI"); }
  engine::SceneObject& eye() { return at("/eye"); }
  // No frame runs after the release is fed, so the caller sees the state left by the frame of the
  // press.
  void click() {
    input->feed_mouse_button(0, true);
    frames(1);
    input->feed_mouse_button(0, false);
  }
  const engine::GuiCall* window() const {
    for (const auto& c : world->find_service<engine::Gui>()->record()) {
      if (c.kind == engine::GuiKind::window) return &c;
    }
    return nullptr;
  }
  // Icons are told from other labels by their texture name, so test data must name them "icon...".
  std::vector<const engine::GuiCall*> icons() const {
    std::vector<const engine::GuiCall*> out;
    for (const auto& c : world->find_service<engine::Gui>()->record()) {
      if (c.kind == engine::GuiKind::label && c.texture.starts_with("icon")) out.push_back(&c);
    }
    return out;
  }
  std::size_t log_count(const std::string& part) const {
    std::size_t n = 0;
    for (const auto& l : world->log.captured()) n += l.find(part) != std::string::npos;
    return n;
  }
};

}  // namespace town::testing
