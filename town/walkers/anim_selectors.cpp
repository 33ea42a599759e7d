/*
 * Chooses at random which animation a character plays, by several small components.
 * human_idle_anim_handler blends additive action clips over an idle clip from a timed task, and
 * anim_rnd_start replays a state when enabled. The others derive from animator_state_behaviour,
 * whose on_start attaches a BehaviourLink to the named animator state; the link forwards exits and
 * updates to the component, which draws and sets an animator parameter. The draws lean on
 * current_anim, the last choice, so that index must be kept up to date.
 */
#include "town/walkers/anim_selectors.hpp"

#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>

namespace town {
namespace {

// Interned once, so that the calls on the animator pass an id and not a string.
const engine::NameId blend_id = engine::intern("Blend");
const engine::NameId choix_id = engine::intern("choix");
const engine::NameId next_sequence_id = engine::intern("next_sequence");

// A chance the list does not hold reads as 0: a short list never reads past its end.
template <class T>
T entry_or(const std::vector<T>& list, std::int32_t i, T fallback) {
  return i >= 0 && i < static_cast<std::int32_t>(list.size()) ? list[static_cast<std::size_t>(i)] : fallback;
}

// The draw that `anim_mixer` and `uniform_random_anim_player` share: a chance in percent of drawing a uniform
// index anew.
std::int32_t chance_reroll(engine::Random& random, const std::vector<std::int32_t>& chances, std::int32_t current,
                           std::int32_t nb_anims) {
  const float r = random.value();
  // With a chance of 25, a draw of 0.3 keeps the current index and a draw of 0.2 goes on to the
  // second draw, which may land on the same index again. With 4 animations a second draw of 0.6
  // gives 1.8, rounded to 2.
  if (r > static_cast<float>(entry_or(chances, current, 0)) / 100.0f) return current;
  return engine::round_to_int(random.value() * static_cast<float>(nb_anims - 1));
}

// Forwards an animator's state calls to a behaviour component while it exists.
class BehaviourLink : public engine::StateBehaviour {
 public:
  explicit BehaviourLink(engine::ComponentRef<animator_state_behaviour> c) : target_(c) {}
  void on_state_exit(engine::Animator& a, const std::string&) override {
    // The animator owns the link and the link holds a reference it looks up on each call, so once
    // the component is gone the call is dropped.
    if (auto* c = target_.get()) c->state_exit(a);
  }
  void on_state_update(engine::Animator& a, const std::string&) override {
    if (auto* c = target_.get()) c->state_update(a);
  }
  void on_state_machine_exit(engine::Animator& a, const std::string&) override {
    if (auto* c = target_.get()) c->machine_exit(a);
  }

