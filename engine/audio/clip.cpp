#include "engine/audio/clip.hpp"

#include "engine/core/log.hpp"

#include <sndfile.h>

#include <algorithm>

namespace engine {
namespace {

// Averages the channels of interleaved frames into one.
void mix_down(const std::int16_t* in, std::size_t frames, int channels, std::int16_t* out) {
  for (std::size_t f = 0; f < frames; ++f) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += in[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    out[f] = static_cast<std::int16_t>(sum / channels);
  }
}

}  // namespace

ClipReader::ClipReader(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return;
  file_ = f;
  channels_ = std::max(1, info.channels);
}

ClipReader::~ClipReader() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

std::size_t ClipReader::read(std::vector<std::int16_t>& out, std::size_t frames) {
  if (!file_) return 0;
  out.resize(frames);
  interleaved_.resize(frames * static_cast<std::size_t>(channels_));
  const sf_count_t got = sf_readf_short(static_cast<SNDFILE*>(file_), interleaved_.data(), static_cast<sf_count_t>(frames));
  const auto n = static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
  mix_down(interleaved_.data(), n, channels_, out.data());
  return n;
}

void ClipReader::rewind() {
  if (file_) sf_seek(static_cast<SNDFILE*>(file_), 0, SEEK_SET);
}

bool AudioClips::inside_root(const std::filesystem::path& p) const {
  std::error_code ec;
  const auto root = std::filesystem::weakly_canonical(root_, ec);
  const auto full = std::filesystem::weakly_canonical(p, ec);
  if (ec) return false;
  const auto rel = full.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

std::filesystem::path AudioClips::locate(const std::string& name) const {
  const std::filesystem::path p(name);
  if (p.has_extension()) return root_ / p;
  for (const char* ext : {".wav", ".ogg"}) {
    std::filesystem::path candidate = root_ / "sounds" / (name + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return root_ / "sounds" / (name + ".wav");
}

std::shared_ptr<const AudioClip> AudioClips::get(const std::string& name, Log& log) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (name.empty() || failed_.contains(name)) return nullptr;
  auto fail = [&](const char* why) -> std::shared_ptr<const AudioClip> {
    failed_.insert(name);
    log.linef("audio clip \"{}\" not loaded: {}", name, why);
    return nullptr;
  };
  const std::filesystem::path path = locate(name);
  if (std::filesystem::path(name).is_absolute() || !inside_root(path)) return fail("it lies outside the content folder");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file");
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return fail("not a readable WAV or OGG file");
  sf_close(f);
  if (info.frames <= 0 || info.samplerate <= 0) return fail("it holds no samples");
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->path = path;
  clip->sample_rate = info.samplerate;
  clip->frames = info.frames;
  clip->length = static_cast<float>(static_cast<double>(info.frames) / info.samplerate);
  clip->streamed = clip->length > stream_longer_than;
  if (!clip->streamed) {
    ClipReader reader(path);
    const std::size_t n = reader.read(clip->samples, static_cast<std::size_t>(info.frames));
    if (n == 0) return fail("its samples cannot be decoded");
    clip->samples.resize(n);
    clip->frames = static_cast<std::int64_t>(n);
    clip->length = static_cast<float>(static_cast<double>(n) / info.samplerate);
  }
  clips_[name] = clip;
  return clip;
}

}  // namespace engine
