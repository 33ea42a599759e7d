#pragma once
// What is checked of a sound file's bytes before the decoder sees them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Copies up to `n` bytes from `offset` into `out` and gives how many it copied (fewer at the end).
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* out, std::size_t n)>;

// How the decoder sees a WAV file: a header of our making (the file's format and frame count, and a samples
// chunk that holds what the file holds), then the file's samples. libsndfile 1.2 loops for ever in its readers
// of the metadata chunks (lists, cues, broadcast data…) that nothing here needs, so it never meets them.
struct WavView {
  std::string header;
  std::uint64_t samples_at = 0;  // where the samples start in the file
  std::uint64_t samples = 0;     // bytes of them in the file
};

// Why a sound file of `size` bytes is not handed to the decoder, or empty. Only WAV (RIFF or RIFX), whose
// view goes to `wav`, and OGG are read; a WAV chunk besides the samples may not declare more bytes than the
// file holds.
std::string sound_header_pitfall(const ReadAt& read_at, std::uint64_t size, WavView& wav);

}  // namespace engine
