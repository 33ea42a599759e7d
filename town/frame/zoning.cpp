/*
 * Carries the observer from one scene to the next. Entering a trigger makes zoning_engine write
 * the spot's name and the hour into AppGlobals and then load the scene; in the new scene its
 * on_start reads both back, sets the hour and moves its object to the spot. This works because the
 * AppGlobals object outlives the load, and a second root of the same name removes itself when it
 * starts.
 */
#include "town/frame/zoning.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <algorithm>

namespace town {
namespace {

constexpr std::string_view persistent_name = "_persistent_app_globals";

AppGlobals* globals_of(engine::ObjectRef r) {
  engine::SceneObject* o = r.get();
  return o ? o->get_component<AppGlobals>() : nullptr;
}

global_settings_script* settings_of(engine::World& world) {
  engine::SceneObject* control = world.find("App_control_and_GUI");
  return control ? control->get_component<global_settings_script>() : nullptr;
}

}  // namespace

void AppGlobals::describe(engine::TypeBuilder<AppGlobals>& t) {
  t.field("target_zoning_dest", &AppGlobals::target_zoning_dest);
}

void AppGlobals::on_start() {
  engine::SceneObject& self = game_object();
  // The object itself is skipped: a copy placed at the top level must not take itself for the
  // one brought along from an earlier zone.
  for (engine::SceneObject* root : world().roots()) {
    if (root != &self && root->name == self.name) {
      world().destroy_immediate(self);
      return;
    }
  }
  self.make_persistent();
}

void zoning_engine::describe(engine::TypeBuilder<zoning_engine>& t) {
  t.field("spawn_placer_name", &zoning_engine::spawn_placer_name)
      .handler<&zoning_engine::on_body_entered>(msg::on_body_entered);
}

void zoning_engine::on_start() {
  // Persistent objects are found first, so the copy a zone brings along is never taken for the
  // one that carries the destination.
  engine::SceneObject* globals = world().find(persistent_name);
  AppGlobals* app = globals ? globals->get_component<AppGlobals>() : nullptr;
  if (!app) {
    world().log.line("Zonage impossible car le GO persistant est introuvable");
    return;
  }
  persistent_global_GO = globals->ref();
  // The flag is false until a first crossing has stored an hour, so the starting zone keeps its
  // own.
  if (global_settings_script* settings = settings_of(world()); settings && app->carries_time_of_day) {
    settings->time_of_day = app->time_of_day;
  }
  spawn_placer_name = app->target_zoning_dest;
  // With no destination the object stays where the scene put it.
  if (spawn_placer_name.empty()) return;
  if (engine::SceneObject* spot = world().find_path("/zoning_spots/" + spawn_placer_name)) {
    game_object().set_position_and_rotation(spot->position(), spot->rotation());
  }
}

void zoning_engine::on_body_entered(engine::ObjectRef other) {
  AppGlobals* app = globals_of(persistent_global_GO);
  engine::SceneObject* trigger = other.get();
  if (!app || !trigger || trigger->layer() != zoning_trigger_layer) return;
  const std::string& name = trigger->name;
  // town:gate gives the scene town and the spot gate; names with no colon or with several are
  // ignored.
  if (std::count(name.begin(), name.end(), ':') != 1) return;
  const std::size_t colon = name.find(':');
  const std::string scene = name.substr(0, colon);
  // Tested before anything is written, so a refused scene leaves the stored destination and hour
  // as they were.
  if (!world().scenes.can_load(scene)) {
    world().log.line("impossible de charger " + scene);
    return;
  }
  // Destination and hour must both be stored before load_scene, since the next zone's on_start
  // reads them.
  app->target_zoning_dest = name.substr(colon + 1);
  if (const global_settings_script* settings = settings_of(world())) {
    app->time_of_day = settings->time_of_day;
    app->carries_time_of_day = true;
  }
  world().log.line("Loading " + scene);
  world().load_scene(scene);
}

void zoners::describe(engine::TypeBuilder<zoners>& t) { t.field("zoners_list", &zoners::zoners_list); }

}  // namespace town
