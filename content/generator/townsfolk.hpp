#pragma once
// Town life in the demo zones: townsfolk walking the streets and the quay on spline paths, a guard at the gate
// choosing idle actions by chance, swinging signs and flags, a windmill, sprite-sheet flames on the fires and a
// smith whose hammer strikes sparks from the anvil. Writes the clips, textures and materials they use and a
// "town_life" group into each zone file.
#include <filesystem>

namespace content_gen {

void write_town_life(const std::filesystem::path& out);

}  // namespace content_gen
