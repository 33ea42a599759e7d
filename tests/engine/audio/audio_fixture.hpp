#pragma once
// A content folder of generated sound files in a temporary directory, and helpers to measure what
// a loopback listener hears.
#include "engine/assets/assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/openal/output.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audio_test {

// A sine tone of `seconds` at 22050 Hz, written as WAV or OGG by the file's extension.
inline void write_tone(const std::filesystem::path& path, float seconds, float hz = 440.0f, int channels = 1) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = channels;
  info.format = path.extension() == ".ogg" ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path;
  const auto frames = static_cast<std::size_t>(seconds * 22050.0f);
  std::vector<float> data(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto frame = static_cast<float>(i / static_cast<std::size_t>(channels));
    data[i] = 0.5f * std::sin(2.0f * 3.14159265f * hz * frame / 22050.0f);
  }
  sf_writef_float(f, data.data(), static_cast<sf_count_t>(frames));
  sf_close(f);
}

// A content folder with tone_1s.wav, tone_2s.ogg, stereo.wav, long.wav (12 s), empty.wav (no
// samples) and broken.wav (not a sound file) under sounds/.
class ContentFolder {
 public:
  ContentFolder() {
    root_ = std::filesystem::temp_directory_path() /
            ("town_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sounds");
    write_tone(root_ / "sounds/tone_1s.wav", 1.0f);
    write_tone(root_ / "sounds/tone_2s.ogg", 2.0f);
    write_tone(root_ / "sounds/stereo.wav", 0.5f, 440.0f, 2);
    write_tone(root_ / "sounds/long.wav", 12.0f);
    write_tone(root_ / "sounds/empty.wav", 0.0f);
    std::ofstream(root_ / "sounds/broken.wav") << "RIFF but not really a wave file";
  }
  ~ContentFolder() { std::filesystem::remove_all(root_); }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Root mean square of the frames of a stereo buffer, both channels together.
inline float rms(const std::vector<float>& frames) {
  double sum = 0.0;
  for (float v : frames) sum += static_cast<double>(v) * v;
  return frames.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(frames.size())));
}

// Renders `frames` frames and measures the second half, once the mixer's gain ramps are over.
inline float heard(engine::OpenAlAudio& audio, std::size_t frames = 4096) {
  std::vector<float> out(frames * 2);
  audio.render_samples(out);
  return rms(std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(frames), out.end()));
}

inline void add_listener(engine::World& world, engine::Vec3 at) {
  engine::register_render_types();
  engine::SceneObject& cam = world.create_object("listener");
  cam.set_position(at);
  cam.add_component<engine::Camera>().main = true;
}

}  // namespace audio_test
