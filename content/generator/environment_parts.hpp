#pragma once
// What the demo zones show of the environment and of distance visibility: shutters that close and lanterns
// that light at dusk, sun and moon discs in the sky, rain around the observer with its switch, the normal maps
// of the walls on B, groups of props and a house interior switched by distance, and the placement guides over a
// survey patch. Its assets (the rain dome, the rain and disc textures and materials, the survey height map) are
// written here too. The zone files are edited in place after the built parts have been written: these objects
// are top-level ones of their own, a few children added to the observer and to the sky, and the lanterns' lamps
// given what lights them.
#include <filesystem>

namespace content_gen {

void write_environment_assets(const std::filesystem::path& out);
void write_environment_zone_parts(const std::filesystem::path& out);

}  // namespace content_gen
