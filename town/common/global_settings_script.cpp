/*
 * Prepares each scene and handles its simple key input: the first key press removes the hint
 * object, and the time keys shift time_of_day. Platforms, a separate component, switches on its
 * listed objects at the start.
 */
#include "town/common/global_settings_script.hpp"

#include "engine/input/input.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/GlobalMessenger.hpp"

namespace town {

void global_settings_script::describe(engine::TypeBuilder<global_settings_script>& t) {
  t.field("GoToDisableAtFirstMove", &global_settings_script::GoToDisableAtFirstMove)
      .field("gestion_distance", &global_settings_script::gestion_distance)
      .field("time_of_day", &global_settings_script::time_of_day);
}

void global_settings_script::on_start() {
  // Object references from the previous scene must go before this one broadcasts, so messages are
  // held back from here on.
  GlobalMessenger::reset_global_messenger_on_zoning(world());
  if (engine::SceneObject* hint = GoToDisableAtFirstMove.get()) hint->set_active(false);
  world().singleton<engine::RenderSettings>().fog = true;
}

void global_settings_script::on_update() {
  const engine::Input* input = world().find_service<engine::Input>();
  if (!input || !input->any_key()) return;
  // True means this component was destroyed along with the hint, so no member may be read after
  // it.
  if (remove_hint()) return;
  constexpr float one_minute = 1.0f / 60.0f;
  if (input->action(engine::KeyAction::time_forward)) {
    time_of_day += one_minute;
    // Keeps the hour from 0 up to but not including 24: 24.01 becomes 0.01, and stepping back from
    // 0 wraps to just under 24.
    if (time_of_day >= 24.0f) time_of_day -= 24.0f;
  }
  if (input->action(engine::KeyAction::time_back)) {
    time_of_day -= one_minute;
    if (time_of_day < 0.0f) time_of_day += 24.0f;
  }
}

// The hint may be the control object itself or one of its parents: then this component goes with
// it, and nothing of it may be touched once the hint is destroyed.
bool global_settings_script::remove_hint() {
  engine::SceneObject* hint = GoToDisableAtFirstMove.get();
  // Cleared while the component surely still exists; later key presses then find no hint and
  // return false.
  GoToDisableAtFirstMove = {};
  if (!hint) return false;
  // The handle and the world are held in locals because both are needed when this object may
  // already be gone.
  const engine::ComponentHandle self = handle();
  engine::World& w = world();
  hint->set_active(false);
  w.destroy_immediate(*hint);
  return self.get() == nullptr;
}

void Platforms::describe(engine::TypeBuilder<Platforms>& t) { t.field("Mobile", &Platforms::Mobile); }

void Platforms::on_start() {
  for (const engine::ObjectRef& r : Mobile) {
    if (engine::SceneObject* o = r.get()) o->set_active(true);
  }
}

}  // namespace town
