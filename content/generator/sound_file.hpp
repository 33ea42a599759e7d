#pragma once
// The generator's one sound writer: mono at 22 kHz, through libsndfile, the same bytes on every run.
#include "output.hpp"

#include <filesystem>
#include <vector>

namespace content_gen {

using Samples = std::vector<float>;
inline constexpr int sample_rate = 22050;

enum class SoundFormat { wav, ogg };
// Samples in [-1, 1].
void write_sound(Output& out, const std::filesystem::path& file, const Samples& samples, SoundFormat format);

}  // namespace content_gen
