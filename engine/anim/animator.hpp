#pragma once
// The state-machine animator: parameters (int, float, bool, trigger), states that play clips and
// show or hide objects, transitions on conditions with exit times, sub-state machines by path
// ("door/opening"), and behaviours that hear a state's entry, every frame and exit. A set trigger
// that no transition takes stays set until something consumes or resets it.
#include "engine/anim/animation.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The triggers the state dump shows: the latest only, so that a long run keeps a small record.
inline constexpr std::size_t max_trigger_history = 64;

enum class ConditionMode { if_true, if_not, greater, less, equals, not_equal };
constexpr std::array<std::string_view, 6> enum_names(ConditionMode) {
  return {"if", "if_not", "greater", "less", "equals", "not_equal"};
}

struct AnimatorCondition {
  static void describe(RecordFields<AnimatorCondition>& f);
  std::string parameter;
  ConditionMode mode = ConditionMode::if_true;
  float threshold = 0.0f;
  NameId id = 0;  // of `parameter`, set when the animator starts: conditions are tested every frame
};

struct AnimatorTransition {
  static void describe(RecordFields<AnimatorTransition>& f);
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool has_exit_time = false;
  float exit_time = 1.0f;  // normalised time of the source state
  float duration = 0.0f;   // seconds of cross-fade
};

// A state: entering plays its clip (if any) and shows and hides objects. `entered_by` names a
// trigger that leads into it from any state.
struct AnimatorState {
  static void describe(RecordFields<AnimatorState>& f);

  std::string name;  // "machine/state" inside a sub-state machine
  std::string entered_by;
  std::vector<ObjectRef> show;
  std::vector<ObjectRef> hide;
  ClipRef clip;
  float speed = 1.0f;
  std::vector<AnimatorTransition> transitions;
};

class Animator;

// Code attached to a state by name; a state machine's name ("door") hears all its states.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void on_state_enter(Animator&, const std::string& /*state*/) {}
  virtual void on_state_update(Animator&, const std::string& /*state*/) {}
  virtual void on_state_exit(Animator&, const std::string& /*state*/) {}
  // Heard by a behaviour attached to a sub-state machine when the animator goes from one of its states to a state
  // outside it; moves between its own states do not count.
  virtual void on_state_machine_exit(Animator&, const std::string& /*machine*/) {}
};

class Animator : public AnimatedComponent {
 public:
  static void describe(TypeBuilder<Animator>& t);

  // Ids stand for parameter names so that per-frame callers need no string lookups.
  static NameId string_to_hash(std::string_view name) { return intern(name); }

  void set_trigger(NameId id);
  bool is_trigger_set(NameId id) const;
  // Clears a set trigger and reports whether it was set, as a transition that fires on it does.
  bool consume_trigger(NameId id);
  void set_bool(NameId id, bool v) { bools_[id] = v; }
  bool get_bool(NameId id) const;
  void set_float(NameId id, float v) { floats_[id] = v; }
  float get_float(NameId id) const;
  void set_integer(NameId id, int v) { ints_[id] = v; }
  int get_integer(NameId id) const;

  // Enters a state (again) at a normalised time; false, with a line logged, when there is none.
  bool play(std::string_view state, float normalized_time = 0.0f);
  // The clip state of the current state, or nullptr when it plays no clip.
  const AnimationState* current_clip_state() const;
  // The names of the clips the states play, once each, in state order.
  std::vector<std::string> clip_names() const;
  void add_behaviour(std::string state_or_machine, std::unique_ptr<StateBehaviour> b);
  // Takes the states of another animator's controller and starts in its default state; the
  // parameters stay.
  void use_controller(const Animator& from);

  // The last max_trigger_history triggers set, oldest first, for the state dump and tests.
  std::vector<std::string> trigger_history;
  float speed = 1.0f;
  std::vector<AnimatorState> states;
  std::string default_state;
  std::string current_state;

  void on_start() override;
  void on_enabled() override;
  void on_disabled() override;
  void sample(float dt) override;

 private:
  const AnimatorState* find_state(std::string_view name) const;
  void enter(const AnimatorState& s, float normalized_time, float fade_seconds);
  void enter_now(const AnimatorState& s, float normalized_time, float fade_seconds);
  void note_trigger(const std::string& name);
  float number(NameId id) const;  // a float parameter, else an int one
  bool conditions_hold(const AnimatorTransition& t);
  void take_transitions();
  template <class F>
  void tell_behaviours(const std::string& state, F&& f);
  void tell_machine_exits(const std::string& left, const std::string& entered);
  void prepare();

  ClipPlayer player_;
  bool prepared_ = false;
  // Entries in progress: a behaviour may enter a state again from an entry or exit, and past
  // max_nested_deliveries the entry is refused, as a message nested that deep is.
  std::size_t entering_ = 0;
  std::vector<std::pair<std::string, std::unique_ptr<StateBehaviour>>> behaviours_;
  std::map<NameId, bool> triggers_;
  std::map<NameId, bool> bools_;
  std::map<NameId, float> floats_;
  std::map<NameId, int> ints_;
};

}  // namespace engine
