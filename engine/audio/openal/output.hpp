#pragma once
// The audio service heard through OpenAL Soft: every source gets a voice that follows its data
// each frame, and the listener rides on the main camera. A loopback device renders into memory.
#include "engine/audio/audio.hpp"

#include <memory>
#include <span>
#include <unordered_map>

namespace engine {

class OpenAlAudio : public AudioService {
 public:
  struct Loopback {
    int sample_rate = 44100;
    HrtfMode hrtf = HrtfMode::off;
  };
  // The default device; without a sound card, OpenAL's null output, with one log line.
  explicit OpenAlAudio(Log& log, HrtfMode hrtf = HrtfMode::automatic);
  // A device that plays nothing but renders stereo float frames on request.
  explicit OpenAlAudio(Loopback loopback);
  ~OpenAlAudio() override;

  bool is_open() const;
  // Whether the device filters for headphones now, as it reports itself.
  bool hrtf_active() const;
  // Loopback only: renders out.size() / 2 stereo frames of what the listener hears now.
  void render_samples(std::span<float> out);

 protected:
  void output(World& world) override;
  void release(const AudioSource& source) override;

 private:
  struct Device;
  struct Voice;
  void apply_hrtf(World& world);
  void place_listener(World& world);
  void follow(const AudioSource& source, Voice& voice);
  void restart(const AudioSource& source, Voice& voice);
  void follow_one_shots(const AudioSource& source, Voice& voice);
  void place(const AudioSource& source, unsigned al_source, float gain);

  std::unique_ptr<Device> device_;
  std::unordered_map<ComponentHandle, std::unique_ptr<Voice>> voices_;
  Vec3 listener_{0.0f};
  HrtfMode applied_hrtf_ = HrtfMode::automatic;
};

}  // namespace engine
