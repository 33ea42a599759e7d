/*
 * Plays keyed clips on a scene object's descendants. Animation loads its states once, through the
 * world's AnimationClips cache, and binds them; binding turns curve paths into indices, so every
 * state must be added before it. Each frame AnimationService samples its components, and a step
 * moves times and fades, fires events, mixes the blended states, adds the additive ones on top,
 * writes the result and only then stops finished states. The per-state index lists run parallel to
 * the clip's curves, and the pose buffer and rest poses run parallel to the player's targets.
 */
#include "engine/anim/animation.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Clip files are small: a name of a device or a huge file is refused before it is parsed.
constexpr std::uintmax_t max_clip_file_bytes = 4u << 20;

// Held before the first key and after the last; a zero span takes the later key.
template <class Key, class Lerp>
auto sample_keys(const std::vector<Key>& keys, float t, Lerp lerp) {
  // The keys must not be empty and must be sorted by time. These two returns also ensure that the
  // search below finds a key with another before it, so `hi - 1` is valid. With keys at 0, 1 and 3
  // and t = 1.5, hi is the key at 3, lo the key at 1, and the fraction is 0.25.
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Key& k) { return x < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  return span > 0.0f ? lerp(lo->value, hi->value, (t - lo->time) / span) : hi->value;
}

Vec3 sample(const std::vector<VecKey>& keys, float t) {
  return sample_keys(keys, t, [](const Vec3& a, const Vec3& b, float x) { return glm::mix(a, b, x); });
}

// The slerp of the math library with the parts that depend on the keys alone read from the span.
Quat slerp_span(const Quat& x, const RotationSpan& s, float a) {
  a = std::clamp(a, 0.0f, 1.0f);
  // A linear span is left to glm::slerp, so the division by the stored sine below is made only for
  // the other spans.
  if (s.linear) return glm::slerp(x, s.to, a);
  return (std::sin((1.0f - a) * s.angle) * x + std::sin(a * s.angle) * s.to) / s.sin_angle;
}

// Samples the rotation keys of a curve, which must not be empty. Span i covers key i to key i + 1,
// so the index of `lo` picks it. The spans are used only when there are as many as keys; otherwise
// a full slerp between the two keys is made.
Quat sample(const TransformCurve& c, float t) {
  const std::vector<QuatKey>& keys = c.rotation;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const QuatKey& k) { return x < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  if (!(span > 0.0f)) return hi->value;
  const float a = (t - lo->time) / span;
  if (c.rotation_spans.size() != keys.size()) return engine::slerp(lo->value, hi->value, a);
  return slerp_span(lo->value, c.rotation_spans[static_cast<std::size_t>(lo - keys.begin())], a);
}

float sample(const std::vector<FloatKey>& keys, float t) {
  return sample_keys(keys, t, [](float a, float b, float x) { return a + (b - a) * x; });
}

