#pragma once
// Procedural textures of the demo town, written as PNG files.
#include <filesystem>

namespace content_gen {

void write_textures(const std::filesystem::path& out);

}  // namespace content_gen
