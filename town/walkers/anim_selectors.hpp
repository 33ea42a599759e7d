#pragma once
// Chance in the townsfolk's animations, so that copies of one character do not move in step: a guard's idle with
// occasional additive actions, a random start point, and behaviours on animator states that draw the next
// animation (a glided blend value, a choice index, a trigger).
#include "engine/anim/animator.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <string>
#include <vector>

namespace town {

class human_idle_anim_handler : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<human_idle_anim_handler>& t);

  float anim_trig_period_in_sec = 2.0f;
  float anim_trig_period_variation_in_sec = 1.0f;
  std::vector<std::int32_t> clip_run_chance_in_percent;

  // One draw of the loop.
  void trigger_step();
  float trigger_period() const { return anim_trig_period; }

  void on_start() override;
  void on_enabled() override;

 private:
  engine::Task Anim_trigger_loop(float loop_period);

  float anim_trig_period = 0.0f;
  engine::ComponentRef<engine::Animation> anim;
  std::int32_t anim_clip_count = 0;
  std::vector<std::string> action_names;  // "soldat_action" + k, made once
  bool script_started = false;
};

class anim_rnd_start : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<anim_rnd_start>&) {}
  void on_enabled() override;
};

// The animator-state behaviours are components on the animator's object: `state` names the state or sub-state
// machine of the animator they hear, so that scene files can attach them and copies get their own.
class animator_state_behaviour : public engine::Component {
 public:
  std::string state;

  virtual void state_exit(engine::Animator&) {}
  virtual void state_update(engine::Animator&) {}
  virtual void machine_exit(engine::Animator&) {}

  void on_start() override;
};

class anim_mixer : public animator_state_behaviour {
 public:
  static void describe(engine::TypeBuilder<anim_mixer>& t);

  std::int32_t nb_anims = 2;
  std::vector<std::int32_t> reroll_chance_percent;
  float transition_time = 1.0f;

  std::int32_t reroll();
  std::int32_t current() const { return current_anim; }
  std::int32_t next() const { return next_anim; }

  void state_exit(engine::Animator& a) override;
  void state_update(engine::Animator& a) override;

 private:
  float value_of(std::int32_t k) const;

  std::int32_t next_anim = 0;
  std::int32_t current_anim = 0;
  float blend_value = 0.0f;
  float reroll_time = 0.0f;
  float cur_float = 0.0f;
  float next_float = 0.0f;
};

struct reroll_param {
  static void describe(engine::RecordFields<reroll_param>& f);
  std::int32_t reroll_chance_percent = 0;
  std::int32_t reroll_low = 0;
  std::int32_t reroll_high = 0;
};

class random_anim_player : public animator_state_behaviour {
 public:
  static void describe(engine::TypeBuilder<random_anim_player>& t);

  std::int32_t nb_anims = 2;
  std::vector<reroll_param> rerolls;

  std::int32_t reroll();
  void machine_exit(engine::Animator& a) override;

 private:
  std::int32_t current_anim = 0;
};

class uniform_random_anim_player : public animator_state_behaviour {
 public:
  static void describe(engine::TypeBuilder<uniform_random_anim_player>& t);

  std::int32_t nb_anims = 2;
  std::vector<std::int32_t> reroll_chance_percent;

  std::int32_t reroll();
  void machine_exit(engine::Animator& a) override;

 private:
  std::int32_t current_anim = 0;
};

class random_cyclic_anim_player : public animator_state_behaviour {
 public:
  static void describe(engine::TypeBuilder<random_cyclic_anim_player>& t);

  float next_sequence_chance_percent = 10.0f;

  void state_exit(engine::Animator& a) override;
};

}  // namespace town
