/*
 * Turns a zone's JSON into a top-down RGB picture, built in world-centred cells and then reordered
 * for the wrapped texture. Each object is tried as ground, painted at once, and then walked for
 * shapes, which are held back until the whole zone is read. The shared Canvas carries colour, top
 * height and a built flag for each cell: ground sets heights without comparing, shapes cover what
 * is no higher than they are, and the outline pass reads the finished heights. So the order of
 * ground, shapes and outline has to stay.
 */
#include "map_raster.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace content_gen {
namespace {

using Json = nlohmann::json;
constexpr int side = map_texture_side;
constexpr float texel = map_world_span / side;
constexpr float half_span = map_world_span * 0.5f;
const glm::vec3 paper{0.86f, 0.80f, 0.66f};

// What a shape looks like from above: its outline in its own x and z, and where its top lies.
enum class Outline { rect, gable, disc };

struct Footprint {
  Outline outline;
  // Goes through the world matrix, scale included: a cube's 0.5, scaled 3.4 high and centred at y
  // 1.7, tops out at 3.4.
  float top;  // local y of its highest point
};

std::optional<Footprint> footprint_of(const std::string& mesh) {
  static const std::map<std::string, Footprint> known = {
      {"meshes/cube.obj", {Outline::rect, 0.5f}},  {"meshes/plane.obj", {Outline::rect, 0.0f}},
      {"meshes/ocean.obj", {Outline::rect, 0.0f}}, {"meshes/roof.obj", {Outline::gable, 1.0f}},
      {"meshes/tower.obj", {Outline::disc, 1.0f}}, {"meshes/cylinder.obj", {Outline::disc, 1.0f}}};
  const auto it = known.find(mesh);
  if (it == known.end()) return std::nullopt;
  return it->second;
}

glm::vec3 colour_of(const std::string& material) {
  static const std::map<std::string, glm::vec3> colours = {
      {"stone", {0.60f, 0.58f, 0.55f}},        {"tiles", {0.70f, 0.33f, 0.24f}},
      {"plaster", {0.90f, 0.87f, 0.78f}},      {"plaster_ochre", {0.86f, 0.72f, 0.45f}},
      {"plaster_rose", {0.86f, 0.66f, 0.62f}}, {"planks", {0.52f, 0.38f, 0.24f}},
      {"timber", {0.40f, 0.29f, 0.19f}},       {"cobbles", {0.66f, 0.63f, 0.58f}},
      {"brick", {0.62f, 0.32f, 0.26f}},        {"sea", {0.27f, 0.45f, 0.62f}},
      {"sand", {0.85f, 0.78f, 0.58f}},         {"grass", {0.50f, 0.62f, 0.36f}}};
  const auto it = colours.find(material);
  return it == colours.end() ? glm::vec3(0.55f) : it->second;
}

glm::vec3 vec_of(const Json& o, const char* key, glm::vec3 fallback) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_array() || it->size() != 3) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// The engine's convention: Euler degrees applied z, then x, then y, about the world axes.
glm::mat4 local_matrix(const Json& o) {
  const glm::vec3 e = glm::radians(vec_of(o, "rotation", glm::vec3(0.0f)));
  const glm::quat q = glm::angleAxis(e.y, glm::vec3(0, 1, 0)) * glm::angleAxis(e.x, glm::vec3(1, 0, 0)) *
                      glm::angleAxis(e.z, glm::vec3(0, 0, 1));
  glm::mat4 m = glm::mat4_cast(q);
  m[3] = glm::vec4(vec_of(o, "position", glm::vec3(0.0f)), 1.0f);
  const glm::vec3 s = vec_of(o, "scale", glm::vec3(1.0f));
  // Scaling the columns after the rotation makes the scale act first, along the object's own axes;
  // the position in the fourth column stays unscaled.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  return m;
}

