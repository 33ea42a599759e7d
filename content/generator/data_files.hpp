#pragma once
// Curves and materials of the demo town, written as JSON assets.
#include <filesystem>

namespace content_gen {

void write_curves(const std::filesystem::path& out);
void write_materials(const std::filesystem::path& out);

}  // namespace content_gen
