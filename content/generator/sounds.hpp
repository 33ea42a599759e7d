#pragma once
// Procedural sounds of the demo town: short mono loops at 22 kHz, written through libsndfile.
#include <filesystem>

namespace content_gen {

void write_sounds(const std::filesystem::path& out);

}  // namespace content_gen
