#include "terrain.hpp"

#include "data_files.hpp"
#include "picture.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace content_gen {
namespace {

// Both zones store heights from -12 to 48 units, so that ground level 0 is the exact sample 0.2.
constexpr float base_y = -12.0f;
constexpr float height_range = 60.0f;
constexpr float sea_floor = -6.0f;

struct Extent {
  float x0, z0, size_x, size_z;
  int resolution;
};

float smoothstep(float edge0, float edge1, float v) {
  const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

float ripples(float x, float z) {
  return 0.5f * std::sin(0.031f * x + 1.3f) * std::cos(0.027f * z + 0.4f) + 0.3f * std::sin(0.071f * x + 0.11f * z) +
         0.2f * std::sin(0.13f * z - 0.05f * x + 2.1f);
}

// The ground falls from 0 at the shore line to the sea floor over six units.
float shore(float z, float shore_z) { return sea_floor * smoothstep(shore_z, shore_z + 6.0f, z); }

// The harbour: the town is flat at 0; the quay's shore is at z 20 (the quay hides the drop), west of it
// a rocky shore at z 26; east of the quay a beach slopes gently into the sea; hills close the north,
// west and east and run out into the sea on both sides of the bay.
float harbour_height(float x, float z) {
  const float quay = shore(z, 20.0f);
  const float west = shore(z, 26.0f);
  const float beach =
      z < 34.0f ? -1.6f * std::max(z - 8.0f, 0.0f) / 26.0f : lerp(-1.6f, sea_floor, smoothstep(34, 50, z));
  float land = lerp(west, quay, smoothstep(-45.0f, -43.0f, x));
  land = lerp(land, beach, smoothstep(43.0f, 45.0f, x));
  const float hills =
      std::max({smoothstep(-52.0f, -110.0f, z), smoothstep(-80.0f, -150.0f, x), smoothstep(105.0f, 170.0f, x)});
  return lerp(land, 30.0f + 9.0f * ripples(x, z), hills);
}

// The town gate: flat ground in the middle, hills on every side.
float town_gate_height(float x, float z) {
  const float hills = smoothstep(45.0f, 110.0f, std::max(std::abs(x), std::abs(z)));
  return lerp(0.0f, 26.0f + 8.0f * ripples(x, z), hills);
}

std::vector<std::uint8_t> height_map(const Extent& e, const std::function<float(float, float)>& height) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(e.resolution) * e.resolution * 2);
  const float cells = static_cast<float>(e.resolution - 1);
  for (int j = 0; j < e.resolution; ++j) {
    for (int i = 0; i < e.resolution; ++i) {
      const float y = height(e.x0 + e.size_x * i / cells, e.z0 + e.size_z * j / cells);
      const float h = std::clamp((y - base_y) / height_range, 0.0f, 1.0f);
      const auto v = static_cast<std::uint16_t>(std::nearbyint(h * 65535.0f));
      bytes.push_back(static_cast<std::uint8_t>(v & 0xff));
      bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  }
  return bytes;
}

float hash(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}

// Grey rock with darker cracks, tiling over its 128 pixels.
Picture rock_texture() {
  constexpr int side = 128;
  Picture rock = blank_picture(side, side, 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float coarse = hash(x / 16, y / 16) * 0.5f + hash(x / 4, y / 4) * 0.3f + hash(x, y) * 0.2f;
      const float crack = (x * 7 + y * 3) % 41 == 0 || (x * 2 + y * 9) % 53 == 0 ? 0.6f : 1.0f;
      const float v = (0.42f + 0.22f * coarse) * crack;
      std::uint8_t* p = rock.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(v * 255 * 0.98f);
      p[1] = static_cast<std::uint8_t>(v * 255 * 0.95f);
      p[2] = static_cast<std::uint8_t>(v * 255 * 0.9f);
    }
  }
  return rock;
}

nlohmann::json layer(const char* texture, float tiles_per_unit) {
  return {{"name", texture}, {"offset", {0, 0}}, {"scale", {tiles_per_unit, tiles_per_unit}}};
}

nlohmann::json terrain_material() {
  return {{"shader", "terrain"},
          {"colors", {{"_Color", {1, 1, 1, 1}}}},
          {"floats", {{"_SandHeight", -0.15f}, {"_SandBlend", 0.35f}, {"_RockSlope", 0.8f}, {"_RockBlend", 0.12f}}},
          {"textures",
           {{"_Grass", layer("textures/grass.png", 0.25f)},
            {"_Sand", layer("textures/sand.png", 0.3f)},
            {"_Rock", layer("textures/rock.png", 0.15f)}}}};
}

}  // namespace

void write_terrains(Output& out) {
  out.bytes("terrains/harbour.r16", height_map({-250.0f, -250.0f, 500.0f, 570.0f, 513}, harbour_height));
  out.bytes("terrains/town_gate.r16", height_map({-150.0f, -150.0f, 300.0f, 300.0f, 257}, town_gate_height));
  write_png(out, "textures/rock.png", rock_texture());
  write_material(out, "terrain", terrain_material());
}

}  // namespace content_gen
