#pragma once
// The built parts of the demo zones (houses, the church, the town wall and its gate, the props), made from a
// few templates and put into the zone files in place of the top-level groups of the same names. The rest of each
// zone file (ground, sea, observer, triggers) is left as it is, but for the observer's footsteps.
#include "layout.hpp"
#include "meshes.hpp"
#include "output.hpp"
#include "zone_file.hpp"

#include <map>
#include <string>
#include <vector>

namespace content_gen {

// Small parts of one material merged into one mesh each, by mesh name (meshes/built/<name>.obj): a house's windows
// are two draws, not forty.
using BuiltMeshes = std::map<std::string, std::vector<Block>>;

BuiltMeshes put_built_parts(ZoneFile& harbour, ZoneFile& town_gate);
// The n-th of the harbour's houses, from 1: house_01 to house_12, the front row first, from the west.
std::string harbour_house_name(int n);
void write_built_meshes(Output& out, const BuiltMeshes& meshes);

}  // namespace content_gen
