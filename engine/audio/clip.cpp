/*
 * Turns sound files into mono 16-bit samples with libsndfile, which reads through callbacks over a
 * file or a block of memory. A ClipReader first has the header examined, then opens the decoder on
 * its Source and hands out mixed frames. load_clip() checks the declared values against the limits
 * and either decodes the samples or marks the clip as streamed. AudioClips finds files by name
 * under its root and remembers successes and failures alike, so a name is loaded at most once.
 */
#include "engine/audio/clip.hpp"

#include "engine/audio/sound_header.hpp"
#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace engine {
namespace {

// With eight channels a chunk holds 8192 × 8 samples of two bytes, 128 KiB.
constexpr std::size_t decode_chunk_frames = 8192;

// Averages the channels of interleaved frames into one.
void mix_down(const std::int16_t* in, std::size_t frames, int channels, std::int16_t* out) {
  for (std::size_t f = 0; f < frames; ++f) {
    // Summed as int because 16 bits would overflow: 30000 and 20000 give 50000, whose average of
    // 25000 fits again.
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += in[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    out[f] = static_cast<std::int16_t>(sum / channels);
  }
}

ClipReader::Source& source_of(void* user) { return *static_cast<ClipReader::Source*>(user); }

sf_count_t source_length(void* user) { return static_cast<sf_count_t>(source_of(user).size); }

// As a file's: a position past the end reads nothing (the decoder seeks past a chunk cut short and, refused,
// would try again for ever); one before the start or beyond the integer's range is refused.
sf_count_t source_seek(sf_count_t offset, int whence, void* user) {
  ClipReader::Source& s = source_of(user);
  const sf_count_t base = whence == SEEK_CUR ? s.at : whence == SEEK_END ? static_cast<sf_count_t>(s.size) : 0;
  // Compared before adding, so that the sum cannot overflow. With 100 bytes and SEEK_END, an
  // offset of -20 leads to 80 and one of -120 is refused.
  if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base) return -1;
  s.at = base + offset;
  return s.at;
}

// A WAV file reads as its view: the header made for it, then its samples.
sf_count_t source_read(void* out, sf_count_t count, void* user) {
  ClipReader::Source& s = source_of(user);
  const auto at = static_cast<std::uint64_t>(s.at);
  if (count <= 0 || at >= s.size) return 0;
  auto n = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), s.size - at));
  char* to = static_cast<char*>(out);
  const std::string& header = s.wav.header;
  std::size_t done = 0;
  if (at < header.size()) {
    done = std::min<std::size_t>(n, header.size() - at);
    std::memcpy(to, header.data() + at, done);
  }
  if (done < n) {
    // Positions past the made header map to the samples' place in the file. With a 44-byte header
    // and samples at 1000, reading 20 bytes at 40 takes 4 from the header and 16 from offset 1000.
    // Without a header, positions are the file's own.
    const std::uint64_t from = header.empty() ? at + done : s.wav.samples_at + (at + done - header.size());
    done += s.read_at(from, to + done, n - done);
  }
  s.at += static_cast<sf_count_t>(done);
  return static_cast<sf_count_t>(done);
}

sf_count_t source_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t source_tell(void* user) { return source_of(user).at; }

SF_VIRTUAL_IO source_io{source_length, source_seek, source_read, source_write, source_tell};

}  // namespace

ClipReader::ClipReader(const std::filesystem::path& path) : stream_(path, std::ios::binary) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // Leaves file_ null, which load_clip() reports as not readable.
  if (!stream_ || ec) return;
  open(
      [this](std::uint64_t offset, char* out, std::size_t n) {
        // A read that hit the end leaves the stream failed, and seekg would then do nothing;
        // clearing first keeps later reads working.
        stream_.clear();
        stream_.seekg(static_cast<std::streamoff>(offset));
        stream_.read(out, static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(stream_.gcount());
      },
      size);
}

ClipReader::ClipReader(std::span<const std::uint8_t> bytes) {
  open(
      [bytes](std::uint64_t offset, char* out, std::size_t n) {
        if (offset >= bytes.size()) return std::size_t{0};
        const std::size_t got = std::min<std::uint64_t>(n, bytes.size() - offset);
        std::memcpy(out, bytes.data() + offset, got);
        return got;
      },
      bytes.size());
}

void ClipReader::open(ReadAt read_at, std::uint64_t size) {
  source_ = {std::move(read_at), size, 0, {}};
  // Runs before libsndfile sees a byte; a reason given here leaves the reader closed.
  refused_ = sound_header_pitfall(source_.read_at, size, source_.wav);
  if (!refused_.empty()) return;
  // The decoder must see the length of the view, not of the file, since source_length() and
  // source_seek() work from this size.
  if (!source_.wav.header.empty()) source_.size = source_.wav.header.size() + source_.wav.samples;
  SF_INFO info{};
  file_ = sf_open_virtual(&source_io, SFM_READ, &info, &source_);
  take(info);
}

