/*
 * Runs a state machine whose current state is a name looked up in `states`. A state is entered by
 * play(), by a trigger that names it in `entered_by`, or by a transition that sample() finds due;
 * all three go through enter(), which limits nesting, and then enter_now(), which does the work.
 * Parameters live in maps keyed by interned ids, so prepare() must have filled in the condition
 * ids and the clip player before transitions are tested. Behaviours are called back in the middle
 * of an entry and may start another one, so names are copied before they are told.
 */
#include "engine/anim/animator.hpp"

#include "engine/scene/world.hpp"

#include <algorithm>

namespace engine {

// `id` is left out because prepare() derives it from `parameter`.
void AnimatorCondition::describe(RecordFields<AnimatorCondition>& f) {
  f.field("parameter", &AnimatorCondition::parameter)
      .field("mode", &AnimatorCondition::mode)
      .field("threshold", &AnimatorCondition::threshold);
}

void AnimatorTransition::describe(RecordFields<AnimatorTransition>& f) {
  f.field("to", &AnimatorTransition::to)
      .field("conditions", &AnimatorTransition::conditions)
      .field("has_exit_time", &AnimatorTransition::has_exit_time)
      .field("exit_time", &AnimatorTransition::exit_time)
      .field("duration", &AnimatorTransition::duration);
}

void AnimatorState::describe(RecordFields<AnimatorState>& f) {
  f.field("name", &AnimatorState::name)
      .field("entered_by", &AnimatorState::entered_by)
      .field("show", &AnimatorState::show)
      .field("hide", &AnimatorState::hide)
      .field("clip", &AnimatorState::clip)
      .field("speed", &AnimatorState::speed)
      .field("transitions", &AnimatorState::transitions);
}

void Animator::describe(TypeBuilder<Animator>& t) {
  t.field("speed", &Animator::speed)
      .field("trigger_history", &Animator::trigger_history)
      .field("states", &Animator::states)
      .field("default_state", &Animator::default_state)
      .field("current_state", &Animator::current_state);
}

// Runs once per set of states: on_start() or the first entry, whichever comes first, does the
// work, and use_controller() clears `prepared_` to have it done again. A transition to an unknown
// state is only logged here; take_transitions() skips it later.
void Animator::prepare() {
  if (prepared_) return;
  prepared_ = true;
  AnimationClips& library = world().singleton<AnimationClips>();
  for (AnimatorState& s : states) {
    for (AnimatorTransition& t : s.transitions) {
      for (AnimatorCondition& c : t.conditions) c.id = intern(c.parameter);
    }
    const bool has_clip = !s.clip.name.empty() || s.clip.inline_clip;
    if (auto c = has_clip ? library.get(world(), s.clip) : nullptr) player_.add(s.name, c).speed = s.speed;
    for (const AnimatorTransition& t : s.transitions) {
      if (!find_state(t.to)) {
        world().log.linef("animator on \"{}\": state \"{}\" has a transition to \"{}\", which does not exist",
                          game_object().path(), s.name, t.to);
      }
    }
  }
  // Bound last, once the clips of all states have been added.
  player_.bind(game_object());
}

void Animator::on_start() {
  prepare();
  // A state entered before the start, by play() or a trigger, is kept instead of being replaced by
  // the default.
  if (current_state.empty() && !default_state.empty()) play(default_state);
}

void Animator::on_enabled() {
  if (auto* s = world().find_service<AnimationService>()) s->add(*this);
}

void Animator::on_disabled() {
  if (auto* s = world().find_service<AnimationService>()) s->remove(*this);
}

const AnimatorState* Animator::find_state(std::string_view name) const {
  for (const AnimatorState& s : states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

namespace {

// "door/opening" is in "door". "doorway" is not, as its character at index 4 is 'w' and not '/',
// and neither is "door" itself, which is no longer than the machine's name.
bool in_machine(const std::string& state, const std::string& machine) {
  return state.size() > machine.size() && state.starts_with(machine) && state[machine.size()] == '/';
}

}  // namespace

template <class F>
void Animator::tell_behaviours(const std::string& state, F&& f) {
  // Behaviours hear in the order they were added. A callback must not call add_behaviour(), since
  // growing the vector invalidates this loop's iterators.
  for (auto& [name, b] : behaviours_) {
    if (name == state || in_machine(state, name)) f(*b);
  }
}

void Animator::tell_machine_exits(const std::string& left, const std::string& entered) {
  for (auto& [name, b] : behaviours_) {
    // With a behaviour on "door", going from "door/opening" to "door/closed" tells nothing, while
    // going to "hall" tells it once. Nested machines are tested each on their own, so leaving
    // "a/b/c" for "a/d" exits "a/b" but not "a".
    if (in_machine(left, name) && !in_machine(entered, name)) b->on_state_machine_exit(*this, name);
  }
}

void Animator::enter(const AnimatorState& s, float normalized_time, float fade_seconds) {
  // Callbacks run inside enter_now(), so a behaviour that enters a state on every entry would
  // recurse without end. The count rises and falls around the call and so equals the present
  // nesting depth.
  if (entering_ == max_nested_deliveries) {
    world().log.linef("animator on \"{}\": state \"{}\" not entered: more than {} state changes nested",
                      game_object().path(), s.name, max_nested_deliveries);
    return;
  }
  ++entering_;
  enter_now(s, normalized_time, fade_seconds);
  --entering_;
}

void Animator::enter_now(const AnimatorState& s, float normalized_time, float fade_seconds) {
  if (!current_state.empty()) {
    // A copy, because an exit callback may enter another state and change `current_state` while
    // the remaining behaviours are still being told.
    const std::string left = current_state;
    tell_behaviours(left, [&](StateBehaviour& b) { b.on_state_exit(*this, left); });
    tell_machine_exits(left, s.name);
  }
  // Set after the exits and before the entry callbacks, so a behaviour sees the old name while
  // leaving and the new one while entering.
  current_state = s.name;
  // Hidden first, so an object in both lists ends up active. References that resolve to nothing
  // are skipped.
  for (const ObjectRef& r : s.hide) {
    if (SceneObject* o = r.get()) o->set_active(false);
  }
  for (const ObjectRef& r : s.show) {
    if (SceneObject* o = r.get()) o->set_active(true);
  }
  prepare();  // a trigger may come before the first frame
  for (AnimationState& st : player_.states()) {
    // The entered state's own clip is left out, so entering a state again restarts it below
    // instead of fading it out.
    if (st.name != s.name && st.enabled) player_.fade(st, 0.0f, fade_seconds, true);
  }
  if (AnimationState* st = player_.find(s.name)) {
    st->set_normalized_time(normalized_time);
    player_.fade(*st, 1.0f, fade_seconds, false);
  }
  tell_behaviours(s.name, [&](StateBehaviour& b) { b.on_state_enter(*this, s.name); });
}

bool Animator::play(std::string_view state, float normalized_time) {
  const AnimatorState* s = find_state(state);
  if (!s) {
    world().log.linef("animator on \"{}\" has no state \"{}\"", game_object().path(), state);
    return false;
  }
  enter(*s, normalized_time, 0.0f);
  return true;
}

void Animator::set_trigger(NameId id) {
  note_trigger(name_of(id));
  for (const AnimatorState& state : states) {
    // The first state with a matching `entered_by` is entered at once, without a fade, and the
    // trigger is not stored. Only a trigger that leads to no state this way waits in `triggers_`
    // for a transition.
    if (state.entered_by != name_of(id)) continue;
    enter(state, 0.0f, 0.0f);
    return;
  }
  triggers_[id] = true;
}

// All conditions must hold, and an empty list does, which lets a transition depend on its exit
// time alone. Parameters never set read as false or 0.
bool Animator::conditions_hold(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    const NameId id = c.id;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::if_true: ok = is_trigger_set(id) || get_bool(id); break;
      case ConditionMode::if_not: ok = !get_bool(id); break;
      case ConditionMode::greater: ok = number(id) > c.threshold; break;
      case ConditionMode::less: ok = number(id) < c.threshold; break;
      // The threshold is a float, so it is truncated to compare int with int.
      case ConditionMode::equals: ok = get_integer(id) == trunc_to_int(c.threshold); break;
      case ConditionMode::not_equal: ok = get_integer(id) != trunc_to_int(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::take_transitions() {
  const AnimatorState* s = find_state(current_state);
  if (!s) return;
  const AnimationState* clip = player_.find(s->name);
  // A state without a clip counts as finished: at 1.0 the default exit time of 1.0 is already
  // reached.
  const float t = clip ? clip->normalized_time() : 1.0f;
  for (const AnimatorTransition& tr : s->transitions) {
    if (tr.has_exit_time && t < tr.exit_time) continue;
    // With neither an exit time nor a condition nothing would hold the transition back, so it is
    // never taken.
    if (!tr.has_exit_time && tr.conditions.empty()) continue;
    if (!conditions_hold(tr)) continue;
    const AnimatorState* to = find_state(tr.to);
    if (!to) continue;
    // Consumed only once the target is known to exist, and before the entry, so a trigger stored
    // again by a behaviour during the entry stays set.
    for (const AnimatorCondition& c : tr.conditions) consume_trigger(c.id);
    enter(*to, 0.0f, tr.duration);
    // At most one transition per sample, the first in list order that is due.
    return;
  }
}

void Animator::sample(float dt) {
  if (!prepared_) return;
  // Before the step, so a state entered now has its clip advanced in the same frame, and the
  // update goes to the state that is current afterwards.
  take_transitions();
  player_.step(world(), game_object(), dt * speed);
  if (!current_state.empty()) {
    const std::string now = current_state;
    tell_behaviours(now, [&](StateBehaviour& b) { b.on_state_update(*this, now); });
  }
}

const AnimationState* Animator::current_clip_state() const {
  for (const AnimationState& s : player_.states()) {
    if (s.name == current_state) return &s;
  }
  return nullptr;
}

std::vector<std::string> Animator::clip_names() const {
  std::vector<std::string> out;
  for (const AnimationState& s : player_.states()) {
    if (s.clip && std::find(out.begin(), out.end(), s.clip->name) == out.end()) out.push_back(s.clip->name);
  }
  return out;
}

void Animator::add_behaviour(std::string state_or_machine, std::unique_ptr<StateBehaviour> b) {
  behaviours_.emplace_back(std::move(state_or_machine), std::move(b));
}

// Once full, the oldest entry's string is rotated to the back and reused for the newest.
void Animator::note_trigger(const std::string& name) {
  if (trigger_history.size() < max_trigger_history) {
    trigger_history.push_back(name);
    return;
  }
  std::rotate(trigger_history.begin(), trigger_history.begin() + 1, trigger_history.end());
  trigger_history.back() = name;
}

void Animator::use_controller(const Animator& from) {
  states = from.states;
  default_state = from.default_state;
  // Cleared so that play() below sends no exit for a state of the old controller. Behaviours are
  // kept and match the new states by name.
  current_state.clear();
  player_ = ClipPlayer{};
  prepared_ = false;
  if (!started()) return;  // the start enters the default state
  prepare();
  if (!default_state.empty()) play(default_state);
}

bool Animator::is_trigger_set(NameId id) const {
  auto it = triggers_.find(id);
  return it != triggers_.end() && it->second;
}

bool Animator::consume_trigger(NameId id) {
  const bool was = is_trigger_set(id);
  triggers_[id] = false;
  return was;
}

float Animator::number(NameId id) const {
  // Tests for presence and not value, so a float set to 0 still wins over an int of the same name.
  return floats_.contains(id) ? get_float(id) : static_cast<float>(get_integer(id));
}

bool Animator::get_bool(NameId id) const {
  auto it = bools_.find(id);
  return it != bools_.end() && it->second;
}

float Animator::get_float(NameId id) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

int Animator::get_integer(NameId id) const {
  auto it = ints_.find(id);
  return it == ints_.end() ? 0 : it->second;
}

}  // namespace engine
