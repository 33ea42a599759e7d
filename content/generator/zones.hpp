#pragma once
// The built parts of the demo zones (houses, the church, the town wall and its gate, the props), made from a
// few templates and written into the zone files in place of the top-level groups of the same names. The rest
// of each zone file (ground, sea, observer, triggers) is left as it is.
#include <filesystem>

namespace content_gen {

void write_zone_parts(const std::filesystem::path& out);

}  // namespace content_gen
