#pragma once
// The town map of a zone: a top-down raster of its terrain, water and built shapes, for the map that the
// observer carries.
#include "picture.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace content_gen {

// Side of the map texture, in pixels; it spans `map_world_span` world units on x and z, centred on the
// world's origin and wrapped, so that the texture coordinate of a world coordinate c is c / span.
inline constexpr int map_texture_side = 2048;
inline constexpr float map_world_span = 2000.0f;

// Paints the zone's objects, its ground's height map read under `content`, as an RGB picture.
Picture zone_map(const nlohmann::json& zone, const std::filesystem::path& content);

}  // namespace content_gen