// The picture in world-centred cells: cell (i, j) covers x from -half_span + i * texel, z likewise.
struct Canvas {
  std::vector<glm::vec3> colour = std::vector<glm::vec3>(static_cast<std::size_t>(side) * side, paper);
  // The huge negative start marks a cell nothing has painted: real tops beat it, and outline tells
  // such cells from ground by it.
  std::vector<float> top = std::vector<float>(static_cast<std::size_t>(side) * side, -1e9f);
  std::vector<bool> built = std::vector<bool>(static_cast<std::size_t>(side) * side, false);

  std::size_t at(int i, int j) const { return static_cast<std::size_t>(j) * side + i; }
  static float centre(int i) { return -half_span + (static_cast<float>(i) + 0.5f) * texel; }
  // Clamping keeps the loops over a shape's reach within the arrays even when it lies off the map.
  // cell(0) is floor(1000 / 0.9765625) = 1024.
  static int cell(float c) { return std::clamp(static_cast<int>(std::floor((c + half_span) / texel)), 0, side - 1); }
};

// Samples of a height map laid over the ground object's box, as the terrain reads them.
struct Ground {
  std::vector<std::uint16_t> samples;
  int resolution = 0;
  glm::vec3 origin{0.0f}, size{0.0f};

  bool contains(float x, float z) const {
    return x >= origin.x && z >= origin.z && x <= origin.x + size.x && z <= origin.z + size.z;
  }
  float sample(int i, int j) const {
    // At the last row or column height asks for one sample further; the clamp repeats the border
    // there.
    i = std::clamp(i, 0, resolution - 1);
    j = std::clamp(j, 0, resolution - 1);
    return samples[static_cast<std::size_t>(j) * resolution + i] / 65535.0f;
  }
  // Mixes the four samples around the point. With 5 samples over 100 units, a point 30 units in
  // gives u = 0.3 * 4 = 1.2, so samples 1 and 2 mix at 0.2. Points beyond the box read its border,
  // which paint_ground relies on for slopes at the edges.
  float height(float x, float z) const {
    const float u = std::clamp((x - origin.x) / size.x, 0.0f, 1.0f) * (resolution - 1);
    const float v = std::clamp((z - origin.z) / size.z, 0.0f, 1.0f) * (resolution - 1);
    const int i = static_cast<int>(u), j = static_cast<int>(v);
    const float fu = u - i, fv = v - j;
    const float a = sample(i, j) + (sample(i + 1, j) - sample(i, j)) * fu;
    const float b = sample(i, j + 1) + (sample(i + 1, j + 1) - sample(i, j + 1)) * fu;
    return origin.y + (a + (b - a) * fv) * size.y;
  }
};

// Fills g from the object's first Terrain component and returns false when there is none or it is
// unusable. Samples are appended, so g has to arrive empty.
bool read_ground(const Json& o, const std::filesystem::path& content, Ground& g) {
  for (const Json& c : o.value("components", Json::array())) {
    if (c.value("type", "") != "Terrain") continue;
    std::ifstream in(content / c.value("height_map", ""), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // The side follows from the file's length, two bytes a sample: 526338 bytes give 513. A length
    // that makes no whole square is refused below, as is the empty read of a file that did not
    // open.
    g.resolution = static_cast<int>(std::lround(std::sqrt(bytes.size() / 2.0)));
    if (g.resolution < 2 || static_cast<std::size_t>(g.resolution) * g.resolution * 2 != bytes.size()) return false;
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
      g.samples.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[k]) |
                                                     static_cast<unsigned char>(bytes[k + 1]) << 8));
    }
    g.origin = vec_of(o, "position", glm::vec3(0.0f));
    g.size = vec_of(c, "size", glm::vec3(0.0f));
    return g.size.x > 0 && g.size.z > 0;
  }
  return false;
}

