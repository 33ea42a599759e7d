#pragma once
// The map, the compass and the crosshair that the observer carries: their meshes, textures and materials,
// a map texture of each zone, and the objects that hold them in the zone files.
#include <filesystem>

namespace content_gen {

// Reads the zone files as the other parts left them, so it runs after the zones' built parts.
void write_map_assets(const std::filesystem::path& out);

}  // namespace content_gen
