/*
 * Decodes square height maps into floats from 0 to 1, reads the surface between samples and turns
 * it into a triangle mesh. A loaded file goes through decode_height_map, which picks the PNG or
 * the raw decoder by the leading bytes; both check the side length before they allocate samples.
 * height_between and terrain_mesh must split a cell along the same diagonal, or queried heights
 * leave the mesh even at stride 1. drawn_stride computes a stride that terrain_mesh can take for
 * large maps.
 */
#include "engine/assets/terrain.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool is_png(const std::uint8_t* data, std::size_t size) {
  // The length is tested first so that a short buffer is not read past its end.
  return size >= std::size(png_signature) && std::equal(std::begin(png_signature), std::end(png_signature), data);
}

// Returns the reason for refusing, or nothing when the side is acceptable. Two samples a side is
// the least that makes a cell.
std::optional<std::string> check_side(int width, int height) {
  if (width != height) return fmt::format("{} x {} samples: a height map is square", width, height);
  if (width < 2) return std::string("a height map has at least 2 x 2 samples");
  if (width > max_height_map_resolution) {
    return fmt::format("{} x {} samples, larger than the limit of {} x {}", width, height, max_height_map_resolution,
                       max_height_map_resolution);
  }
  return {};
}

bool decode_png(HeightMap& out, const std::uint8_t* data, std::size_t size, std::string& error) {
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<std::size_t>(INT_MAX)) {
    error = "the file is too large";
    return false;
  }
  const int bytes = static_cast<int>(size);
  int w = 0, h = 0, n = 0;
  // Reads only the header, so an oversized image is refused before its pixels are decoded.
  if (!stbi_info_from_memory(data, bytes, &w, &h, &n)) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable header";
    return false;
  }
  if (std::optional<std::string> refused = check_side(w, h)) {
    error = *refused;
    return false;
  }
  // Asks for one 16-bit channel whatever the file holds. 8-bit values are widened so that 255
  // becomes 65535, and white is 1.0 at either depth.
  stbi_us* pixels = stbi_load_16_from_memory(data, bytes, &w, &h, &n, 1);
  if (!pixels) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
    return false;
  }
  out.resolution = w;
  out.samples.resize(static_cast<std::size_t>(w) * w);
  std::transform(pixels, pixels + out.samples.size(), out.samples.begin(),
                 [](stbi_us v) { return static_cast<float>(v) / 65535.0f; });
  stbi_image_free(pixels);
  return true;
}

bool decode_raw(HeightMap& out, const std::uint8_t* data, std::size_t size, std::string& error) {
  // The rounded root is only a guess, confirmed by multiplying back: 526338 bytes are 263169
  // samples, exactly 513 x 513, while 10 bytes give side 2, which accounts for 8, and are refused.
  // Empty input passes this test with side 0 and is refused by check_side.
  const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(size / 2))));
  if (size % 2 != 0 || static_cast<std::size_t>(side) * side * 2 != size) {
    error = fmt::format("{} bytes is not a square of 16-bit samples", size);
    return false;
  }
  if (std::optional<std::string> refused = check_side(side, side)) {
    error = *refused;
    return false;
  }
  out.resolution = side;
  out.samples.resize(static_cast<std::size_t>(side) * side);
  for (std::size_t i = 0; i < out.samples.size(); ++i) {
    // Put together byte by byte, low byte first, so the result does not depend on the machine's
    // byte order.
    const unsigned v = data[2 * i] | (static_cast<unsigned>(data[2 * i + 1]) << 8);
    out.samples[i] = static_cast<float>(v) / 65535.0f;
  }
  return true;
}

}  // namespace

float HeightMap::sample(int x, int z) const {
  // An empty map reads as height 0; the clamps below also need an upper bound that is not
  // negative.
  if (resolution <= 0) return 0.0f;
  x = std::clamp(x, 0, resolution - 1);
  z = std::clamp(z, 0, resolution - 1);
  return samples[static_cast<std::size_t>(z) * resolution + x];
}

// Finds the cell, then the triangle within it, and interpolates on that triangle's plane. Expects
// at least 2 samples a side, the least the decoders accept.
float HeightMap::height_between(float u, float v) const {
  const int last = resolution - 1;
  // A point that is not a number reads the first edge, as one beyond it does, rather than a cell index that
  // no integer holds.
  u = std::isnan(u) ? 0.0f : std::clamp(u, 0.0f, static_cast<float>(last));
  v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, static_cast<float>(last));
  // The far edge belongs to the last cell: with 5 samples, u = 4 gives x = 3 and a fraction of 1,
  // so x + 1 stays on the map.
  const int x = std::min(static_cast<int>(u), last - 1);
  const int z = std::min(static_cast<int>(v), last - 1);
  const float fu = u - static_cast<float>(x);
  const float fv = v - static_cast<float>(z);
  const float h10 = sample(x + 1, z);
  const float h01 = sample(x, z + 1);
  // The triangle at corner (x, z). On the diagonal, where the fractions add up to 1, both formulas
  // give fu * h10 + fv * h01, so the surface has no step.
  if (fu + fv <= 1.0f) {
    const float h00 = sample(x, z);
    return h00 + fu * (h10 - h00) + fv * (h01 - h00);
  }
  const float h11 = sample(x + 1, z + 1);
  // Measured back from the opposite corner: fractions 0.75 and 0.5 weigh h11 by 0.25, h01 by 0.25
  // and h10 by 0.5.
  return h11 + (1.0f - fu) * (h01 - h11) + (1.0f - fv) * (h10 - h11);
}

