#include "lit_windows.hpp"

#include "data_files.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace content_gen {
namespace {

using Json = ZoneFile::Json;

// Small by day: inside the walls of any building, too small to show. Not zero, which leaves no normals.
constexpr float unlit_scale = 0.001f;

// Integer hashing keeps the choice of lit windows the same on every machine.
std::uint32_t mixed(const std::string& text, std::uint32_t salt) {
  std::uint32_t h = 2166136261u ^ salt;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h ^ (h >> 15);
}

// About half the panes of a building, a little thicker than the glass so that they cover it from both sides.
std::vector<Block> lit_panes(const std::vector<Block>& glass, const std::string& key) {
  std::vector<Block> panes;
  for (std::size_t i = 0; i < glass.size(); ++i) {
    if (mixed(key, static_cast<std::uint32_t>(i)) % 2 != 0) continue;
    Block b = glass[i];
    (b.sx < b.sz ? b.sx : b.sz) += 0.02f;
    panes.push_back(b);
  }
  return panes;
}

Json lit_pane(const std::string& mesh) {
  const Json clip = {{"name", "window_lighting"},
                     {"length", 1},
                     {"curves",
                      {{{"path", ""},
                        {"scale", {{0, unlit_scale, unlit_scale, unlit_scale}, {0.6, unlit_scale, unlit_scale,
                                                                                  unlit_scale},
                                   {0.65, 1, 1, 1},
                                   {1, 1, 1, 1}}}}}}};
  return {{"name", "lit_windows"},
          {"scale", {unlit_scale, unlit_scale, unlit_scale}},
          {"components",
           {{{"type", "MeshRenderer"},
             {"mesh", "meshes/built/" + mesh + ".obj"},
             {"material_name", "window_lit"},
             {"cast_shadows", false},
             {"receive_shadows", false}},
            {{"type", "Animation"}, {"play_automatically", false}, {"clip", clip}}}}};
}

// The mesh key of a building's merged glass, from its renderer's mesh file.
std::string glass_key(const Json& fittings) {
  const std::string mesh = fittings["components"][0].value("mesh", "");
  const std::string prefix = "meshes/built/", suffix = ".obj";
  if (mesh.rfind(prefix, 0) != 0 || mesh.size() < prefix.size() + suffix.size()) return {};
  return mesh.substr(prefix.size(), mesh.size() - prefix.size() - suffix.size());
}

// Depth first through the zone's objects: each group holding a building's glass gets a lit pane beside it.
void light_group(Json& object, const std::string& path, BuiltMeshes& meshes, std::vector<std::string>& paths) {
  if (!object.contains("children")) return;
  Json& children = object["children"];
  for (std::size_t i = 0; i < children.size(); ++i) {
    Json& child = children[i];
    const std::string name = child.value("name", "");
    if (name == "fittings_glass") {
      const std::string key = glass_key(child);
      const auto glass = meshes.find(key);
      if (glass == meshes.end()) continue;
      const std::string mesh = key + "_lit";
      meshes[mesh] = lit_panes(glass->second, key);
      children.insert(children.begin() + static_cast<std::ptrdiff_t>(++i), lit_pane(mesh));
      paths.push_back(path + "/lit_windows");
    } else {
      light_group(child, path + "/" + name, meshes, paths);
    }
  }
}

void put_zone(ZoneFile& zone, BuiltMeshes& meshes) {
  std::vector<std::string> names, paths;
  for (const Json& o : zone.document()["objects"]) names.push_back(o.value("name", ""));
  for (const std::string& name : names) {
    Json* o = name == "window_lighting" ? nullptr : zone.find("/" + name);
    if (o) light_group(*o, "/" + name, meshes, paths);
  }
  zone.put({{"name", "window_lighting"}, {"components", {{{"type", "trigger_in_out"}, {"animated_gos", paths}}}}});
}

}  // namespace

void write_lit_window_material(Output& out) {
  const Json plaster = {{"name", "textures/plaster.png"}, {"scale", {1, 1}}, {"offset", {0, 0}}};
  write_material(out, "window_lit",
                 Json{{"shader", "unlit"},
                      {"colors", {{"_Color", {1.0f, 0.74f, 0.4f, 1}}}},
                      {"textures", {{"_MainTex", plaster}}}});
}

void put_lit_windows(ZoneFile& harbour, ZoneFile& town_gate, BuiltMeshes& meshes) {
  put_zone(harbour, meshes);
  put_zone(town_gate, meshes);
}

}  // namespace content_gen
