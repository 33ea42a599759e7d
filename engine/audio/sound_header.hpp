#pragma once
// What is checked of a sound file's bytes before the decoder sees them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Copies up to `n` bytes from `offset` into `out` and gives how many it copied (fewer at the end).
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* out, std::size_t n)>;

// Why a sound file of `size` bytes is not handed to the decoder, or empty. Only WAV (RIFF or RIFX) and OGG
// are read; a WAV chunk besides the samples that declares more bytes than the file holds sends libsndfile
// 1.2 into an endless loop, so the chunks (and those of a list chunk) are walked first.
std::string sound_header_pitfall(const ReadAt& read_at, std::uint64_t size);

}  // namespace engine
