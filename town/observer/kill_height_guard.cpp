/*
 * Remembers the object's pose at start and compares its height with the limit in each late update.
 * A fall ends at the zoning spot if one can be found, otherwise at the remembered pose, and is
 * logged either way.
 */
#include "town/observer/kill_height_guard.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/frame/zoning.hpp"

namespace town {

void kill_height_guard::describe(engine::TypeBuilder<kill_height_guard>& t) {
  t.field("kill_height", &kill_height_guard::kill_height);
}

void kill_height_guard::on_start() {
  start_position = game_object().position();
  start_rotation = game_object().rotation();
}

// Checked after the frame's moves, so a fall is caught in the frame that crossed the height.
void kill_height_guard::on_late_update() {
  engine::SceneObject& self = game_object();
  // Standing exactly at the limit is still allowed: with -50, a height of -50 stays and -50.1 is
  // put back.
  if (self.position().y >= kill_height) return;
  const zoning_engine* zoning = self.get_component<zoning_engine>();
  // The name is read at each fall, so a changed spawn spot takes effect. No zoning component, an
  // empty name or an unknown path all give null.
  const engine::SceneObject* spot = zoning && !zoning->spawn_placer_name.empty()
                                        ? world().find_path("/zoning_spots/" + zoning->spawn_placer_name)
                                        : nullptr;
  if (spot) {
    self.set_position_and_rotation(spot->position(), spot->rotation());
  } else {
    self.set_position_and_rotation(start_position, start_rotation);
  }
  world().log.linef("{} fell below {}: put back at {}", self.path(), kill_height,
                    spot ? spot->path() : std::string("its start"));
}

}  // namespace town
