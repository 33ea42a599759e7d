#pragma once
// The map, the compass and the crosshair that the observer carries: their meshes, textures and materials,
// a map texture of each zone, and the objects that hold them in the zone files.
#include "output.hpp"
#include "zone_file.hpp"

namespace content_gen {

void write_map_assets(Output& out);
// The observer's holder of the map, compass and crosshair, which may look down far enough for the map, and the map's
// tags.
void put_map_holders(ZoneFile& harbour, ZoneFile& town_gate);
// A raster of each zone as it is, over its terrain's height map: written after the terrains and the finished zones.
void write_zone_maps(Output& out, const ZoneFile& harbour, const ZoneFile& town_gate);

}  // namespace content_gen
