#pragma once
// A wandering animal: it walks where it faces at a random speed, now and then stops and plays an
// action clip on top of its walk cycle, takes new headings at random and turns away from walls and
// steep slopes it bumps into. It moves its object's character controller and plays the clips "move"
// and "idle1" … "idleN" of the first Animation in the object or its descendants. It stops, as it does of itself,
// while the observer stands just ahead of it, and walks on once the way is free.
#include "engine/anim/animation.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "town/walkers/observer_ahead.hpp"

#include <string>
#include <vector>

namespace town {

class controle_animal : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<controle_animal>& t);

  float rotation_speed = 4.0f;
  float max_vitesse_animal = 1.5f;
  float min_vitesse_animal = 0.3f;
  std::int32_t max_successive_collision_b4_new_dir = 0;
  float move_anim_factor = 1.0f;
  std::int32_t delay_b4_state_change = 5;
  float tendance_au_mvt = 0.1f;
  float tendance_aux_actions = 0.3f;
  float tendance_aux_virages = 0.9f;

  void set_new_vitesse(float min_vitesse, float max_vitesse);
  void NewDirection(float xx, float zz);
  void compute_new_animal_state();

  void on_start() override;
  void on_update() override;
  void on_controller_contact(const engine::ControllerHit& hit) override;

  // For tests and the inspector.
  engine::Vec3 motion_dir() const { return motionDir; }
  float speed() const { return vitesse_deplacement; }
  float turn_rate() const { return increasing_rotation_speed; }
  std::int32_t collision_count() const { return recurrent_collision_counter; }
  float max_angle() const { return max_angle_for_animal; }

 private:
  void blend_in(const std::string& clip, float seconds);
  bool waits_for_observer();
  void set_move_clip_speed(float speed);

  engine::Vec3 gravite{0.0f, -9.81f, 0.0f};
  float max_angle_for_animal = 43.0f;
  float increasing_rotation_speed = 0.0f;
  float vitesse_deplacement = 0.0f;
  engine::Vec3 motionDir{0.0f};
  engine::ComponentRef<engine::CharacterController> ctrl;
  std::int32_t recurrent_collision_counter = 0;
  engine::ComponentRef<engine::Animation> anim;
  std::int32_t anim_clip_count = 0;
  std::int32_t animal_state_delay_counter = 0;
  std::vector<std::string> idle_names_;  // "idle1" …, made once so that choosing one allocates nothing
  ObserverAhead observer_;
  bool waiting_ = false;
};

}  // namespace town
