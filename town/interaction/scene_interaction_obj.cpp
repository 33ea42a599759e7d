/*
 * Binds the fields of a point of interest to their names and holds no behaviour:
 * scene_interaction_script reads the values when its ray hits the object, when a click lands on it
 * and when its picture is fetched.
 */
#include "town/interaction/scene_interaction_obj.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace town {

void scene_interaction_obj::describe(engine::TypeBuilder<scene_interaction_obj>& t) {
  t.field("activation_distance", &scene_interaction_obj::activation_distance)
      .field("titre", &scene_interaction_obj::titre)
      .field("url", &scene_interaction_obj::url)
      .field("icones", &scene_interaction_obj::icones)
      .field("content", &scene_interaction_obj::content)
      .field("activate_on_lookat", &scene_interaction_obj::activate_on_lookat)
      .field("enable_on_click", &scene_interaction_obj::enable_on_click)
      .field("disable_on_click", &scene_interaction_obj::disable_on_click);
}

}  // namespace town
