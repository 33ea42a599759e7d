/*
 * Runs a repeating task that draws, at a fixed interval, whether to play a random clip through one
 * AudioSource made in on_start. Disabling the component stops the task, and enabling it again
 * starts a new one with a new interval.
 */
#include "town/audio/random_audio_player.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <cmath>

namespace town {

void random_audio_player::describe(engine::TypeBuilder<random_audio_player>& t) {
  t.field("play_roll_cycle", &random_audio_player::play_roll_cycle)
      .field("chances_to_play", &random_audio_player::chances_to_play)
      .field("volume", &random_audio_player::volume)
      .field("son", &random_audio_player::son)
      .task("random_play_cycle", &random_audio_player::random_play_cycle);
}

void random_audio_player::on_start() {
  if (son.empty()) {
    world().log.linef("random_audio_player on \"{}\": no clip in son; it stays silent", game_object().path());
    return;
  }
  auto& s = game_object().add_component<engine::AudioSource>();
  audio_out.handle = s.handle();
  s.clip = son.front();
  // The pitch falls between 0.85 and 1.15, so players sharing a clip sound different.
  s.pitch = 1.0f + (world().random.value() - 0.5f) * 0.3f;
  s.volume = volume;
  s.min_distance = 1.0f;
  s.max_distance = 6.0f;
  s.rolloff = engine::Rolloff::linear;
  s.play_on_create = false;
  start_audio_play();
  has_started = true;
}

void random_audio_player::on_enabled() {
  // Before on_start has made the source there is nothing to play, and with an empty list
  // has_started stays false for good.
  if (has_started) start_audio_play();
}

// Disabling the component alone leaves its object active: the cycle stops here too.
void random_audio_player::on_disabled() { stop_task("random_play_cycle"); }

void random_audio_player::start_audio_play() {
  // Stopping first keeps two cycles from running side by side. The new interval lies within half a
  // second of play_roll_cycle: 4.5 to 5.5 for 5.
  stop_task("random_play_cycle");
  cycle_time_ = play_roll_cycle + world().random.value() - 0.5f;
  start_task("random_play_cycle", cycle_time_);
}

void random_audio_player::roll() {
  engine::AudioSource* s = audio_out.get();
  if (!s || son.empty()) return;
  engine::Random& random = world().random;
  if (!(random.value() > 1.0f - static_cast<float>(chances_to_play) / 100.0f)) return;
  // Rounding maps the draw to an index: with three clips, 0.9 gives 1.8 and so clip 2. The first
  // and last clips each cover a quarter of the range, the middle one half.
  const float pick = random.value() * static_cast<float>(son.size() - 1);
  const auto index = static_cast<std::size_t>(std::nearbyint(pick));
  s->clip = son[std::min(index, son.size() - 1)];
  s->play();
}

engine::Task random_audio_player::random_play_cycle(float cycle_time) {
  for (;;) {
    roll();
    co_await engine::wait_seconds(cycle_time);
  }
}

}  // namespace town
