/*
 * Drives a wandering animal. on_start looks up the controller and the animation and picks a first
 * heading and speed; each update then either waits for the observer or may change state, turns
 * gradually towards motionDir and moves along the current facing. Contacts reported by the
 * controller feed recurrent_collision_counter, which both permits state changes and decides when a
 * steep surface causes a turn. A missing controller or animation is logged, and the rest carries
 * on without it.
 */
#include "town/animals/controle_animal.hpp"

#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>

namespace town {
namespace {

const std::string move_clip = "move";
constexpr float observer_room = 1.0f;

engine::Vec3 normalized_or_zero(engine::Vec3 v) {
  // Very short vectors become zero, which avoids dividing by a length near 0.
  const float l = glm::length(v);
  return l > 1.0e-5f ? v / l : engine::Vec3(0.0f);
}

// Degrees between a contact normal and world up; 0 for a degenerate normal.
float angle_from_up(engine::Vec3 n) {
  const engine::Vec3 up = engine::vec_up;
  const float norms = glm::dot(n, n) * glm::dot(up, up);
  if (norms < 1.0e-15f) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos would return NaN. A vertical wall has
  // cosine 0 and gives 90 degrees.
  const float c = std::clamp(glm::dot(n, up) / std::sqrt(norms), -1.0f, 1.0f);
  return std::acos(c) * 57.29578f;
}

}  // namespace

void controle_animal::describe(engine::TypeBuilder<controle_animal>& t) {
  t.field("rotation_speed", &controle_animal::rotation_speed)
      .field("max_vitesse_animal", &controle_animal::max_vitesse_animal)
      .field("min_vitesse_animal", &controle_animal::min_vitesse_animal)
      .field("max_successive_collision_b4_new_dir", &controle_animal::max_successive_collision_b4_new_dir)
      .field("move_anim_factor", &controle_animal::move_anim_factor)
      .field("delay_b4_state_change", &controle_animal::delay_b4_state_change)
      .field("tendance_au_mvt", &controle_animal::tendance_au_mvt)
      .field("tendance_aux_actions", &controle_animal::tendance_aux_actions)
      .field("tendance_aux_virages", &controle_animal::tendance_aux_virages);
}

void controle_animal::on_start() {
  engine::SceneObject& self = game_object();
  engine::Random& random = world().random;
  auto* controller = self.get_component<engine::CharacterController>();
  if (!controller) {
    world().log.linef("controle_animal on \"{}\": no CharacterController on the object; the animal stays still",
                      self.path());
  } else {
    ctrl.handle = controller->handle();
    // Surfaces up to two degrees below the controller's own limit already count as too steep: a
    // limit of 45 gives 43.
    max_angle_for_animal = controller->slope_limit - 2.0f;
  }
  const float r1 = random.value();
  const float r2 = random.value();
  motionDir = normalized_or_zero({r1 - 0.5f, 0.0f, r2 - 0.5f});
  recurrent_collision_counter = 0;
  auto* animation = self.get_component_in_children<engine::Animation>();
  if (animation) {
    anim.handle = animation->handle();
    anim_clip_count = static_cast<std::int32_t>(animation->clip_count());
  }
  if (!animation || !animation->state(move_clip)) {
    world().log.linef(
        "controle_animal on \"{}\": no Animation with a \"move\" clip in the object or its children; "
        "the animal walks without its clips",
        self.path());
  }
  idle_names_.clear();
  // One clip is taken to be the walk, so four clips give idle1 to idle3. A name without a clip is
  // still stored, which keeps name k at index k - 1.
  for (std::int32_t k = 1; k < anim_clip_count; ++k) {
    idle_names_.push_back("idle" + std::to_string(k));
    if (engine::AnimationState* s = animation->state(idle_names_.back())) {
      s->speed = 1.0f;
      s->blend_mode = engine::AnimationBlendMode::additive;
    }
  }
  blend_in(move_clip, 0.3f);
  // Needs the animation handle set above, because the new speed is also passed on to the walk
  // clip.
  set_new_vitesse(min_vitesse_animal, max_vitesse_animal);
  observer_.find(world());
}

void controle_animal::blend_in(const std::string& clip, float seconds) {
  if (engine::Animation* a = anim.get()) a->blend(clip, 1.0f, seconds);
}

void controle_animal::set_new_vitesse(float min_vitesse, float max_vitesse) {
  // The draw runs linearly between the limits: from 0.3 to 1.5, a draw of 0.5 gives 0.9. Equal
  // limits give exactly that speed, which is how (0, 0) stops the animal.
  vitesse_deplacement = min_vitesse + (max_vitesse - min_vitesse) * world().random.value();
  set_move_clip_speed(vitesse_deplacement / move_anim_factor);
}

void controle_animal::set_move_clip_speed(float speed) {
  engine::Animation* a = anim.get();
  if (engine::AnimationState* s = a ? a->state(move_clip) : nullptr) s->speed = speed;
}

void controle_animal::NewDirection(float xx, float zz) {
  engine::Random& random = world().random;
  // Starting the count again means that state changes wait until the controller reports new
  // contacts.
  recurrent_collision_counter = 0;
  // Each axis gets a random shift of up to 0.1, so repeated hits on one wall do not give the same
  // heading each time.
  motionDir.x = xx + (0.2f * random.value() - 0.1f);
  motionDir.z = zz + (0.2f * random.value() - 0.1f);
  motionDir.y = 0.0f;
  motionDir = normalized_or_zero(motionDir);
  // The turn rate starts from 0 again, so the animal eases into the new heading.
  increasing_rotation_speed = 0.0f;
  set_new_vitesse(min_vitesse_animal, max_vitesse_animal);
}

void controle_animal::compute_new_animal_state() {
  engine::Random& random = world().random;
  // About one frame in ten gets past this draw. The number is drawn before the other tests, so
  // each call uses up at least one.
  if (!(random.value() > 0.9f)) return;
  if (!(recurrent_collision_counter > max_successive_collision_b4_new_dir)) return;
  // With a delay of 5 the counter goes from 0 to 6 over six passes, and the seventh one changes
  // the state.
  if (animal_state_delay_counter <= delay_b4_state_change) {
    ++animal_state_delay_counter;
    return;
  }
  animal_state_delay_counter = 0;
  if (random.value() < tendance_au_mvt) {
    set_new_vitesse(min_vitesse_animal, max_vitesse_animal);
  } else {
    set_new_vitesse(0.0f, 0.0f);
  }
  const float r2 = random.value();
  // A stopped animal has speed 0 and lands here; it may start an action but takes no new heading.
  if (vitesse_deplacement <= min_vitesse_animal) {
    if (r2 < tendance_aux_actions && anim_clip_count > 1) {
      const float r = random.value();
      // Maps the draw to 1 up to the number of idle clips: with four clips, 0.5 gives floor(1.5) +
      // 1 = 2. The min covers a draw of exactly 1, which would otherwise give 4.
      const auto k = std::min(static_cast<std::int32_t>(std::floor(r * static_cast<float>(anim_clip_count - 1))) + 1,
                              anim_clip_count - 1);
      blend_in(idle_names_[static_cast<std::size_t>(k - 1)], 0.3f);
    }
    return;
  }
  if (r2 < tendance_aux_virages) {
    const float r3 = random.value();
    const float r4 = random.value();
    NewDirection(r3 - 0.5f, r4 - 0.5f);
  }
  if (engine::Animation* a = anim.get()) a->cross_fade(move_clip, 0.5f);
}

// Waiting, the animal keeps its heading, its speed and its chances: only its walk cycle stops, with its first
// action, as when it stops of itself.
bool controle_animal::waits_for_observer() {
  const engine::CharacterController* c = ctrl.get();
  if (!c) return false;
  const engine::SceneObject& self = game_object();
  // The controller's centre lowered by half its height gives the bottom of the capsule, which need
  // not be the object's origin.
  const engine::Vec3 feet = self.position() + c->center - engine::Vec3{0.0f, 0.5f * c->height, 0.0f};
  const bool blocked = observer_.in_the_way({feet, c->radius, c->height}, self.forward(), observer_room);
  // Clips are touched only when the answer changes; otherwise the blend would be started again on
  // each waiting frame.
  if (blocked == waiting_) return blocked;
  waiting_ = blocked;
  set_move_clip_speed(blocked ? 0.0f : vitesse_deplacement / move_anim_factor);
  if (blocked && !idle_names_.empty()) blend_in(idle_names_.front(), 0.3f);
  return blocked;
}

void controle_animal::on_update() {
  const float dt = world().time.delta_time;
  if (waits_for_observer()) {
    // Gravity still acts while the animal waits, so it does not hang in the air.
    if (engine::CharacterController* c = ctrl.get()) c->move(gravite * dt);
    return;
  }
  compute_new_animal_state();
  // Moves the turn rate a fraction of the way to rotation_speed: at 4 and 0.02 s the first step is
  // 4 x 0.08 = 0.32. The clamp keeps a long frame from overshooting.
  increasing_rotation_speed +=
      (rotation_speed - increasing_rotation_speed) * std::clamp(dt * rotation_speed, 0.0f, 1.0f);
  engine::SceneObject& self = game_object();
  self.set_rotation(
      engine::nlerp(self.rotation(), engine::look_rotation(motionDir, engine::vec_up), dt * increasing_rotation_speed));
  // Movement follows the facing and not motionDir, so the animal walks a curve while it turns.
  if (engine::CharacterController* c = ctrl.get()) c->move((self.forward() * vitesse_deplacement + gravite) * dt);
}

void controle_animal::on_controller_contact(const engine::ControllerHit& hit) {
  // Contacts up to the limit are only counted, whatever their angle. With a limit of 0 the first
  // one is counted and the second can already cause a turn.
  if (recurrent_collision_counter <= max_successive_collision_b4_new_dir) {
    ++recurrent_collision_counter;
    return;
  }
  // The normal points away from the surface, so its horizontal part serves as the way out.
  if (angle_from_up(hit.normal) >= max_angle_for_animal) NewDirection(hit.normal.x, hit.normal.z);
}

}  // namespace town
