#pragma once
// The audio service: sources are plain data on scene objects whose playback position follows
// scene time; an output (OpenAL) may play them. Master volume and mute are its settings.
#include "engine/audio/clip.hpp"
#include "engine/audio/hrtf.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/service.hpp"
#include "engine/scene/type_info.hpp"

#include <memory>
#include <vector>

namespace engine {

enum class Rolloff { logarithmic, linear };

class AudioSource : public Component {
 public:
  static void describe(TypeBuilder<AudioSource>& t);

  AudioClipRef clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool play_on_create = true;  // before the first frame
  float min_distance = 1.0f;
  float max_distance = 500.0f;
  Rolloff rolloff = Rolloff::logarithmic;
  float spatial_blend = 0.0f;  // 0 plays at the listener, 1 from the object's place

  void play();
  void stop();
  // Plays a clip once over whatever the source plays, at volume × scale.
  void play_one_shot(const AudioClipRef& one_shot, float volume_scale = 1.0f);
  bool playing() const { return playing_; }
  float time() const { return time_; }  // playback position, seconds
  void set_time(float seconds);
  // The resolved clip, or nullptr when it is missing or not loaded yet.
  const std::shared_ptr<const AudioClip>& current_clip() const { return clip_; }
  // Destroys the object once nothing plays on it: the one-shot sounds at a point.
  bool destroy_when_done = false;

  struct OneShot {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float time = 0.0f;
    std::uint64_t id = 0;
  };
  const std::vector<OneShot>& one_shots() const { return one_shots_; }
  // Incremented by every play(): an output restarts its voice when it sees a new value.
  std::uint64_t play_serial() const { return play_serial_; }

  void on_created() override;
  void on_start() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  friend class AudioService;
  void advance(float seconds);

  std::shared_ptr<const AudioClip> clip_;
  AudioClipRef resolved_;
  std::vector<OneShot> one_shots_;
  float time_ = 0.0f;
  bool playing_ = false;
  bool listed_ = false;
  std::uint64_t play_serial_ = 0;
};

class AudioService : public Service {
 public:
  AudioService() = default;
  ~AudioService() override;

  float master_volume = 1.0f;
  bool mute = false;
  HrtfMode hrtf = HrtfMode::automatic;  // an output applies a change with the next frame
  float gain() const { return mute ? 0.0f : master_volume; }

  // The clip named by a scene, from the content folder of the world's assets.
  std::shared_ptr<const AudioClip> clip(World& world, const AudioClipRef& ref);

  // A new object "One shot audio" at `position` that plays `clip` once, positionally, and goes
  // when it ends; nullptr when the clip cannot be played.
  SceneObject* play_clip_at_point(World& world, const AudioClipRef& clip, Vec3 position, float volume = 1.0f);

  // Sources in the order they were created.
  const std::vector<ComponentHandle>& sources() const { return sources_; }

  void present(World& world) override;  // positions advance and the output follows, with the frame shown

 protected:
  // Outputs follow the sources here, after their positions advanced; the headless form has none.
  virtual void output(World&) {}
  virtual void release(const AudioSource&) {}

 private:
  friend class AudioSource;
  void add(AudioSource& s);
  void remove(AudioSource& s);
  void compact();

  AudioClips clips_;
  bool root_set_ = false;
  std::vector<ComponentHandle> sources_;
  std::vector<ObjectRef> finished_;
  bool holes_ = false;
};

}  // namespace engine
