#pragma once
// What the demo zones show of the environment and of distance visibility: shutters that close and lanterns
// that light at dusk, sun and moon discs in the sky, rain around the observer with its switch, the normal maps
// of the walls on B, groups of props and a house interior switched by distance, and the placement guides over a
// survey patch. Its assets (the rain dome, the rain and disc textures and materials, the survey height map) are
// written here too. Its parts of the zone files are top-level objects of their own and a few children of the
// observer and of the sky; the lanterns it lights at dusk are those the built parts put.
#include "output.hpp"
#include "zone_file.hpp"

namespace content_gen {

void write_environment_assets(Output& out);
void put_environment_parts(ZoneFile& harbour, ZoneFile& town_gate);

}  // namespace content_gen
