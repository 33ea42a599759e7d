#pragma once
// Town life in the demo zones: townsfolk walking the streets and the quay on spline paths, a guard at the gate
// choosing idle actions by chance, swinging signs and flags, a windmill, sprite-sheet flames on the fires and a
// smith whose hammer strikes sparks from the anvil. Writes the clips, textures and materials they use, and puts a
// "town_life" group into each zone file; the harbour's flame sheets stand where the built parts put its fires.
#include "output.hpp"
#include "zone_file.hpp"

namespace content_gen {

void write_town_life_assets(Output& out);
void put_town_life(ZoneFile& harbour, ZoneFile& town_gate);

}  // namespace content_gen
