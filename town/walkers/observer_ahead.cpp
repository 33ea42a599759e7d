/*
 * Looks up the character controller carrying the main camera once, then tests it against a
 * walker's path. find() must run first, and again if the camera moves to another controller; until
 * then in_the_way() answers false.
 */
#include "town/walkers/observer_ahead.hpp"

#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"

#include <cmath>

namespace town {

void ObserverAhead::find(engine::World& world) {
  observer_ = {};
  const engine::Camera* cam = engine::Camera::main_camera(world);
  const auto* capsule = cam ? cam->game_object().get_component_in_parent<engine::CharacterController>() : nullptr;
  if (capsule) observer_.handle = capsule->handle();
}

bool ObserverAhead::in_the_way(const Body& body, engine::Vec3 direction, float reach) const {
  const engine::CharacterController* capsule = observer_.get();
  if (!capsule || !capsule->is_active_and_enabled()) return false;
  const engine::Vec3 centre = capsule->game_object().position() + capsule->center;
  const float half_height = 0.5f * capsule->height;
  if (centre.y - half_height > body.feet.y + body.height || centre.y + half_height < body.feet.y) return false;
  const engine::Vec2 way{direction.x, direction.z};
  const float way_length = glm::length(way);
  if (way_length <= 0.0f) return false;
  const engine::Vec2 ahead = way / way_length;
  const engine::Vec2 offset{centre.x - body.feet.x, centre.z - body.feet.z};
  const float along = glm::dot(offset, ahead);
  const float apart = body.radius + capsule->radius;
  // With radii 0.3 and 0.4 and a reach of 1, the capsule counts while its centre is up to 1.7
  // ahead and less than 0.7 to either side. A centre level with the body or behind it never
  // blocks.
  if (along <= 0.0f || along > reach + apart) return false;
  const float across = ahead.x * offset.y - ahead.y * offset.x;
  return std::abs(across) < apart;
}

}  // namespace town
