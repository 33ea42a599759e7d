#pragma once
// What is checked of a sound file's bytes before the decoder sees them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Copies up to `n` bytes from `offset` into `out` and gives how many it copied (fewer at the end).
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* out, std::size_t n)>;

// Why a sound file of `size` bytes is not handed to the decoder, or empty. Only WAV (RIFF or RIFX) and OGG
// are read. libsndfile 1.2 loops for ever on some chunks of a WAV file: on one besides the samples that
// declares more bytes than the file holds, which is refused, and in its readers of the metadata chunks
// (lists, cues, broadcast data…), which nothing here needs. The offsets of the names of every chunk but the
// format, the samples and the frame count go to `hidden`, for the decoder to read as chunks it skips.
std::string sound_header_pitfall(const ReadAt& read_at, std::uint64_t size, std::vector<std::uint64_t>& hidden);

}  // namespace engine
