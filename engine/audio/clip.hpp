#pragma once
// Sound clips read from WAV and OGG files of the content folder, mixed down to mono 16-bit so that
// every clip can play positionally. Long clips keep only their file and are streamed while they play.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Log;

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
  ~ClipReader();
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;
  bool is_open() const { return file_ != nullptr; }
  // Up to out.size() frames; 0 at the end of the file.
  std::size_t read(std::vector<std::int16_t>& out, std::size_t frames);
  void rewind();

 private:
  void* file_ = nullptr;
  int channels_ = 1;
  std::vector<std::int16_t> interleaved_;
};

class AudioClips {
 public:
  void set_root(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }
  // Clips longer than this are streamed from their file instead of being decoded whole.
  float stream_longer_than = 10.0f;

  // "sounds/gulls.ogg", or "gulls" for sounds/gulls.wav or sounds/gulls.ogg. A clip that cannot be
  // read (missing, outside the folder, broken, empty) logs one line and gives nullptr from then on.
  std::shared_ptr<const AudioClip> get(const std::string& name, Log& log);

 private:
  std::filesystem::path locate(const std::string& name) const;
  bool inside_root(const std::filesystem::path& p) const;

  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::set<std::string> failed_;
};

}  // namespace engine