// Grass, sand near the water line and rock on steep slopes, lit from the north-west.
void paint_ground(Canvas& canvas, const Ground& g) {
  const glm::vec3 grass{0.56f, 0.66f, 0.40f}, sand{0.86f, 0.79f, 0.60f}, rock{0.68f, 0.65f, 0.6f};
  const glm::vec3 light = glm::normalize(glm::vec3(-1.0f, 2.0f, 1.0f));
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const float x = Canvas::centre(i), z = Canvas::centre(j);
      if (!g.contains(x, z)) continue;
      const float h = g.height(x, z);
      const float dx = g.height(x + texel, z) - g.height(x - texel, z),
                  dz = g.height(x, z + texel) - g.height(x, z - texel);
      const glm::vec3 n = glm::normalize(glm::vec3(-dx, 2.0f * texel, -dz));
      const float slope = std::sqrt(dx * dx + dz * dz) / (2.0f * texel);
      glm::vec3 c = h < -0.4f ? sand : grass;
      // Tested last, so a steep bank is rock even below the sand's height; the limit is a rise of
      // 0.8 for each unit across.
      if (slope > 0.8f) c = rock;
      // Dividing by light.y leaves flat ground at its own colour, 0.55 + 0.45 = 1. Slopes turned
      // away fall to 0.55, those facing the light reach about 1.10.
      canvas.colour[canvas.at(i, j)] = c * (0.55f + 0.45f * std::max(glm::dot(n, light), 0.0f) / light.y);
      canvas.top[canvas.at(i, j)] = h;
    }
  }
}

struct Shape {
  glm::mat4 world;
  Footprint footprint;
  glm::vec3 colour;
};

void collect(const Json& o, const glm::mat4& parent, std::vector<Shape>& shapes) {
  // An inactive object takes its children off the map too, whatever their own flags.
  if (!o.value("active", true)) return;
  const glm::mat4 world = parent * local_matrix(o);
  for (const Json& c : o.value("components", Json::array())) {
    if (c.value("type", "") != "MeshRenderer") continue;
    if (const std::optional<Footprint> f = footprint_of(c.value("mesh", ""))) {
      shapes.push_back({world, *f, colour_of(c.value("material_name", ""))});
    }
  }
  for (const Json& child : o.value("children", Json::array())) collect(child, world, shapes);
}

float shade(const Footprint& f, glm::vec2 local) {
  switch (f.outline) {
    case Outline::gable: return local.x < 0.0f ? 1.05f : 0.82f;
    case Outline::disc: return 1.0f - 0.6f * glm::dot(local, local);
    case Outline::rect: break;
  }
  return 1.0f;
}

bool inside(const Footprint& f, glm::vec2 local) {
  if (f.outline == Outline::disc) return glm::dot(local, local) <= 0.25f;
  return std::abs(local.x) <= 0.5f && std::abs(local.y) <= 0.5f;
}

// The shape's outline seen from above: the x and z of its local x and z axes; higher tops cover lower ones.
void paint_shape(Canvas& canvas, const Shape& s) {
  const glm::mat2 axes{glm::vec2(s.world[0].x, s.world[0].z), glm::vec2(s.world[2].x, s.world[2].z)};
  // Seen from above the outline has no area, as with a zero scale or a plane on edge, and the
  // matrix cannot be inverted.
  if (std::abs(glm::determinant(axes)) < 1e-6f) return;
  const glm::mat2 to_local = glm::inverse(axes);
  const glm::vec2 origin{s.world[3].x, s.world[3].z};
  const float top = (s.world * glm::vec4(0.0f, s.footprint.top, 0.0f, 1.0f)).y;
  // Half the bounding box of the turned outline: a 10 by 10 square at 45 degrees reaches 7.07 each
  // way. Within it, inside decides for each cell centre.
  const glm::vec2 reach = glm::abs(axes[0]) * 0.5f + glm::abs(axes[1]) * 0.5f;
  for (int j = Canvas::cell(origin.y - reach.y); j <= Canvas::cell(origin.y + reach.y); ++j) {
    for (int i = Canvas::cell(origin.x - reach.x); i <= Canvas::cell(origin.x + reach.x); ++i) {
      const glm::vec2 local = to_local * (glm::vec2(Canvas::centre(i), Canvas::centre(j)) - origin);
      const std::size_t k = canvas.at(i, j);
      // Ground counts as well, so the sea shows only where the terrain is no higher. On equal tops
      // the shape collected later wins.
      if (!inside(s.footprint, local) || top < canvas.top[k]) continue;
      canvas.colour[k] = s.colour * shade(s.footprint, local);
      canvas.top[k] = top;
      canvas.built[k] = true;
    }
  }
}

