/*
 * Keeps a list of the street volumes the body is inside and passes a readable name to a HUD text.
 * Entering appends a name and leaving removes one; the text changes only when exactly one entry is
 * in the list. With A shown, entering B changes nothing, and leaving A then shows B.
 */
#include "town/interaction/street_name_display.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <algorithm>

namespace town {
namespace {

// Only volumes on the street layer whose name holds the prefix count, wherever the prefix stands.
const engine::SceneObject* street_volume(engine::ObjectRef r) {
  const engine::SceneObject* o = r.get();
  if (!o || o->layer() != street_volume_layer || o->name.find("stn_") == std::string::npos) return nullptr;
  return o;
}

}  // namespace

void street_name_display::describe(engine::TypeBuilder<street_name_display>& t) {
  t.field("displayer_GO", &street_name_display::displayer_GO)
      .handler<&street_name_display::on_body_entered>(msg::on_body_entered)
      .handler<&street_name_display::on_body_left>(msg::on_body_left);
}

void street_name_display::on_start() {
  engine::SceneObject* displayer = displayer_GO.get();
  engine::HudText* text = displayer ? displayer->get_component_in_children<engine::HudText>() : nullptr;
  // The text component is looked up once here, so a displayer assigned later is not picked up.
  text_go.handle = text ? text->handle() : engine::ComponentHandle{};
  displayer_present = text != nullptr;
}

void street_name_display::on_body_entered(engine::ObjectRef other) {
  const engine::SceneObject* volume = street_volume(other);
  if (!volume) return;
  // Names may repeat: two volumes of one street add two entries, and leaving one of them keeps the
  // street in the list.
  streets_list.push_back(volume->name);
  if (streets_list.size() == 1 && displayer_present) {
    current_displayed_name = volume->name;
    display(volume->name);
  }
}

void street_name_display::on_body_left(engine::ObjectRef other) {
  const engine::SceneObject* volume = street_volume(other);
  if (!volume) return;
  if (const int i = find_street_in_list(volume->name); i >= 0) streets_list.erase(streets_list.begin() + i);
  // Going back to the street already shown does not restart its fade. When the last street is
  // left, the text is not touched.
  if (streets_list.size() == 1 && displayer_present && streets_list.front() != current_displayed_name) {
    current_displayed_name = streets_list.front();
    display(current_displayed_name);
  }
}

int street_name_display::find_street_in_list(const std::string& street) const {
  const auto it = std::find(streets_list.begin(), streets_list.end(), street);
  return it == streets_list.end() ? -1 : static_cast<int>(it - streets_list.begin());
}

void street_name_display::display(const std::string& volume_name) {
  // Drops the first four characters and turns underscores into spaces: "stn_Long_Lane" becomes
  // "Long Lane". The min keeps substr from throwing on a shorter name.
  std::string text = volume_name.substr(std::min<std::size_t>(4, volume_name.size()));
  std::replace(text.begin(), text.end(), '_', ' ');
  street_name = text;
  engine::SceneObject* displayer = displayer_GO.get();
  if (!text_go.get() || !displayer) return;
  // Switching the displayer off and on restarts its fading; the text follows the restart, which may
  // put back a text that faded, so an empty name never shows the street before.
  displayer->set_active(false);
  displayer->set_active(true);
  // Looked up again after the switch instead of reusing the result of the check above.
  if (engine::HudText* hud_text = text_go.get()) hud_text->text = std::move(text);
}

}  // namespace town
