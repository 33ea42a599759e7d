#pragma once
// The built parts of the demo zones (houses, the church, the town wall and its gate, the props), made from a
// few templates and written into the zone files in place of the top-level groups of the same names. The rest
// of each zone file (ground, sea, observer, triggers) is left as it is.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <vector>

namespace content_gen {

void write_zone_parts(const std::filesystem::path& out);

// Puts top-level groups into a zone file in place of those of the same names (or before the zoning
// triggers' list), leaving the rest of the file as it is.
bool rewrite_zone(const std::filesystem::path& file, const std::vector<nlohmann::json>& parts);

}  // namespace content_gen