// A dark edge where a built cell stands clearly above a neighbour, so that walls and towers read as drawn
// outlines; on the ground, a contour line every five units of height.
void outline(Canvas& canvas) {
  const std::vector<float> top = canvas.top;
  const auto contour = [](float h) { return std::floor(h / 5.0f); };
  for (int j = 1; j + 1 < side; ++j) {
    for (int i = 1; i + 1 < side; ++i) {
      const std::size_t k = canvas.at(i, j);
      const float n[4] = {top[canvas.at(i - 1, j)], top[canvas.at(i + 1, j)], top[canvas.at(i, j - 1)],
                          top[canvas.at(i, j + 1)]};
      const bool ground = !canvas.built[k] && top[k] > -1e8f;
      // Only the higher cell darkens, so the edge lies on the shape's own side. An unpainted
      // neighbour, at -1e9, gives an edge too.
      const bool edge =
          canvas.built[k] && std::any_of(std::begin(n), std::end(n), [&](float t) { return t < top[k] - 0.8f; });
      // A height of 5.2 beside 4.9 is band 1 against band 0 and puts the line on the higher cell.
      // The 0.5 floor keeps gentle ground from drawing one at height zero.
      const bool line = ground && top[k] > 0.5f &&
                        std::any_of(std::begin(n), std::end(n), [&](float t) { return contour(t) < contour(top[k]); });
      if (edge) canvas.colour[k] *= 0.45f;
      if (line) canvas.colour[k] *= 0.82f;
    }
  }
}

// Texture coordinate u = x / span wraps, so the world's origin sits at the texture's corner: output
// column i holds the cell whose centre is i * texel, taken modulo the span.
Picture picture(const Canvas& canvas) {
  Picture rgb = blank_picture(side, side, 3);
  for (int row = 0; row < side; ++row) {
    // Row 0 takes cell 1023, centred at z = -0.488, and row 2047 takes cell 1024, at +0.488: z
    // grows up the picture and wraps halfway.
    const int j = (side - 1 - row + side / 2) % side;  // the first row is the north
    for (int col = 0; col < side; ++col) {
      // Column 0 likewise holds cell 1024. The clamp keeps a colour brightened past 1 from
      // wrapping round in its byte.
      const glm::vec3 c = glm::clamp(canvas.colour[canvas.at((col + side / 2) % side, j)], 0.0f, 1.0f) * 255.0f;
      std::uint8_t* p = rgb.pixel(col, row);
      p[0] = static_cast<unsigned char>(std::lround(c.x));
      p[1] = static_cast<unsigned char>(std::lround(c.y));
      p[2] = static_cast<unsigned char>(std::lround(c.z));
    }
  }
  return rgb;
}

}  // namespace

Picture zone_map(const Json& zone, const std::filesystem::path& content) {
  Canvas canvas;
  std::vector<Shape> shapes;
  for (const Json& o : zone.value("objects", Json::array())) {
    Ground g;
    if (read_ground(o, content, g)) paint_ground(canvas, g);
    // Shapes wait in the list, since ground found in a later object would paint over them
    // regardless of height.
    collect(o, glm::mat4(1.0f), shapes);
  }
  for (const Shape& s : shapes) paint_shape(canvas, s);
  outline(canvas);
  return picture(canvas);
}

}  // namespace content_gen
