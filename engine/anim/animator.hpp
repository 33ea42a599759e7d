#pragma once
// The state-machine animator's parameters, triggers and states. A set trigger that no state is
// entered by stays set until something consumes or resets it.
#include "engine/scene/component.hpp"
#include "engine/scene/field_codecs.hpp"

#include <map>
#include <string>
#include <vector>

namespace engine {

// A state the animator enters when a trigger is set; entering shows and hides objects, as the
// clips of a state would. Clips, blending and timing join with the animation service.
struct AnimatorState {
  static void describe(RecordFields<AnimatorState>& f);

  std::string name;
  std::string entered_by;  // the trigger that leads into this state
  std::vector<ObjectRef> show;
  std::vector<ObjectRef> hide;
};

class Animator : public Component {
 public:
  static void describe(TypeBuilder<Animator>& t);

  // Ids stand for parameter names so that per-frame callers need no string lookups.
  static NameId string_to_hash(std::string_view name) { return intern(name); }

  void set_trigger(NameId id);
  void reset_trigger(NameId id);
  bool is_trigger_set(NameId id) const;
  // Clears a set trigger and reports whether it was set, as a transition that fires on it does.
  bool consume_trigger(NameId id);
  void set_bool(NameId id, bool v) { bools_[id] = v; }
  bool get_bool(NameId id) const;
  void set_float(NameId id, float v) { floats_[id] = v; }
  float get_float(NameId id) const;
  void set_integer(NameId id, int v) { ints_[id] = v; }
  int get_integer(NameId id) const;

  // Every trigger set so far, in order, for the state dump and tests.
  std::vector<std::string> trigger_history;
  float speed = 1.0f;
  std::vector<AnimatorState> states;
  std::string current_state;

 private:
  std::map<NameId, bool> triggers_;
  std::map<NameId, bool> bools_;
  std::map<NameId, float> floats_;
  std::map<NameId, int> ints_;
};

void register_anim_types();

}  // namespace engine
