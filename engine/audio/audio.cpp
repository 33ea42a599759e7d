/*
 * Keeps the playback state of the scene's sound sources and moves it on with scene time, whether
 * or not anything is audible. A source enters the service's list when it is created or first
 * played, and resolves its clip through the service's cache. Once per frame present() tidies that
 * list, advances the sources by the frame's delta, lets output() follow them, and then destroys
 * the objects whose sounds have ended.
 */
#include "engine/audio/audio.hpp"

#include "engine/assets/assets.hpp"
#include "engine/audio/footstep_sound.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("play_on_create", &AudioSource::play_on_create)
      .field("min_distance", &AudioSource::min_distance)
      .field("max_distance", &AudioSource::max_distance)
      .field("rolloff", &AudioSource::rolloff)
      .field("spatial_blend", &AudioSource::spatial_blend)
      .handler<&AudioSource::play>("play")
      .handler<&AudioSource::stop>("stop");
}

void AudioSource::on_created() {
  if (auto* s = world().find_service<AudioService>()) s->add(*this);
}

// Before the first frame rather than at creation, so that a source made in code can be given its
// clip first; a source already played by then is left alone.
void AudioSource::on_start() {
  if (play_on_create && play_serial_ == 0 && !clip.name.empty()) play();
}

void AudioSource::on_disabled() { stop(); }

void AudioSource::on_destroyed() {
  if (auto* s = world().find_service<AudioService>()) s->remove(*this);
}

void AudioSource::play() {
  AudioService* service = world().find_service<AudioService>();
  if (!service) return;
  if (!listed_) service->add(*this);
  // The clip is looked up again when the reference differs from the one last resolved; a failed
  // lookup is remembered the same way, as a null clip_.
  if (!(resolved_ == clip)) {
    clip_ = service->clip(world(), clip);
    resolved_ = clip;
  }
  time_ = 0.0f;
  playing_ = clip_ != nullptr;
  // The serial rises even without a clip, so that an output drops what it played before.
  ++play_serial_;
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0.0f;
}

void AudioSource::set_time(float seconds) {
  const float length = clip_ ? clip_->length : 0.0f;
  time_ = std::clamp(seconds, 0.0f, length);
}

void AudioSource::play_one_shot(const AudioClipRef& one_shot, float volume_scale) {
  AudioService* service = world().find_service<AudioService>();
  if (!service) return;
  if (!listed_) service->add(*this);
  // Shared by all sources and starting at 1, so an output can match a one-shot by id although
  // erasing shifts the vector.
  static std::uint64_t next_id = 0;
  if (auto c = service->clip(world(), one_shot)) one_shots_.push_back({std::move(c), volume_scale, 0.0f, ++next_id});
}

void AudioSource::advance(float seconds) {
  const float step = seconds * std::max(pitch, 0.0f);
  if (playing_ && clip_) {
    time_ += step;
    if (time_ >= clip_->length) {
      if (loop && clip_->length > 0.0f) {
        // A clip of 2.5 s at 2.4 s, stepped by 0.2 s, goes on at 0.1 s. The length check above
        // keeps fmod from dividing by zero.
        time_ = std::fmod(time_, clip_->length);
      } else {
        playing_ = false;
        time_ = 0.0f;
      }
    }
  }
  for (OneShot& s : one_shots_) s.time += step;
  std::erase_if(one_shots_, [](const OneShot& s) { return s.time >= s.clip->length; });
}

AudioService::~AudioService() = default;

std::shared_ptr<const AudioClip> AudioService::clip(World& world, const AudioClipRef& ref) {
  if (!root_set_) {
    if (const Assets* assets = world.find_singleton<Assets>()) clips_.set_root(assets->root());
    root_set_ = !clips_.root().empty();
  }
  return clips_.get(ref.name, world.log);
}

SceneObject* AudioService::play_clip_at_point(World& world, const AudioClipRef& clip_ref, Vec3 position, float volume) {
  // Tried before the object is made, so a clip that cannot be loaded leaves nothing in the scene.
  if (!clip(world, clip_ref)) return nullptr;
  SceneObject& o = world.create_object("One shot audio");
  o.set_position(position);
  auto& s = o.add_component<AudioSource>();
  s.clip = clip_ref;
  s.volume = volume;
  s.spatial_blend = 1.0f;
  s.destroy_when_done = true;
  s.play();
  return &o;
}

void AudioService::add(AudioSource& s) {
  if (s.listed_) return;
  s.listed_ = true;
  sources_.push_back(s.handle());
}

void AudioService::remove(AudioSource& s) {
  if (!s.listed_) return;
  s.listed_ = false;
  release(s);
  // The entry stays until compact() runs at the next present(), so a removal does not shift
  // sources_ under a loop walking it.
  holes_ = true;
}

void AudioService::compact() {
  if (!holes_) return;
  std::erase_if(sources_, [](const ComponentHandle& h) {
    auto* s = static_cast<AudioSource*>(h.get());
    return s == nullptr || !s->listed_;
  });
  holes_ = false;
}

void AudioService::present(World& world) {
  compact();
  const float dt = world.time.delta_time;
  for (const ComponentHandle& h : sources_) {
    auto* s = static_cast<AudioSource*>(h.get());
    if (!s) continue;
    s->advance(dt);
    if (s->destroy_when_done && !s->playing_ && s->one_shots_.empty()) {
      // Cleared so that the object is not queued again by this source in a later frame.
      s->destroy_when_done = false;
      finished_.push_back(s->game_object().ref());
    }
  }
  output(world);
  // Destroyed after output(), which still sees these sources and can silence them.
  for (ObjectRef r : finished_) {
    if (SceneObject* o = r.get()) world.destroy(*o);
  }
  finished_.clear();
}

}  // namespace engine
