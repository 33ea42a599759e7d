#pragma once
// Incidental sounds: every few seconds, with a set chance, one clip of a list drawn at random.
#include "engine/audio/audio.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <vector>

namespace town {

class random_audio_player : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<random_audio_player>& t);

  float play_roll_cycle = 5.0f;
  std::int32_t chances_to_play = 50;
  float volume = 1.0f;
  std::vector<engine::AudioClipRef> son;

  void start_audio_play();
  // One draw of the cycle.
  void roll();
  engine::AudioSource* source() const { return audio_out.get(); }
  float cycle_time() const { return cycle_time_; }

  void on_start() override;
  void on_enabled() override;
  void on_disabled() override;

 private:
  engine::Task random_play_cycle(float cycle_time);

  engine::ComponentRef<engine::AudioSource> audio_out;
  bool has_started = false;
  float cycle_time_ = 0.0f;
};

}  // namespace town
