/*
 * Paints the town's surface, sky, glare and normal-map textures from formulas and writes them as
 * PNG files. Each entry of the table in write_textures pairs a size with a function from (u, v) to
 * a colour, which is painted and saved in turn. Surfaces rest on hashed noise summed by fbm. Block
 * patterns and their bump maps both go through joint_distance, so joints line up only while the
 * two entries repeat the same rows, columns and gap.
 */
#include "textures.hpp"

#include "picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace content_gen {
namespace {

// `t` is not clamped: values outside 0 to 1 run past the two colours.
Rgba mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Alpha is left alone, so darkening a colour does not make it transparent.
Rgba scale(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Integer hashing keeps the output the same on every machine, unlike the library's distributions.
float hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The low 24 bits divided by their largest value give 0 to 1, both ends included.
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}

// Value noise that tiles over `period` cells.
float noise(float x, float y, int period, int seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const auto at = [&](int i, int j) {
    // The double remainder keeps negative cells in range: with a period of 8, cell -1 becomes 7
    // and cell 8 becomes 0, so opposite edges share their values.
    return hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

float fbm(float u, float v, int base, int seed) {
  float sum = 0, amp = 0.5f;
  // Each octave doubles both the frequency and the period, so all four repeat when u or v grows by
  // 1. They use seeds `seed` to `seed + 3`.
  for (int o = 0, p = base; o < 4; ++o, p *= 2, amp *= 0.5f) sum += amp * noise(u * p, v * p, p, seed + o);
  // The amplitudes 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375; dividing by it restores the 0 to
  // 1 range.
  return sum / 0.9375f;
}

// u and v as texture coordinates: v runs upward.
using Shader = Painter;

using Height = std::function<float(float u, float v)>;

// A tangent-space normal map of a tiling height field, by central differences that wrap around the edges.
Shader normals_of(Height height, int size, float depth) {
  return [height = std::move(height), size, depth](float u, float v) {
    const float d = 1.0f / static_cast<float>(size);
    // Dropping the whole part wraps samples past an edge: on 512 pixels, u = -1/512 reads 511/512.
    const auto at = [&](float x, float y) { return height(x - std::floor(x), y - std::floor(y)); };
    // The samples lie two pixels apart, so size * 0.5 turns their difference into a slope per unit
    // of u, which `depth` then scales. A rise of 0.1 at depth 0.04 and size 512 gives 1.024.
    const float dx = (at(u + d, v) - at(u - d, v)) * depth * size * 0.5f;
    const float dy = (at(u, v + d) - at(u, v - d)) * depth * size * 0.5f;
    const float l = std::sqrt(dx * dx + dy * dy + 1.0f);
    return Rgba{-dx / l * 0.5f + 0.5f, -dy / l * 0.5f + 0.5f, 1.0f / l * 0.5f + 0.5f};
  };
}

// Distance to the nearest joint of a running bond of `rows` by `cols` blocks, in block units.
float joint_distance(float u, float v, int rows, int cols, int& col, int& row) {
  const float y = v * rows;
  row = static_cast<int>(y);
  // Odd rows shift by half a block. An even `rows` keeps the bond unbroken where the top row meets
  // the bottom one of the next tile.
  const float x = u * cols + (row % 2) * 0.5f;
  // The shift can push `col` up to `cols`: with 8 columns, u = 0.99 in an odd row gives x = 8.42
  // and column 8, the other half of the block cut by the left edge.
  col = static_cast<int>(std::floor(x));
  const float fx = x - col, fy = y - row;
  return std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
}

float block_height(float u, float v, int rows, int cols, float gap, int seed) {
  int col = 0, row = 0;
  const float edge = joint_distance(u, v, rows, cols, col, row);
  // Height climbs from the joint inward and levels off: with a gap of 0.08 the rim is full at an
  // edge distance of 0.26. The 0.02 keeps the divisor above zero when there is no gap.
  const float rim = std::clamp((edge - gap) / (gap * 2.0f + 0.02f), 0.0f, 1.0f);
  return edge < gap ? 0.0f : (0.6f + 0.4f * std::sqrt(rim)) * (0.85f + 0.15f * fbm(u, v, 16, seed + 20));
}

float plank_height(float u, float v) {
  const float f = std::fmod(u * 6, 1.0f);
  // The groove takes the first 4% of each of six planks, the same test as in the "planks" texture,
  // so colour and relief agree.
  return f < 0.04f ? 0.0f : 0.8f + 0.2f * fbm(u * 0.25f, v * 4, 16, 27);
}

Rgba speckled(Rgba dark, Rgba light, float u, float v, int base, int seed) {
  return mix(dark, light, fbm(u, v, base, seed));
}

// Rows of blocks with mortar between them: cobbles, quay stones, roof tiles.
Rgba blocks(float u, float v, int rows, int cols, Rgba stone, Rgba mortar, float gap, int seed) {
  int col = 0, row = 0;
  const float edge = joint_distance(u, v, rows, cols, col, row);
  // One brightness per block, 0.8 to 1.2. The remainder gives the two halves of a block cut by the
  // tile's edge the same shade.
  const float shade = 0.8f + 0.4f * hash(col % cols, row, seed);
  const Rgba body = scale(speckled(scale(stone, 0.85f), stone, u, v, 16, seed), shade);
  return edge < gap ? mortar : body;
}

Rgba sky(float v, Rgba horizon, Rgba zenith, Rgba below) {
  const float lat = (v - 0.5f) * 2.0f;  // -1 nadir, 0 horizon, 1 zenith
  // The colour below is reached a quarter of the way to the nadir. Above, the power hurries the
  // blend near the horizon: at v = 0.6, lat is 0.2 and the mix is already 0.38.
  return lat < 0 ? mix(horizon, below, std::min(-lat * 4, 1.0f)) : mix(horizon, zenith, std::pow(lat, 0.6f));
}

Rgba glare(float u, float v, float core, float halo) {
  // Distance is 1 at the middle of each side, and beyond it alpha is cut to 0, which keeps the
  // square's corners from showing.
  const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
  // A soft core plus a faint ring at distance `halo`; only alpha varies, the colour is constant.
  const float a = std::exp(-d * d / (core * core)) + 0.35f * std::exp(-std::pow((d - halo) / 0.08f, 2.0f));
  return {1.0f, 0.92f, 0.75f, std::clamp(a, 0.0f, 1.0f) * (d < 1 ? 1.0f : 0.0f)};
}

// A tiling normal map of crossing swells.
Rgba waves(float u, float v) {
  const float tau = 6.2831853f;
  // Slopes of two sine swells: the factors 3 and 5 here, 1 and -2 in dy, come from differentiating
  // the phases by u and v. Whole cycle counts make the swells tile; change a phase and its factors
  // together. The noise is centred on zero to roughen the slopes without tilting them.
  const float dx = 0.35f * std::cos(tau * (3 * u + v)) * 3 + 0.2f * std::cos(tau * (5 * u - 2 * v)) * 5 +
                   0.1f * (fbm(u, v, 8, 41) - 0.5f) * 8;
  const float dy = 0.35f * std::cos(tau * (3 * u + v)) + 0.2f * std::cos(tau * (5 * u - 2 * v)) * -2 +
                   0.1f * (fbm(u, v, 8, 42) - 0.5f) * 8;
  const float s = 0.08f;
  const float nx = -dx * s, ny = -dy * s, l = std::sqrt(nx * nx + ny * ny + 1);
  return {nx / l * 0.5f + 0.5f, ny / l * 0.5f + 0.5f, 1 / l * 0.5f + 0.5f};
}

}  // namespace

void write_textures(Output& out) {
  const Rgba mortar{0.35f, 0.33f, 0.3f};
  constexpr int big = 512;
  const struct {
    const char* name;
    int w, h;
    Shader f;
  } textures[] = {
      {"grass", big, big,
       [](float u, float v) {
         return speckled({0.18f, 0.32f, 0.1f}, {0.38f, 0.55f, 0.2f}, u, v, 16, 1);
       }},
      {"sand", big, big,
       [](float u, float v) {
         return speckled({0.7f, 0.62f, 0.45f}, {0.9f, 0.84f, 0.66f}, u, v, 32, 2);
       }},
      {"plaster", big, big,
       [](float u, float v) {
         return speckled({0.78f, 0.74f, 0.66f}, {0.94f, 0.91f, 0.84f}, u, v, 8, 3);
       }},
      {"cobbles", big, big,
       [=](float u, float v) {
         // The 8 rows, 8 columns and 0.08 gap must match "cobbles_bump"; stone, brick and tiles
         // are paired with their bumps in the same way.
         return blocks(u, v, 8, 8, {0.55f, 0.53f, 0.5f}, mortar, 0.08f, 4);
       }},
      {"stone", big, big,
       [=](float u, float v) {
         return blocks(u, v, 6, 3, {0.62f, 0.6f, 0.55f}, mortar, 0.04f, 5);
       }},
      {"brick", big, big,
       [](float u, float v) {
         return blocks(u, v, 16, 4, {0.6f, 0.3f, 0.2f}, {0.62f, 0.58f, 0.52f}, 0.06f, 11);
       }},
      {"tiles", big, big,
       [](float u, float v) {
         return blocks(u, v, 8, 6, {0.62f, 0.27f, 0.16f}, {0.3f, 0.12f, 0.08f}, 0.05f, 6);
       }},
      {"planks", big, big,
       [](float u, float v) {
         // The plank's number shifts the noise, so the grain breaks off at each groove instead of
         // running across all six.
         const float plank = std::floor(u * 6);
         const Rgba wood =
             speckled({0.36f, 0.24f, 0.13f}, {0.55f, 0.38f, 0.22f}, u * 0.2f + plank * 0.13f, v * 2, 16, 7);
         return std::fmod(u * 6, 1.0f) < 0.04f ? Rgba{0.15f, 0.1f, 0.06f} : wood;
       }},
      {"timber", 256, 256,
       [](float u, float v) {
         return speckled({0.2f, 0.13f, 0.08f}, {0.33f, 0.22f, 0.13f}, u * 0.25f, v, 16, 8);
       }},
      {"cobbles_bump", big, big,
       normals_of([](float u, float v) { return block_height(u, v, 8, 8, 0.08f, 4); }, big, 0.04f)},
      {"stone_bump", big, big,
       normals_of([](float u, float v) { return block_height(u, v, 6, 3, 0.04f, 5); }, big, 0.03f)},
      {"brick_bump", big, big,
       normals_of([](float u, float v) { return block_height(u, v, 16, 4, 0.06f, 11); }, big, 0.03f)},
      {"tiles_bump", big, big,
       normals_of([](float u, float v) { return block_height(u, v, 8, 6, 0.05f, 6); }, big, 0.04f)},
      {"planks_bump", big, big, normals_of(plank_height, big, 0.03f)},
      {"plaster_bump", big, big, normals_of([](float u, float v) { return fbm(u, v, 16, 30); }, big, 0.01f)},
      {"timber_bump", 256, 256,
       normals_of([](float u, float v) { return fbm(u * 0.25f, v * 2.0f, 16, 31); }, 256, 0.02f)},
      {"embers", 64, 64,
       [](float u, float v) {
         const float n = fbm(u, v, 4, 9);
         // Squaring keeps middling noise dark: n = 0.5 gives a mix of 0.4, and only the peaks glow
         // yellow.
         return mix(Rgba{0.5f, 0.08f, 0.0f}, Rgba{1.0f, 0.75f, 0.2f}, n * n * 1.6f);
       }},
      {"ocean_bump", 128, 128, waves},
      {"glare_near", 64, 64, [](float u, float v) { return glare(u, v, 0.35f, 0.7f); }},
      {"glare_far", 64, 64, [](float u, float v) { return glare(u, v, 0.15f, 0.45f); }},
      {"sky_day", 256, 128,
       [](float, float v) {
         return sky(v, {0.75f, 0.85f, 0.95f}, {0.25f, 0.5f, 0.9f}, {0.55f, 0.6f, 0.65f});
       }},
      {"sky_morning", 256, 128,
       [](float, float v) {
         // Morning lasts until noon: past the first hour after sunrise the sky is a day's, a little paler at the
         // horizon, not a dawn's orange.
         return sky(v, {0.88f, 0.84f, 0.76f}, {0.32f, 0.54f, 0.9f}, {0.55f, 0.58f, 0.62f});
       }},
      {"sky_evening", 256, 128,
       [](float, float v) {
         return sky(v, {0.95f, 0.5f, 0.3f}, {0.25f, 0.25f, 0.55f}, {0.35f, 0.25f, 0.3f});
       }},
      // The stars are drawn by the sky's shader, sharp at any resolution.
      {"sky_night", 256, 128,
       [](float, float v) {
         return sky(v, {0.08f, 0.1f, 0.18f}, {0.01f, 0.02f, 0.06f}, {0.03f, 0.03f, 0.05f});
       }},
  };
  // Opaque textures are written without alpha.
  for (const auto& t : textures) {
    write_png(out, std::filesystem::path("textures") / (std::string(t.name) + ".png"),
              paint(t.w, t.h, upward(t.f), Alpha::dropped_when_opaque));
  }
}

}  // namespace content_gen
