/*
 * Steers a gull by adding a random push, a pull towards its former parent and damping to its
 * velocity. on_start records the parent, detaches the gull and starts the task that renews the
 * push; on_update then moves and banks the gull before it settles the pose and a possible cry.
 * Without a parent at the start, origin_pos stays empty and on_update returns at once.
 */
#include "town/animals/vol_mouette.hpp"

#include "engine/scene/world.hpp"

#include <algorithm>

namespace town {
namespace {

const std::string fly_clip = "fly";
const std::string glide_clip = "glide";

}  // namespace

void vol_mouette::describe(engine::TypeBuilder<vol_mouette>& t) {
  t.field("sounds", &vol_mouette::sounds)
      .field("minSpeed", &vol_mouette::minSpeed)
      .field("turnSpeed", &vol_mouette::turnSpeed)
      .field("randomFreq", &vol_mouette::randomFreq)
      .field("randomForce", &vol_mouette::randomForce)
      .field("toOriginForce", &vol_mouette::toOriginForce)
      .field("toOriginRange", &vol_mouette::toOriginRange)
      .field("damping", &vol_mouette::damping)
      .field("bankTurn", &vol_mouette::bankTurn)
      .field("animationComponent", &vol_mouette::animationComponent)
      .task("UpdateRandom", &vol_mouette::UpdateRandom);
}

void vol_mouette::on_start() {
  engine::SceneObject& self = game_object();
  engine::SceneObject* parent = self.parent();
  if (!parent) {
    world().log.linef("vol_mouette on \"{}\": no parent object to circle; the gull stays still", self.path());
    return;
  }
  // The gull becomes a top-level object below, and the global messenger passes over top-level
  // objects tagged "Seagull", so a parent with that tag hands the exclusion on.
  self.tag = parent->tag;
  auto* animation = self.get_component_in_children<engine::Animation>();
  animationComponent.handle = animation ? animation->handle() : engine::ComponentHandle{};
  if (!animation || !animation->state(fly_clip) || !animation->state(glide_clip)) {
    world().log.linef(
        "vol_mouette on \"{}\": no Animation with \"fly\" and \"glide\" clips; the gull flies without them",
        self.path());
  }
  if (animation) {
    animation->blend(fly_clip, 1.0f, 0.3f);
    if (engine::AnimationState* s = animation->state(fly_clip)) s->set_normalized_time(world().random.value());
    if (engine::AnimationState* s = animation->state(glide_clip)) s->speed = 0.001f;
  }
  // The parent has to be recorded before the gull is detached, because self.parent() no longer
  // leads to it afterwards.
  origin_pos = parent->ref();
  self.set_parent(nullptr, true);
  velocity = {0.0f, 0.0f, 20.0f};
  start_task("UpdateRandom");
}

engine::Task vol_mouette::UpdateRandom() {
  engine::Random& random = world().random;
  for (;;) {
    randomPush = random.inside_unit_sphere() * randomForce;
    // The wait varies by half of randomFreq either way: 1 to 3 seconds for a value of 2.
    co_await engine::wait_seconds(randomFreq + random.range(-0.5f * randomFreq, 0.5f * randomFreq));
  }
}

void vol_mouette::on_update() {
  const engine::SceneObject* origin = origin_pos.get();
  if (!origin) return;
  engine::SceneObject& self = game_object();
  const float dt = world().time.delta_time;
  speed = glm::dot(velocity, velocity);
  myPosition = self.position();
  forceV = origin->position() - myPosition;
  d = glm::dot(forceV, forceV);
  f = d / toOriginRange;
  // d cancels out, which leaves a spring linear in distance: 20 units away with the default
  // values, d is 400, f is 10 and the push is 20 / 400 * 10 * 8 = 4. At the origin itself the
  // division by zero is skipped and the last push stays.
  if (d > 0.0f) originPush = (forceV / d) * f * toOriginForce;
  wantedVel = velocity + (randomPush - damping * wantedVel + originPush) * dt;
  diff = self.inverse_transform_direction(wantedVel - velocity);
  const float l = glm::length(diff);
  diff = l > 1.0e-5f ? diff / l : engine::Vec3(0.0f);
  // diff.x is one component of a unit vector, so bank stays between -1 and 1 and the roll within
  // bankTurn. The clamp keeps a long frame from overshooting.
  bank += (diff.x - bank) * std::clamp(dt * 0.8f, 0.0f, 1.0f);
  velocity = engine::rotate_towards(velocity, wantedVel, turnSpeed * dt, 100.0f);
  self.set_rotation(engine::look_rotation(velocity, engine::vec_up) *
                    engine::angle_axis(-bankTurn * bank, engine::vec_forward));
  self.set_position(self.position() + velocity * dt);
  flight_pose();
  cry();
}

void vol_mouette::flight_pose() {
  if (!(speed > 0.0f)) return;
  up = velocity.y / speed;
  engine::Animation* a = animationComponent.get();
  // Gliding starts below -0.2 but ends only above 0, so small changes in between do not flip the
  // blend back and forth.
  if (!gliding && up < -0.2f) {
    gliding = true;
    if (a) a->blend(glide_clip, 1.0f, 0.2f), a->blend(fly_clip, 0.0f, 0.2f);
  } else if (gliding && up > 0.0f) {
    gliding = false;
    if (a) a->blend(glide_clip, 0.0f, 0.2f), a->blend(fly_clip, 1.0f, 0.2f);
  }
}

void vol_mouette::cry() {
  engine::Random& random = world().random;
  if (!(random.value() > 0.999f) || sounds.empty()) return;
  const int index = random.range(0, static_cast<int>(sounds.size()) - 1);
  if (auto* audio = world().find_service<engine::AudioService>()) {
    audio->play_clip_at_point(world(), sounds[static_cast<std::size_t>(index)], myPosition);
  }
}

}  // namespace town