bool decode_height_map(HeightMap& out, const std::uint8_t* data, std::size_t size, std::string& error) {
  out.resolution = 0;
  out.samples.clear();
  const bool ok = is_png(data, size) ? decode_png(out, data, size, error) : decode_raw(out, data, size, error);
  // After a failure the map is empty, with no samples of an earlier map or a half-finished decode.
  if (!ok) {
    out.resolution = 0;
    out.samples.clear();
  }
  return ok;
}

bool load_height_map(HeightMap& out, const std::filesystem::path& file, std::string& error) {
  std::string bytes;
  // A file that cannot be read leaves `out` as it was, since decoding has not begun.
  if (std::optional<std::string> unread = read_whole_file(file, max_asset_file_bytes, bytes)) {
    error = *unread;
    return false;
  }
  return decode_height_map(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
}

namespace {

// The sample indices a side of the drawn surface takes: every stride-th one, and the last.
std::vector<int> drawn_indices(int n, int stride) {
  std::vector<int> at;
  // Stops short of the last index, which is then added exactly once. With n = 6 and stride 2 the
  // result is 0, 2, 4, 5, so the final step may be shorter.
  for (int i = 0; i < n - 1; i += stride) at.push_back(i);
  at.push_back(n - 1);
  return at;
}

}  // namespace

int drawn_stride(int resolution) {
  // Divides the cell count by 256, rounding up: 257 samples give 1, 258 and 513 give 2, 4097 give
  // 16.
  return std::max(1, (resolution - 1 + max_drawn_resolution - 2) / (max_drawn_resolution - 1));
}

Mesh terrain_mesh(const HeightMap& m, Vec3 size, int stride) {
  Mesh mesh;
  const int n = m.resolution;
  if (n < 2) return mesh;
  const std::vector<int> at = drawn_indices(n, std::max(stride, 1));
  const int side = static_cast<int>(at.size());
  // Steps are those of the full map, not of the drawn grid, so a vertex keeps its place at any
  // stride.
  const float step_x = size.x / static_cast<float>(n - 1);
  const float step_z = size.z / static_cast<float>(n - 1);
  const auto count = static_cast<std::size_t>(side) * side;
  mesh.vertices.reserve(count);
  mesh.normals.reserve(count);
  mesh.uv.reserve(count);
  for (const int z : at) {
    for (const int x : at) {
      mesh.vertices.emplace_back(step_x * x, m.sample(x, z) * size.y, step_z * z);
      // Central differences of the full map, so that a coarser surface is shaded as the full one; the edges fall
      // back to one-sided ones through the clamped samples.
      const float dx = (m.sample(x + 1, z) - m.sample(x - 1, z)) * size.y / (step_x * (x > 0 && x < n - 1 ? 2 : 1));
      const float dz = (m.sample(x, z + 1) - m.sample(x, z - 1)) * size.y / (step_z * (z > 0 && z < n - 1 ? 2 : 1));
      // A surface with slopes dx and dz has the upward normal (-dx, 1, -dz): a slope of 1 along x
      // tilts it 45 degrees towards -x.
      mesh.normals.push_back(glm::normalize(Vec3(-dx, 1.0f, -dz)));
      mesh.uv.emplace_back(static_cast<float>(x) / (n - 1), static_cast<float>(z) / (n - 1));
    }
  }
  mesh.triangles.reserve(static_cast<std::size_t>(side - 1) * (side - 1) * 6);
  for (int z = 0; z + 1 < side; ++z) {
    for (int x = 0; x + 1 < side; ++x) {
      const auto i = static_cast<std::uint32_t>(z * side + x);
      // The shared edge runs from `up` at (x, z + 1) to `right` at (x + 1, z), the diagonal
      // height_between splits on; change both together.
      const auto right = i + 1, up = i + static_cast<std::uint32_t>(side), diag = up + 1;
      mesh.triangles.insert(mesh.triangles.end(), {i, up, right, right, up, diag});
    }
  }
  mesh.recalculate_bounds();
  return mesh;
}

}  // namespace engine
