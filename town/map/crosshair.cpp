/*
 * Records the authored scale as the target at start, then eases the object's scale toward it on
 * each update.
 */
#include "town/map/crosshair.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace town {

void crosshair_handler::describe(engine::TypeBuilder<crosshair_handler>& t) {
  t.field("crosshair_appear_speed", &crosshair_handler::crosshair_appear_speed);
}

void crosshair_handler::on_start() {
  crosshair_target_scale = game_object().local_scale().x;
  start_done = true;
}

void crosshair_handler::on_enabled() {
  // An enable that comes before on_start must leave the scale alone, since on_start still has to
  // read the authored size from it.
  if (start_done) game_object().set_local_scale(engine::Vec3(1.0f));
}

void crosshair_handler::on_update() {
  float a = game_object().local_scale().z;
  a += (crosshair_target_scale - a) * std::clamp(world().time.delta_time * crosshair_appear_speed, 0.0f, 1.0f);
  game_object().set_local_scale(engine::Vec3(a));
}

}  // namespace town
