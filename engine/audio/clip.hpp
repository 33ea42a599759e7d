#pragma once
// Sound clips read from WAV and OGG files of the content folder, mixed down to mono 16-bit so that
// every clip can play positionally. Long clips keep only their file and are streamed while they play.
#include "engine/audio/sound_header.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

struct SF_INFO;

namespace engine {

class Log;

inline constexpr float default_max_clip_seconds = 3600.0f;
inline constexpr int default_max_clip_sample_rate = 192000;
inline constexpr int max_clip_channels = 8;

struct ClipLimits {
  // Clips longer than this are streamed from their file instead of being decoded whole, so a clip in
  // memory holds at most stream_longer_than × max_sample_rate frames.
  float stream_longer_than = 10.0f;
  float max_length = default_max_clip_seconds;
  int max_sample_rate = default_max_clip_sample_rate;
};

struct AudioClip {
  std::string name;
  std::filesystem::path path;
  int sample_rate = 0;
  std::int64_t frames = 0;  // samples of the mono mix
  float length = 0.0f;      // seconds
  bool streamed = false;
  std::vector<std::int16_t> samples;  // empty when streamed
};

// Reads mono-mixed frames from a sound file, for streaming; an empty reader has no file.
class ClipReader {
 public:
  explicit ClipReader(const std::filesystem::path& path);
  // Reads a sound file held in memory, which must outlive the reader.
  explicit ClipReader(std::span<const std::uint8_t> bytes);
  ~ClipReader();
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;
  bool is_open() const { return file_ != nullptr; }
  // Why the file was not handed to the decoder at all, or empty.
  const std::string& refused() const { return refused_; }
  // As the file's header declares them.
  int sample_rate() const { return sample_rate_; }
  int channels() const { return channels_; }
  std::int64_t frames() const { return frames_; }
  // Up to `frames` frames into out; 0 at the end of the file.
  std::size_t read(std::vector<std::int16_t>& out, std::size_t frames);
  void rewind();

  // What the decoder reads: the file's or the memory's bytes, or a WAV file's view of them.
  struct Source {
    ReadAt read_at;
    std::uint64_t size = 0;  // as the decoder sees it
    std::int64_t at = 0;
    WavView wav;
  };

 private:
  void open(ReadAt read_at, std::uint64_t size);
  void take(const SF_INFO& info);

  void* file_ = nullptr;
  std::string refused_;
  std::ifstream stream_;
  Source source_;  // the virtual file's state; the reader does not move, so libsndfile may keep its address
  int sample_rate_ = 0;
  int channels_ = 1;
  std::int64_t frames_ = 0;
  std::vector<std::int16_t> interleaved_;
};

// Checks a clip's header against the limits and decodes its samples unless it is to be streamed;
// the reason it cannot be played, or an empty string.
std::string load_clip(ClipReader& reader, const ClipLimits& limits, AudioClip& clip);

class AudioClips {
 public:
  void set_root(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }
  ClipLimits limits;

  // "sounds/gulls.ogg", or "gulls" for sounds/gulls.wav or sounds/gulls.ogg. A clip that cannot be
  // read (missing, outside the folder, broken, empty, beyond the limits) logs one line and gives
  // nullptr from then on.
  std::shared_ptr<const AudioClip> get(const std::string& name, Log& log);

 private:
  std::filesystem::path locate(const std::string& name) const;
  bool inside_root(const std::filesystem::path& p) const;

  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::set<std::string> failed_;
};

}  // namespace engine