 private:
  engine::ComponentRef<animator_state_behaviour> target_;
};

template <class T>
auto state_field() {
  // state belongs to the base class, so a pointer to it has the base's type; the cast makes it a
  // member pointer of T, to go with the other fields of T's builder.
  return static_cast<std::string T::*>(&animator_state_behaviour::state);
}

}  // namespace

void human_idle_anim_handler::describe(engine::TypeBuilder<human_idle_anim_handler>& t) {
  t.field("anim_trig_period_in_sec", &human_idle_anim_handler::anim_trig_period_in_sec)
      .field("anim_trig_period_variation_in_sec", &human_idle_anim_handler::anim_trig_period_variation_in_sec)
      .field("clip_run_chance_in_percent", &human_idle_anim_handler::clip_run_chance_in_percent)
      .task("Anim_trigger_loop", &human_idle_anim_handler::Anim_trigger_loop);
}

void human_idle_anim_handler::on_start() {
  auto* a = game_object().get_component<engine::Animation>();
  if (!a) {
    world().log.linef("human_idle_anim_handler on \"{}\": no Animation on the object; no idle actions",
                      game_object().path());
    return;
  }
  anim.handle = a->handle();
  anim_clip_count = a->clip_count();
  // clip_count includes the idle, so 4 clips mean soldat_action1 to soldat_action3. The name is
  // stored even when its state is not found, which keeps action k at index k - 1.
  for (int k = 1; k < anim_clip_count; ++k) {
    action_names.push_back("soldat_action" + std::to_string(k));
    if (engine::AnimationState* s = a->state(action_names.back())) {
      s->speed = 1.0f;
      // Additive clips play on top of the idle started below instead of replacing it.
      s->blend_mode = engine::AnimationBlendMode::additive;
    }
  }
  a->blend("soldat_idle", 1.0f, 0.3f);
  const float r = world().random.value();
  // Centred on the base period: with 10 and a variation of 4, a draw of 0.25 gives 10 + 1 - 2 = 9
  // seconds.
  anim_trig_period =
      anim_trig_period_in_sec + r * anim_trig_period_variation_in_sec - anim_trig_period_variation_in_sec / 2.0f;
  start_task("Anim_trigger_loop", anim_trig_period);
  // Set last, so that on_enabled restarts the loop only when there is an animation and a period to
  // use.
  script_started = true;
}

void human_idle_anim_handler::on_enabled() {
  if (script_started) start_task("Anim_trigger_loop", anim_trig_period);
}

void human_idle_anim_handler::trigger_step() {
  engine::Animation* a = anim.get();
  engine::Random& random = world().random;
  // All three numbers are drawn before any return, so a step uses up the same count of random
  // values whatever comes of it.
  const float r1 = random.value(), r2 = random.value(), r3 = random.value();
  // With the idle alone there is no action to draw.
  if (!a || anim_clip_count < 2) return;
  // The result runs from 1 to anim_clip_count - 1, leaving out the idle. With 5 clips a draw of
  // 0.4 gives round(1.2) + 1 = 2.
  const int k = engine::round_to_int(r2 * static_cast<float>(anim_clip_count - 2)) + 1;
  const bool forward = engine::round_to_int(r3) == 1;
  // The chances are indexed by k itself, while the names are indexed by k - 1. The draw is cut to
  // a whole percent, so 0.305 still passes a chance of 30; an action without an entry gets -1 and
  // does not run.
  if (static_cast<int>(100.0f * r1) > entry_or(clip_run_chance_in_percent, k, -1)) return;
  const std::string& name = action_names[static_cast<std::size_t>(k - 1)];
  engine::AnimationState* s = a->state(name);
  if (!s) return;
  s->speed = forward ? 1.0f : -1.0f;
  // A backward run has to start at the clip's end. A clip already playing keeps its place and just
  // changes direction.
  if (!a->is_playing(name)) s->set_normalized_time(forward ? 0.0f : 1.0f);
  a->blend(name, 1.0f, 0.3f);
}

engine::Task human_idle_anim_handler::Anim_trigger_loop(float loop_period) {
  for (;;) {
    trigger_step();
    co_await engine::wait_seconds(loop_period);
  }
}

// Before its first frame the animator has entered no state yet: the default state is the one to replay.
void anim_rnd_start::on_enabled() {
  auto* animator = game_object().get_component<engine::Animator>();
  if (!animator) return;
  const std::string state = animator->current_state.empty() ? animator->default_state : animator->current_state;
  if (!state.empty()) animator->play(state, world().random.value());
}

void animator_state_behaviour::on_start() {
  auto* animator = game_object().get_component<engine::Animator>();
  if (!animator) {
    world().log.linef("{} on \"{}\": no Animator on the object; state \"{}\" is not heard", type().name,
                      game_object().path(), state);
    return;
  }
  // The link gets a handle and not a plain pointer, since the animator may keep it longer than
  // this component lives.
  animator->add_behaviour(state,
                          std::make_unique<BehaviourLink>(engine::ComponentRef<animator_state_behaviour>{handle()}));
}

void anim_mixer::describe(engine::TypeBuilder<anim_mixer>& t) {
  t.field("state", state_field<anim_mixer>())
      .field("nb_anims", &anim_mixer::nb_anims)
      .field("reroll_chance_percent", &anim_mixer::reroll_chance_percent)
      .field("transition_time", &anim_mixer::transition_time);
}

// With a single animation there is no range to spread over: it sits at 0.
float anim_mixer::value_of(std::int32_t k) const {
  // Spreads the indices evenly over 0 to 1: with 5 animations, index 2 gives 0.5.
  return nb_anims > 1 ? static_cast<float>(k) / static_cast<float>(nb_anims - 1) : 0.0f;
}

std::int32_t anim_mixer::reroll() {
  return chance_reroll(world().random, reroll_chance_percent, current_anim, nb_anims);
}

void anim_mixer::state_exit(engine::Animator&) {
  const std::int32_t k = reroll();
  // Leaving the state only picks the target and notes the time; state_update does the blending.
  // Drawing the pending target again leaves its start time alone, so a blend under way is not
  // restarted.
  if (k != next_anim) {
    reroll_time = world().time.time;
    next_float = value_of(k);
  }
  next_anim = k;
}

void anim_mixer::state_update(engine::Animator& a) {
  if (next_anim == current_anim) return;
  // A blend of no duration is complete at once rather than a division by zero.
  const float progress =
      transition_time > 0.0f ? std::clamp((world().time.time - reroll_time) / transition_time, 0.0f, 1.0f) : 1.0f;
  // From 0 to 0.5 with a transition_time of 2, one second after the draw progress is 0.5 and the
  // value 0.25.
  blend_value = cur_float + (next_float - cur_float) * progress;
  if (blend_value == next_float) {
    current_anim = next_anim;
    cur_float = value_of(next_anim);
  }
  a.set_float(blend_id, blend_value);
}

void reroll_param::describe(engine::RecordFields<reroll_param>& f) {
  f.field("reroll_chance_percent", &reroll_param::reroll_chance_percent)
      .field("reroll_low", &reroll_param::reroll_low)
      .field("reroll_high", &reroll_param::reroll_high);
}

void random_anim_player::describe(engine::TypeBuilder<random_anim_player>& t) {
  t.field("state", state_field<random_anim_player>())
      .field("nb_anims", &random_anim_player::nb_anims)
      .field("rerolls", &random_anim_player::rerolls);
}

std::int32_t random_anim_player::reroll() {
  const float r = world().random.value();
  const reroll_param current = entry_or(rerolls, current_anim, reroll_param{});
  if (r > static_cast<float>(current.reroll_chance_percent)) return current_anim;
  const int p = engine::round_to_int(100.0f * r);
  for (std::size_t i = 0; i < rerolls.size(); ++i) {
    // The ranges are half-open, so with 0 to 30 and 30 to 100 a p of 30 belongs to the second.
    // Where ranges overlap, the earlier entry wins.
    if (rerolls[i].reroll_low <= p && p < rerolls[i].reroll_high) return static_cast<std::int32_t>(i);
  }
  // When no range holds p, the same draw picks the index: with 3 animations, 0.9 gives round(1.8)
  // = 2.
  return engine::round_to_int(r * static_cast<float>(nb_anims - 1));
}

void random_anim_player::machine_exit(engine::Animator& a) {
  // The new index is stored as well as sent, because the next reroll looks up its chance by it.
  current_anim = reroll();
  a.set_integer(choix_id, current_anim);
}

void uniform_random_anim_player::describe(engine::TypeBuilder<uniform_random_anim_player>& t) {
  t.field("state", state_field<uniform_random_anim_player>())
      .field("nb_anims", &uniform_random_anim_player::nb_anims)
      .field("reroll_chance_percent", &uniform_random_anim_player::reroll_chance_percent);
}

std::int32_t uniform_random_anim_player::reroll() {
  return chance_reroll(world().random, reroll_chance_percent, current_anim, nb_anims);
}

void uniform_random_anim_player::machine_exit(engine::Animator& a) {
  current_anim = reroll();
  a.set_integer(choix_id, current_anim);
}

void random_cyclic_anim_player::describe(engine::TypeBuilder<random_cyclic_anim_player>& t) {
  t.field("state", state_field<random_cyclic_anim_player>())
      .field("next_sequence_chance_percent", &random_cyclic_anim_player::next_sequence_chance_percent);
}

void random_cyclic_anim_player::state_exit(engine::Animator& a) {
  // With a chance of 20, a draw of 0.15 gives 15 and sets the trigger, while 0.3 leaves the
  // animator in its present sequence.
  if (100.0f * world().random.value() <= next_sequence_chance_percent) a.set_trigger(next_sequence_id);
}

}  // namespace town
