#pragma once
// The demo town's terrains: their height maps (raw 16-bit samples), the rock layer's texture and the
// terrain material.
#include <filesystem>

namespace content_gen {

void write_terrains(const std::filesystem::path& out);

}  // namespace content_gen
