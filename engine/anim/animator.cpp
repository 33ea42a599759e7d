#include "engine/anim/animator.hpp"

#include "engine/scene/world.hpp"

namespace engine {

void AnimatorState::describe(RecordFields<AnimatorState>& f) {
  f.field("name", &AnimatorState::name)
      .field("entered_by", &AnimatorState::entered_by)
      .field("show", &AnimatorState::show)
      .field("hide", &AnimatorState::hide);
}

void Animator::describe(TypeBuilder<Animator>& t) {
  t.field("speed", &Animator::speed)
      .field("trigger_history", &Animator::trigger_history)
      .field("states", &Animator::states)
      .field("current_state", &Animator::current_state);
}

void Animator::set_trigger(NameId id) {
  trigger_history.push_back(name_of(id));
  for (const AnimatorState& state : states) {
    if (state.entered_by != name_of(id)) continue;
    current_state = state.name;
    for (const ObjectRef& r : state.hide) {
      if (SceneObject* o = r.get()) o->set_active(false);
    }
    for (const ObjectRef& r : state.show) {
      if (SceneObject* o = r.get()) o->set_active(true);
    }
    return;
  }
  triggers_[id] = true;
}

void Animator::reset_trigger(NameId id) { triggers_[id] = false; }

bool Animator::is_trigger_set(NameId id) const {
  auto it = triggers_.find(id);
  return it != triggers_.end() && it->second;
}

bool Animator::consume_trigger(NameId id) {
  const bool was = is_trigger_set(id);
  triggers_[id] = false;
  return was;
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

void register_anim_types() { register_type<Animator>("Animator"); }

}  // namespace engine