void ClipReader::take(const SF_INFO& info) {
  sample_rate_ = info.samplerate;
  channels_ = info.channels;
  frames_ = info.frames;
}

ClipReader::~ClipReader() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

std::size_t ClipReader::read(std::vector<std::int16_t>& out, std::size_t frames) {
  if (!file_ || channels_ < 1) return 0;
  // out keeps this size even when fewer frames are decoded, so callers must go by the returned
  // count; the rest is not sound from the file.
  out.resize(frames);
  interleaved_.resize(frames * static_cast<std::size_t>(channels_));
  const sf_count_t got =
      sf_readf_short(static_cast<SNDFILE*>(file_), interleaved_.data(), static_cast<sf_count_t>(frames));
  const auto n = static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
  mix_down(interleaved_.data(), n, channels_, out.data());
  return n;
}

void ClipReader::rewind() {
  if (file_) sf_seek(static_cast<SNDFILE*>(file_), 0, SEEK_SET);
}

std::string load_clip(ClipReader& reader, const ClipLimits& limits, AudioClip& clip) {
  // Asked before is_open(), because a refused reader is not open either and its own reason says
  // more.
  if (!reader.refused().empty()) return reader.refused();
  if (!reader.is_open()) return "not a readable WAV or OGG file";
  if (reader.frames() <= 0 || reader.sample_rate() <= 0 || reader.channels() <= 0) return "it holds no samples";
  if (reader.channels() > max_clip_channels) {
    return fmt::format("it has {} channels, more than {}", reader.channels(), max_clip_channels);
  }
  if (reader.sample_rate() > limits.max_sample_rate) {
    return fmt::format("its sample rate of {} Hz is above the limit of {} Hz", reader.sample_rate(),
                       limits.max_sample_rate);
  }
  // The checks above have ruled out a sample rate of zero.
  const double length = static_cast<double>(reader.frames()) / reader.sample_rate();
  if (length > limits.max_length) {
    return fmt::format("it lasts {:.0f} s, longer than the limit of {:g} s", length, limits.max_length);
  }
  clip.sample_rate = reader.sample_rate();
  clip.frames = reader.frames();
  clip.length = static_cast<float>(length);
  // With the default limit of 10 s, 441000 frames at 44100 Hz are decoded whole and one frame more
  // makes the clip streamed.
  clip.streamed = length > limits.stream_longer_than;
  if (clip.streamed) return {};
  // In chunks, so that only one chunk of a many-channel file's interleaved frames is held at a time.
  const auto frames = static_cast<std::size_t>(reader.frames());
  clip.samples.reserve(frames);
  std::vector<std::int16_t> chunk;
  while (clip.samples.size() < frames) {
    const std::size_t n = reader.read(chunk, std::min(decode_chunk_frames, frames - clip.samples.size()));
    // A file can hold fewer frames than its header declares; without this the loop would not end.
    if (n == 0) break;
    clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (clip.samples.empty()) return "its samples cannot be decoded";
  // Taken from what was decoded, as playback ends or wraps at this length: 48000 declared frames
  // at 48000 Hz of which 24000 decode give 0.5 s, not 1 s.
  clip.frames = static_cast<std::int64_t>(clip.samples.size());
  clip.length = static_cast<float>(static_cast<double>(clip.frames) / clip.sample_rate);
  return {};
}

bool AudioClips::inside_root(const std::filesystem::path& p) const {
  std::error_code ec;
  const auto full = std::filesystem::absolute(p, ec);
  return !ec && resolve_inside(root_, full).has_value();
}

std::filesystem::path AudioClips::locate(const std::string& name) const {
  const std::filesystem::path p(name);
  // A name with an extension is relative to the root itself, without "sounds". Any dot after the
  // first character of the file name counts, so "step.1" is taken as it stands.
  if (p.has_extension()) return root_ / p;
  for (const char* ext : {".wav", ".ogg"}) {
    std::filesystem::path candidate = root_ / "sounds" / (name + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  // Neither file exists; the .wav path is returned so that get() has one to report as missing.
  return root_ / "sounds" / (name + ".wav");
}

std::shared_ptr<const AudioClip> AudioClips::get(const std::string& name, Log& log) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  // An empty name gives nullptr without a log line; a name that failed before was logged then.
  if (name.empty() || failed_.contains(name)) return nullptr;
  auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
    failed_.insert(name);
    log.linef("audio clip \"{}\" not loaded: {}", printable(name), why);
    return nullptr;
  };
  const std::filesystem::path path = locate(name);
  // Joining an absolute name to root_ would discard the root, so such names are refused even when
  // they point into the folder.
  if (std::filesystem::path(name).is_absolute() || !inside_root(path))
    return fail("it lies outside the content folder");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file");
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->path = path;
  ClipReader reader(path);
  if (std::string why = load_clip(reader, limits, *clip); !why.empty()) return fail(why);
  // Stored after loading succeeded, so a half-filled clip is not handed out.
  clips_[name] = clip;
  return clip;
}

}  // namespace engine
