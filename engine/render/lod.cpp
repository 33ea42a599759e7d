/*
 * Measures the distance from the main camera to the group's object and switches the level objects
 * only when the chosen level changes.
 */
#include "engine/render/lod.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void LodGroup::describe(TypeBuilder<LodGroup>& t) {
  t.field("levels", &LodGroup::levels).field("distances", &LodGroup::distances);
}

void LodGroup::on_update() {
  const Camera* camera = Camera::main_camera(world());
  if (!camera || levels.empty()) return;
  const float d = glm::distance(camera->game_object().position(), game_object().position());
  const int last = static_cast<int>(levels.size()) - 1;
  // With three levels and distances {10, 30}, d = 10 already gives level 1 and d = 50 gives level
  // 2.
  int wanted = 0;
  while (wanted < last && wanted < static_cast<int>(distances.size()) && d >= distances[wanted]) ++wanted;
  if (wanted == level_) return;
  level_ = wanted;
  for (int i = 0; i <= last; ++i) {
    if (SceneObject* o = levels[i].get()) o->set_active(i == wanted);
  }
}

}  // namespace engine
