#include "engine/assets/obj_loader.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <tuple>

namespace engine {
namespace {

// Faces index three lists of their own; an index past its list (or a relative one before its start)
// names no vertex, and the whole mesh is refused rather than read from outside the lists.
bool index_in_range(int index, std::size_t list_size, int width, bool optional) {
  if (index < 0) return optional && index == -1;
  return static_cast<std::size_t>(index) < list_size / static_cast<std::size_t>(width);
}

std::optional<std::string> check_indices(const tinyobj::attrib_t& a, const std::vector<tinyobj::shape_t>& shapes) {
  for (const tinyobj::shape_t& shape : shapes) {
    for (std::size_t k = 0; k < shape.mesh.indices.size(); ++k) {
      const tinyobj::index_t& i = shape.mesh.indices[k];
      const char* list = !index_in_range(i.vertex_index, a.vertices.size(), 3, false)     ? "vertex"
                         : !index_in_range(i.normal_index, a.normals.size(), 3, true)     ? "normal"
                         : !index_in_range(i.texcoord_index, a.texcoords.size(), 2, true) ? "texture coordinate"
                                                                                          : nullptr;
      if (list) {
        return "shape \"" + printable(shape.name) + "\": a face names a " + list + " that the file does not have";
      }
    }
  }
  return {};
}

bool convert(Mesh& out, const tinyobj::ObjReader& reader, std::string& error) {
  if (!reader.Valid()) {
    error = reader.Error().empty() ? "not an OBJ file" : reader.Error();
    return false;
  }
  const tinyobj::attrib_t& a = reader.GetAttrib();
  if (std::optional<std::string> bad = check_indices(a, reader.GetShapes())) {
    error = *bad;
    return false;
  }
  Mesh m;
  // OBJ indexes positions, normals and uvs separately; each distinct triple becomes one vertex.
  std::map<std::tuple<int, int, int>, std::uint32_t> welded;
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    for (const tinyobj::index_t& i : shape.mesh.indices) {
      const auto key = std::make_tuple(i.vertex_index, i.normal_index, i.texcoord_index);
      auto [it, inserted] = welded.emplace(key, static_cast<std::uint32_t>(m.vertices.size()));
      if (inserted) {
        const std::size_t v = static_cast<std::size_t>(i.vertex_index) * 3;
        m.vertices.emplace_back(a.vertices[v], a.vertices[v + 1], -a.vertices[v + 2]);
        if (i.normal_index >= 0) {
          const std::size_t n = static_cast<std::size_t>(i.normal_index) * 3;
          m.normals.emplace_back(a.normals[n], a.normals[n + 1], -a.normals[n + 2]);
        }
        if (i.texcoord_index >= 0) {
          const std::size_t t = static_cast<std::size_t>(i.texcoord_index) * 2;
          m.uv.emplace_back(a.texcoords[t], a.texcoords[t + 1]);
        }
      }
      m.triangles.push_back(it->second);
    }
  }
  for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
  if (m.normals.size() != m.vertices.size()) m.recalculate_normals();
  if (m.uv.size() != m.vertices.size()) m.uv.clear();
  m.recalculate_bounds();
  out = std::move(m);
  return true;
}

// Only the statements a mesh is built from reach the library: the others (skin weights, lines,
// points, material files) are not used, and the library converts a skin weight's joint to an
// integer without a range check.
std::string mesh_statements(const std::string& text) {
  static constexpr std::array<std::string_view, 6> kept = {"v", "vt", "vn", "f", "o", "g"};
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    // The library ends a line at a carriage return as well.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    const std::size_t first = line.find_first_not_of(" \t");
    const std::string_view rest = first == std::string_view::npos ? std::string_view() : line.substr(first);
    const std::string_view keyword = rest.substr(0, rest.find_first_of(" \t"));
    if (std::find(kept.begin(), kept.end(), keyword) != kept.end()) {
      out.append(line);
      out.push_back('\n');
    }
    start = end + 1;
  }
  return out;
}

tinyobj::ObjReaderConfig config() {
  tinyobj::ObjReaderConfig c;
  c.triangulate = true;
  c.vertex_color = false;
  return c;
}

}  // namespace

bool load_obj(Mesh& out, const std::filesystem::path& file, std::string& error) {
  std::string text;
  if (std::optional<std::string> unread = read_whole_file(file, max_asset_file_bytes, text)) {
    error = file.filename().string() + ": " + *unread;
    return false;
  }
  return parse_obj(out, text, error);
}

bool parse_obj(Mesh& out, const std::string& text, std::string& error) {
  tinyobj::ObjReader reader;
  // Materials of the file are ignored: the scene gives each renderer its material.
  reader.ParseFromString(mesh_statements(text), std::string(), config());
  return convert(out, reader, error);
}

}  // namespace engine