// Takes one path segment per turn: "arm/hand" looks up "arm" under the root, then "hand" under
// that. An empty path is the root itself, and the first missing child ends the walk with null.
SceneObject* descendant(SceneObject& root, std::string_view path) {
  SceneObject* o = &root;
  while (o && !path.empty()) {
    const std::size_t slash = path.find('/');
    o = o->find_child(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return o;
}

}  // namespace

FieldError FieldCodec<ClipRef>::read(ClipRef& v, const Json& j, const FieldReader&) {
  if (j.is_string()) {
    v.name = j.get<std::string>();
    // An inline clip wins over the name in AnimationClips::get, so one left from an earlier read
    // would hide the new name.
    v.inline_clip.reset();
    return {};
  }
  auto clip = std::make_shared<AnimationClip>();
  // Parsed into a fresh clip, so that a failed read leaves `v` as it was.
  if (FieldError e = AnimationClip::from_json(*clip, j)) return e;
  v.name = clip->name;
  v.inline_clip = std::move(clip);
  return {};
}

// Looks in order at the inline clip, the names that failed, the clips already read, and last the
// file. Users of one name share one clip. A name that failed is not tried again while this object
// lives, even if the file appears later. A name ending in ".json" is taken as the asset path as it
// stands.
std::shared_ptr<const AnimationClip> AnimationClips::get(World& world, const ClipRef& ref) {
  if (ref.inline_clip) return ref.inline_clip;
  if (ref.name.empty() || failed_.contains(ref.name)) return nullptr;
  if (auto it = clips_.find(ref.name); it != clips_.end()) return it->second;
  const std::string asset = ref.name.ends_with(".json") ? ref.name : "anim/" + ref.name + ".json";
  std::filesystem::path file;
  std::string text;
  auto clip = std::make_shared<AnimationClip>();
  clip->name = ref.name;
  std::optional<std::string> err = world.singleton<Assets>().locate(asset, file);
  if (!err) err = read_whole_file(file, max_clip_file_bytes, text);
  if (!err) {
    // With exceptions turned off, malformed text gives a discarded value, which becomes an
    // ordinary error below.
    const Json j = Json::parse(text, nullptr, false);
    err = j.is_discarded() ? std::optional<std::string>("not valid JSON") : AnimationClip::from_json(*clip, j);
  }
  if (err) {
    world.log.linef("animation clip \"{}\" cannot be read: {}", ref.name, *err);
    failed_.insert(ref.name);
    return nullptr;
  }
  clips_[ref.name] = clip;
  return clip;
}

// A name already present returns its existing state and the clip passed in is dropped, so the
// first one wins. Growing the vector may move the states: pointers and references from earlier
// calls do not outlive a new state. A state added after bind() has no target indices until the
// next bind.
AnimationState& ClipPlayer::add(std::string name, std::shared_ptr<const AnimationClip> clip) {
  if (AnimationState* s = find(name)) return *s;
  AnimationState& s = states_.emplace_back();
  s.name = std::move(name);
  s.clip = std::move(clip);
  return s;
}

AnimationState* ClipPlayer::find(std::string_view name) {
  for (AnimationState& s : states_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

bool ClipPlayer::any_enabled() const {
  return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

void ClipPlayer::bind(SceneObject& root) {
  targets_.clear();
  shape_targets_.clear();
  floats_.clear();
  for (AnimationState& s : states_) {
    s.targets_.clear();
    if (!s.clip) continue;
    // One flag per event, since fire_events indexes this list by the event's position in the clip.
    s.warned_events_.assign(s.clip->events.size(), false);
    for (const TransformCurve& c : s.clip->curves) {
      c.prepare_spans();
      SceneObject* o = descendant(root, c.path);
      if (!o) {
        root.world().log.linef("animation clip \"{}\" on \"{}\": no descendant \"{}\"; its curve moves nothing",
                               s.clip->name, root.path(), c.path);
      }
      // A missing descendant still gets an entry, under an empty reference, so that
      // `s.targets_[i]` keeps matching curve i. write_pose passes over it.
      const ObjectRef ref = o ? o->ref() : ObjectRef{};
      auto it = std::find(targets_.begin(), targets_.end(), ref);
      // Curves of different states on one object share an index, and that is how their poses meet
      // in one entry to be blended.
      if (it == targets_.end()) it = targets_.insert(targets_.end(), ref);
      s.targets_.push_back(static_cast<std::uint32_t>(it - targets_.begin()));
    }
    bind_shapes(root, s);
    for (const FloatCurve& f : s.clip->floats) {
      auto same = [&](const auto& p) { return p.first == f.name; };
      if (std::none_of(floats_.begin(), floats_.end(), same)) floats_.emplace_back(f.name, 0.0f);
    }
  }
  // Taken from the objects as they stand now, so binding should happen before anything has posed
  // them. One entry per target, in the same order.
  rest_.clear();
  for (const ObjectRef& r : targets_) {
    const SceneObject* o = r.get();
    rest_.push_back(o ? Rest{o->local_position(), o->local_rotation()} : Rest{});
  }
}

// A curve whose object or renderer is missing drives nothing, with one line as a transform curve's.
void ClipPlayer::bind_shapes(SceneObject& root, AnimationState& s) {
  s.shape_targets_.clear();
  for (const BlendShapeCurve& c : s.clip->shapes) {
    ShapeTarget t;
    t.shape = c.shape;
    if (SceneObject* o = descendant(root, c.path)) {
      // The first component that takes blend shapes is used. Its handle is kept beside the raw
      // pointer so that write_shapes can tell when the component is gone.
      for (std::size_t i = 0; i < o->component_count() && !t.target; ++i) {
        t.target = dynamic_cast<BlendShapeTarget*>(o->component(i));
        if (t.target) t.component = o->component(i)->handle();
      }
    }
    if (!t.target) {
      root.world().log.linef("animation clip \"{}\" on \"{}\": no blend shapes on \"{}\"; its curve moves nothing",
                             s.clip->name, root.path(), c.path);
    }
    auto it = std::find_if(shape_targets_.begin(), shape_targets_.end(), [&](const ShapeTarget& x) {
      return x.component == t.component && x.target == t.target && x.shape == t.shape;
    });
    if (it == shape_targets_.end()) it = shape_targets_.insert(shape_targets_.end(), t);
    s.shape_targets_.push_back(static_cast<std::uint32_t>(it - shape_targets_.begin()));
  }
}

// Gathers the weighted sum and the total weight for each shape; write_shapes divides them. A state
// of weight 1 giving 80 and one of weight 0.5 giving 20 come to 90 / 1.5 = 60.
void ClipPlayer::accumulate_shapes(const AnimationState& s) {
  for (std::size_t i = 0; i < s.clip->shapes.size(); ++i) {
    const BlendShapeCurve& c = s.clip->shapes[i];
    if (c.weights.empty()) continue;
    ShapeTarget& t = shape_targets_[s.shape_targets_[i]];
    t.sum += s.weight;
    t.weight += sample(c.weights, s.time) * s.weight;
  }
}

// Each shape takes the weighted mean of the states that key it.
void ClipPlayer::write_shapes() {
  for (ShapeTarget& t : shape_targets_) {
    // The handle is asked before the pointer is used, as the pointer alone does not show that the
    // component was destroyed. A shape that no state drove this frame keeps its last weight.
    if (t.sum > 0.0f && t.target && t.component.get()) t.target->set_blend_shape_weight(t.shape, t.weight / t.sum);
    // These sums live on between frames, unlike the pose buffer, which step() refills, so they
    // must be cleared here.
    t.sum = t.weight = 0.0f;
  }
}

// An unknown name reads as 0, the same as a float that no playing state drives.
float ClipPlayer::float_value(std::string_view name) const {
  for (const auto& [n, v] : floats_) {
    if (n == name) return v;
  }
  return 0.0f;
}

// Fires the events passed between two times. Going from 0.4 to 0.5 fires an event at 0.5, and
// going on to 0.6 does not fire it again. An event at 0 would fall outside the open start, so it
// has its own case when playback leaves 0 forward. Equal times fire nothing.
void ClipPlayer::fire_events(World& world, SceneObject& owner, AnimationState& s, float from, float to) {
  const auto& events = s.clip->events;
  const float lo = std::min(from, to), hi = std::max(from, to);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const AnimationEvent& e = events[i];
    // Half-open in the direction of travel, so that an event on a boundary fires once.
    const bool inside = from <= to ? (e.time > lo && e.time <= hi) || (e.time == 0.0f && from == 0.0f && to > 0.0f)
                                   : (e.time < hi && e.time >= lo);
    if (!inside) continue;
    if (world.send(owner, e.function, e.argument) == 0 && !s.warned_events_[i]) {
      s.warned_events_[i] = true;
      world.log.linef("animation event \"{}\" of clip \"{}\" on \"{}\" has no handler", e.function, s.clip->name,
                      owner.path());
    }
  }
}

void ClipPlayer::advance(World& world, SceneObject& owner, AnimationState& s, float dt) {
  if (s.fade_rate_ != 0.0f) {
    const float step = s.fade_rate_ * dt;
    // The rate has no sign; the side of the target the weight is on gives the direction. min and
    // max land exactly on the target, which makes the equality test below dependable.
    s.weight = s.weight < s.fade_target_ ? std::min(s.weight + step, s.fade_target_)
                                         : std::max(s.weight - step, s.fade_target_);
    if (s.weight == s.fade_target_) s.fade_rate_ = 0.0f;
  }
  const float len = s.length();
  // Returns before the fmod below could divide by zero. step() then shows the pose at time 0 and
  // stops the state.
  if (len <= 0.0f) {
    if (!s.warned_zero_length_) {
      s.warned_zero_length_ = true;
      world.log.linef("animation clip \"{}\" on \"{}\" has zero length: it shows its first pose and stops",
                      s.clip->name, owner.path());
    }
    s.time = 0.0f;
    return;
  }
  const float from = s.time;
  float to = from + s.speed * dt;
  if (s.clip->loop) {
    // A wrap fires events in two parts: up to the end it left by, then on from the other end. With
    // length 2, time 1.9 and a step of 0.3, that is 1.9 to 2, then 0 to 0.2. Backward from 0.1 by
    // 0.3, fmod gives -0.2, which becomes 1.8. A time exactly at the length does not wrap until
    // the next step.
    if (to > len || to < 0.0f) {
      fire_events(world, owner, s, from, to > len ? len : 0.0f);
      to = std::fmod(to, len);
      if (to < 0.0f) to += len;
      fire_events(world, owner, s, s.speed > 0.0f ? 0.0f : len, to);
    } else {
      fire_events(world, owner, s, from, to);
    }
  } else {
    // Held at the end it reached, where step() recognizes it and stops the state.
    to = std::clamp(to, 0.0f, len);
    fire_events(world, owner, s, from, to);
  }
  s.time = to;
}

// The pose being blended, of one player at a time: players step one after another on the main
// thread, so one buffer serves them all and stays in cache.
std::vector<ClipPlayer::Pose>& ClipPlayer::pose_buffer() {
  static std::vector<Pose> buffer;
  return buffer;
}

// Keeps a running weighted mean, so the weights need not add up to 1. Positions 0, 4 and 10 with
// weights 1, 1 and 2 go 0, then 2, then 6, which is 24 / 4. A total equal to `w` marks the first
// contribution, which is taken whole. Position, rotation and scale have separate totals because a
// curve may key only some of them. step() passes only weights above 0.
void ClipPlayer::accumulate(const AnimationState& s, std::vector<Pose>& poses) {
  const float w = s.weight;
  for (std::size_t i = 0; i < s.clip->curves.size(); ++i) {
    const TransformCurve& c = s.clip->curves[i];
    Pose& t = poses[s.targets_[i]];
    if (!c.position.empty()) {
      t.wp += w;
      t.position = t.wp == w ? sample(c.position, s.time) : glm::mix(t.position, sample(c.position, s.time), w / t.wp);
    }
    if (!c.rotation.empty()) {
      t.wr += w;
      t.rotation = t.wr == w ? sample(c, s.time) : slerp(t.rotation, sample(c, s.time), w / t.wr);
    }
    if (!c.scale.empty()) {
      t.ws += w;
      t.scale = t.ws == w ? sample(c.scale, s.time) : glm::mix(t.scale, sample(c.scale, s.time), w / t.ws);
    }
  }
}

// An additive state moves its targets by how far its pose has come from the clip's first frame,
// from this frame's blended pose or, where no blended state keys the target, from its rest.
void ClipPlayer::add_offsets(const AnimationState& s, std::vector<Pose>& poses) {
  const float w = s.weight;
  for (std::size_t i = 0; i < s.clip->curves.size(); ++i) {
    const TransformCurve& c = s.clip->curves[i];
    Pose& t = poses[s.targets_[i]];
    const Rest& rest = rest_[s.targets_[i]];
    if (!c.position.empty()) {
      // Setting the total to 1 makes write_pose write this target, and lets a second additive
      // state build on the first instead of starting from rest again. With rest 5, first key 2,
      // sample 3 and weight 0.5, the result is 5.5.
      if (t.wp == 0.0f) t.position = rest.position, t.wp = 1.0f;
      t.position += (sample(c.position, s.time) - c.position.front().value) * w;
    }
    if (!c.rotation.empty()) {
      if (t.wr == 0.0f) t.rotation = rest.rotation, t.wr = 1.0f;
      const Quat delta = sample(c, s.time) * glm::inverse(c.rotation.front().value);
      // Slerping from the identity scales the turn by the weight. The turn is multiplied on the
      // left because `delta` was formed as sample times inverse of the first key.
      t.rotation = slerp(Quat{1, 0, 0, 0}, delta, w) * t.rotation;
    }
  }
}

// Writes only the channels that gathered weight, so whatever no playing state keys stays as other
// code set it. Targets destroyed since binding are skipped.
void ClipPlayer::write_pose(const std::vector<Pose>& poses) {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    SceneObject* o = targets_[i].get();
    if (!o) continue;
    const Pose& t = poses[i];
    if (t.wp > 0.0f && t.wr > 0.0f) {
      o->set_local_position_and_rotation(t.position, t.rotation);
    } else if (t.wp > 0.0f) {
      o->set_local_position(t.position);
    } else if (t.wr > 0.0f) {
      o->set_local_rotation(t.rotation);
    }
    if (t.ws > 0.0f) o->set_local_scale(t.scale);
  }
}

void ClipPlayer::step(World& world, SceneObject& owner, float dt) {
  for (AnimationState& s : states_) {
    if (s.enabled && s.clip) advance(world, owner, s, dt);
  }
  // Floats are summed afresh each frame, so one whose states have stopped falls back to 0.
  for (auto& f : floats_) f.second = 0.0f;
  std::vector<Pose>& pose = pose_buffer();
  // The buffer is shared between players, so it is resized to this one's targets and cleared of
  // the last pose.
  pose.assign(targets_.size(), Pose{});
  for (const AnimationState& s : states_) {
    if (!s.enabled || !s.clip || s.weight <= 0.0f) continue;
    if (s.blend_mode == AnimationBlendMode::blend) {
      accumulate(s, pose);
      accumulate_shapes(s);
    }
    // Both blend modes add to floats, and the sum is not divided by the weights: values 2 and 4 at
    // weight 0.5 each give 3, at weight 1 each they give 6.
    for (const FloatCurve& f : s.clip->floats) {
      for (auto& [n, v] : floats_) {
        if (n == f.name) v += f.curve.evaluate(s.time) * s.weight;
      }
    }
  }
  // A second pass, because offsets must go on top of the finished blend whatever the order of the
  // states.
  for (const AnimationState& s : states_) {
    if (s.enabled && s.clip && s.weight > 0.0f && s.blend_mode == AnimationBlendMode::additive) add_offsets(s, pose);
  }
  write_pose(pose);
  write_shapes();
  // A clip that reached its end has shown its last pose: it stops, as does a state faded out.
  for (AnimationState& s : states_) {
    if (!s.enabled || !s.clip) continue;
    // The end depends on the direction: the length when playing forward, 0 when playing backward.
    // A state with speed 0 and a positive length does not end by itself.
    const bool at_end =
        s.length() <= 0.0f ||
        (!s.clip->loop && ((s.speed > 0.0f && s.time >= s.length()) || (s.speed < 0.0f && s.time <= 0.0f)));
    if (at_end || (s.stop_after_fade_ && s.fade_rate_ == 0.0f && s.weight <= 0.0f)) s.enabled = false;
  }
}

void ClipPlayer::fade(AnimationState& s, float target, float seconds, bool stop_after) {
  // A stopped state fades in from nothing.
  if (!s.enabled) s.weight = 0.0f;
  s.enabled = true;
  s.fade_target_ = target;
  s.stop_after_fade_ = stop_after;
  if (seconds <= 0.0f) {
    s.weight = target;
    s.fade_rate_ = 0.0f;
    return;
  }
  // Spreads the remaining distance over the time given: from 0.25 to 1 in 0.5 seconds is 1.5 per
  // second. advance() finds the direction itself.
  s.fade_rate_ = std::abs(target - s.weight) / seconds;
  if (s.fade_rate_ == 0.0f) s.weight = target;
}

void Animation::describe(TypeBuilder<Animation>& t) {
  t.field("clip", &Animation::clip)
      .field("clips", &Animation::clips)
      .field("play_automatically", &Animation::play_automatically);
}

// Runs once, from on_start or from the first call that needs the states, so later changes to
// `clip` or `clips` have no effect. A state takes the clip's own name if it has one, otherwise the
// name in the reference. The binding comes last because it sizes the index lists of the states
// present.
void Animation::load_states() {
  if (loaded_) return;
  loaded_ = true;
  AnimationClips& library = world().singleton<AnimationClips>();
  auto add = [&](const ClipRef& r) {
    if (r.name.empty() && !r.inline_clip) return std::string{};
    auto c = library.get(world(), r);
    std::string name = c && !c->name.empty() ? c->name : r.name;
    if (c) player_.add(name, c);
    return name;
  };
  default_name_ = add(clip);
  for (const ClipRef& r : clips) add(r);
  player_.bind(game_object());
}

void Animation::on_start() {
  load_states();
  if (play_automatically) play();
}

void Animation::on_enabled() {
  if (auto* s = world().find_service<AnimationService>()) s->add(*this);
}

void Animation::on_disabled() {
  if (auto* s = world().find_service<AnimationService>()) s->remove(*this);
}

// States are added only while loading, so the pointer returned stays good for as long as the
// component does.
AnimationState* Animation::state(std::string_view name) {
  load_states();
  return player_.find(name.empty() ? std::string_view(default_name_) : name);
}

AnimationState* Animation::default_state() { return state({}); }

int Animation::clip_count() {
  load_states();
  return static_cast<int>(player_.states().size());
}

// Returns false and leaves the others playing if there is no such state. The time is not reset: a
// clip that stopped at its end shows its last pose for one step and stops again, unless the caller
// first sets its time back.
bool Animation::play(std::string_view name) {
  AnimationState* s = state(name);
  if (!s) return false;
  for (AnimationState& other : player_.states()) {
    if (&other != s) other.enabled = false;
  }
  player_.fade(*s, 1.0f, 0.0f, false);
  return true;
}

void Animation::blend(std::string_view name, float target, float seconds) {
  if (AnimationState* s = state(name)) player_.fade(*s, target, seconds, false);
}

void Animation::cross_fade(std::string_view name, float seconds) {
  AnimationState* s = state(name);
  if (!s) return;
  for (AnimationState& other : player_.states()) {
    // Only playing states are faded out, since fade() would enable a stopped one.
    if (&other != s && other.enabled) player_.fade(other, 0.0f, seconds, true);
  }
  player_.fade(*s, 1.0f, seconds, false);
}

bool Animation::is_playing() const { return player_.any_enabled(); }

// Reads the states without loading them, so it is false before loading. An empty name is compared
// as it is and does not stand for the default clip.
bool Animation::is_playing(std::string_view name) const {
  for (const AnimationState& s : player_.states()) {
    if (s.name == name) return s.enabled;
  }
  return false;
}

void Animation::sample(float dt) { player_.step(world(), game_object(), dt); }

void AnimationService::add(AnimatedComponent& c) {
  const ComponentHandle h = c.handle();
  if (std::find(list_.begin(), list_.end(), h) == list_.end()) list_.push_back(h);
}

void AnimationService::remove(AnimatedComponent& c) {
  auto it = std::find(list_.begin(), list_.end(), c.handle());
  // Blanked, not erased: removal during animate() would shift the later entries and make its loop
  // skip one. The holes are swept out after the loop.
  if (it != list_.end()) *it = {}, holes_ = true;
}

void AnimationService::animate(World& world) {
  const float dt = world.time.delta_time;
  // By index: an event handler may enable another animated component.
  for (std::size_t i = 0; i < list_.size(); ++i) {
    // A blank or dead handle gives null. The cast holds because add() accepts only
    // AnimatedComponent. The size is read again on each turn, so a component added during the loop
    // is reached in the same frame.
    if (auto* c = static_cast<AnimatedComponent*>(list_[i].get()); c && c->is_active_and_enabled()) c->sample(dt);
  }
  if (holes_) {
    std::erase(list_, ComponentHandle{});
    holes_ = false;
  }
}

}  // namespace engine
