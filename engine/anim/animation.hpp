#pragma once
// Clip animation: clips key the transforms of an object's descendants by child path, key floats,
// and call handlers by name at points of the clip. The animation service advances every playing
// state and writes the sampled transforms in the animate stage.
#include "engine/assets/clip_data.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/service.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Log;

// What blend-shape curves drive, found on the curve's object: the skinned renderer, which this
// service does not otherwise know.
class BlendShapeTarget {
 public:
  virtual void set_blend_shape_weight(int shape, float weight) = 0;

 protected:
  ~BlendShapeTarget() = default;
};

// A clip named by a scene ("door_swing" for anim/door_swing.json) or written inline.
struct ClipRef {
  std::string name;
  std::shared_ptr<const AnimationClip> inline_clip;
};

template <>
struct FieldCodec<ClipRef> : PlainCopy<ClipRef> {
  static FieldError read(ClipRef& v, const Json& j, const FieldReader&);
  static Json write(const ClipRef& v) { return v.name; }
};

// Clip files under the content folder, read once; a file that cannot be read logs one line and
// gives nullptr from then on.
class AnimationClips {
 public:
  std::shared_ptr<const AnimationClip> get(World& world, const ClipRef& ref);

 private:
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
  std::set<std::string> failed_;
};

enum class AnimationBlendMode { blend, additive };
constexpr std::array<std::string_view, 2> enum_names(AnimationBlendMode) { return {"blend", "additive"}; }

struct AnimationState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float time = 0.0f;   // seconds
  float speed = 1.0f;  // negative plays backward
  float weight = 1.0f;
  bool enabled = false;  // playing
  AnimationBlendMode blend_mode = AnimationBlendMode::blend;

  float length() const { return clip ? clip->length : 0.0f; }
  float normalized_time() const { return length() > 0.0f ? time / length() : 0.0f; }
  void set_normalized_time(float t) { time = t * length(); }

 private:
  friend class ClipPlayer;
  float fade_target_ = 1.0f;
  float fade_rate_ = 0.0f;  // weight per second; 0 when not fading
  bool stop_after_fade_ = false;
  bool warned_zero_length_ = false;
  std::vector<std::uint32_t> targets_;        // per curve: index into the player's targets
  std::vector<std::uint32_t> shape_targets_;  // per blend-shape curve: index into the player's shape targets
  std::vector<bool> warned_events_;           // per event: "nobody answers" logged once
};

// The states of one animated object and the descendants their curves move.
class ClipPlayer {
 public:
  AnimationState& add(std::string name, std::shared_ptr<const AnimationClip> clip);
  AnimationState* find(std::string_view name);
  std::vector<AnimationState>& states() { return states_; }
  const std::vector<AnimationState>& states() const { return states_; }
  // Resolves every state's curves against the object's descendants; the per-frame work then
  // touches only the resolved targets.
  void bind(SceneObject& root);
  // Times, fades and events, then the blended pose written to the targets.
  void step(World& world, SceneObject& owner, float dt);
  float float_value(std::string_view name) const;
  bool any_enabled() const;
  // Plays the state and moves its weight to `target` over `seconds`; one faded to 0 may stop there.
  void fade(AnimationState& s, float target, float seconds, bool stop_after);

 private:
  struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    float wp = 0.0f, wr = 0.0f, ws = 0.0f;  // weights gathered so far
  };
  static std::vector<Pose>& pose_buffer();
  void advance(World& world, SceneObject& owner, AnimationState& s, float dt);
  void fire_events(World& world, SceneObject& owner, AnimationState& s, float from, float to);
  void accumulate(const AnimationState& s, std::vector<Pose>& poses);
  void add_offsets(const AnimationState& s, std::vector<Pose>& poses);
  void write_pose(const std::vector<Pose>& poses);
  void bind_shapes(SceneObject& root, AnimationState& s);
  void accumulate_shapes(const AnimationState& s);
  void write_shapes();

  // A blend shape some clip keys, on the renderer found at binding, and its weight being blended.
  struct ShapeTarget {
    ComponentHandle component;
    BlendShapeTarget* target = nullptr;  // the component, while `component` names it
    int shape = 0;
    float sum = 0.0f, weight = 0.0f;
  };
  std::vector<ShapeTarget> shape_targets_;

  std::vector<AnimationState> states_;
  std::vector<ObjectRef> targets_;  // the descendants the curves move, each once
  // Each target's local transform when bound: what additive states add to where no blended state
  // keys it, so that they never add to their own pose of the last frame.
  struct Rest {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  std::vector<Rest> rest_;
  std::vector<std::pair<std::string, float>> floats_;
};

// A component the animation service samples once per frame.
class AnimatedComponent : public Component {
 public:
  virtual void sample(float dt) = 0;
};

// A clip-animated object: its states by clip name, one default clip.
class Animation : public AnimatedComponent {
 public:
  static void describe(TypeBuilder<Animation>& t);

  ClipRef clip;  // the default clip
  std::vector<ClipRef> clips;
  bool play_automatically = true;

  // Plays a state from where its time stands and stops the others; "" is the default clip.
  bool play(std::string_view name = {});
  // Moves a state's weight to `target` over `seconds`, playing it.
  void blend(std::string_view name, float target, float seconds);
  // Fades a state in and every other out over `seconds`.
  void cross_fade(std::string_view name, float seconds);
  bool is_playing() const;
  bool is_playing(std::string_view name) const;
  AnimationState* state(std::string_view name);
  AnimationState* default_state();
  int clip_count();
  float float_value(std::string_view name) const { return player_.float_value(name); }
  void sample(float dt) override;

  void on_start() override;
  void on_enabled() override;
  void on_disabled() override;

 private:
  void load_states();
  ClipPlayer player_;
  std::string default_name_;
  bool loaded_ = false;
};

// Advances clip animations and animators once per frame, in the order they were enabled.
class AnimationService : public Service {
 public:
  void animate(World& world) override;
  void add(AnimatedComponent& c);
  void remove(AnimatedComponent& c);
  std::size_t count() const { return list_.size(); }

 private:
  std::vector<ComponentHandle> list_;
  bool holes_ = false;
};

}  // namespace engine
