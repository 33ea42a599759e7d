// Checks of a glTF file's JSON made before Assimp reads it: names that would lead outside the model's
// folder, node graphs that are no trees, and shapes of glTF that Assimp 5.2 mishandles (found by fuzzing).
#include "engine/assets/gltf_checks.hpp"

#include "engine/core/paths.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace engine::gltf_checks {

std::string string_field(const Json& j, const char* name) {
  return j.is_object() && j.contains(name) && j[name].is_string() ? j[name].get<std::string>() : std::string{};
}

namespace {

namespace fs = std::filesystem;

const Json& list(const Json& doc, const char* name) {
  static const Json none = Json::array();
  return doc.contains(name) && doc[name].is_array() ? doc[name] : none;
}

std::uint64_t unsigned_field(const Json& j, const char* name) {
  return j.is_object() && j.contains(name) && j[name].is_number_unsigned() ? j[name].get<std::uint64_t>() : 0;
}

std::uint64_t component_bytes(const Json& j) {
  switch (unsigned_field(j, "componentType")) {
    case 5120:
    case 5121: return 1;
    case 5122:
    case 5123: return 2;
    case 5125:
    case 5126: return 4;
    default: return 0;
  }
}

std::uint64_t components(const Json& accessor) {
  const std::string type = string_field(accessor, "type");
  for (const auto& [name, n] :
       {std::pair{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}}) {
    if (type == name) return n;
  }
  return 0;
}

// Whether `bytes` from `offset` fit in the buffer view `view` and the view in its buffer.
bool fits(const Json& doc, const Json& view_index, std::uint64_t offset, std::uint64_t bytes) {
  const Json& views = list(doc, "bufferViews");
  if (!view_index.is_number_unsigned() || view_index.get<std::uint64_t>() >= views.size()) return false;
  const Json& view = views[view_index.get<std::size_t>()];
  const Json& buffers = list(doc, "buffers");
  const std::uint64_t buffer = unsigned_field(view, "buffer"), length = unsigned_field(view, "byteLength");
  if (buffer >= buffers.size() ||
      unsigned_field(view, "byteOffset") + length > unsigned_field(buffers[buffer], "byteLength")) {
    return false;
  }
  return offset <= length && bytes <= length - offset;
}

// Assimp reads an accessor past its buffer view by throwing, after it allocated what an earlier
// accessor of the same step gave, which it never frees: every accessor (and its sparse parts) must fit.
std::string accessor_pitfall(const Json& doc, const Json& a, std::size_t i) {
  const std::uint64_t element = components(a) * component_bytes(a);
  const std::uint64_t count = unsigned_field(a, "count");
  // Read as zeros by Assimp into memory it never frees.
  if (!a.is_object() || !a.contains("bufferView")) return fmt::format("accessor {} has no bufferView", i);
  if (element == 0 || count == 0 || count > (1u << 26)) return fmt::format("accessor {} has no type or count", i);
  const Json& views = list(doc, "bufferViews");
  const std::uint64_t view = a["bufferView"].is_number_unsigned() ? a["bufferView"].get<std::uint64_t>() : views.size();
  const std::uint64_t stride =
      view < views.size() ? std::max(unsigned_field(views[view], "byteStride"), element) : element;
  if (!fits(doc, a["bufferView"], unsigned_field(a, "byteOffset"), (count - 1) * stride + element)) {
    return fmt::format("accessor {} reaches past its buffer", i);
  }
  if (!a.contains("sparse")) return {};
  const Json& sparse = a["sparse"];
  const std::uint64_t n = unsigned_field(sparse, "count");
  const Json& indices = sparse.is_object() && sparse.contains("indices") ? sparse["indices"] : Json();
  const Json& values = sparse.is_object() && sparse.contains("values") ? sparse["values"] : Json();
  if (n == 0 || n > count || !indices.is_object() || !values.is_object() || !indices.contains("bufferView") ||
      !values.contains("bufferView") || component_bytes(indices) == 0 ||
      !fits(doc, indices["bufferView"], unsigned_field(indices, "byteOffset"), n * component_bytes(indices)) ||
      !fits(doc, values["bufferView"], unsigned_field(values, "byteOffset"), n * element)) {
    return fmt::format("accessor {} has sparse values past their buffer", i);
  }
  return {};
}

// Assimp gives a channel without keys arrays it never frees: every channel must name a sampler whose
// accessors hold keys, and a path Assimp knows.
std::string channel_pitfall(const Json& doc, const Json& animation, std::size_t a) {
  const Json& samplers = list(animation, "samplers");
  const Json& accessors = list(doc, "accessors");
  for (const Json& c : list(animation, "channels")) {
    const Json* sampler = c.is_object() && c.contains("sampler") && c["sampler"].is_number_unsigned() &&
                                  c["sampler"].get<std::size_t>() < samplers.size()
                              ? &samplers[c["sampler"].get<std::size_t>()]
                              : nullptr;
    const std::string path = c.is_object() && c.contains("target") ? string_field(c["target"], "path") : std::string{};
    if (!sampler || !sampler->is_object() ||
        (path != "translation" && path != "rotation" && path != "scale" && path != "weights")) {
      return fmt::format("animation {} has a channel without a sampler or a known path", a);
    }
    const Json* ends[2] = {nullptr, nullptr};
    for (int e = 0; e < 2; ++e) {
      const char* end = e == 0 ? "input" : "output";
      const Json& i = sampler->contains(end) ? (*sampler)[end] : Json();
      if (!i.is_number_unsigned() || i.get<std::size_t>() >= accessors.size()) {
        return fmt::format("animation {} has a sampler without keys", a);
      }
      ends[e] = &accessors[i.get<std::size_t>()];
    }
    // Assimp reads an output of another shape by throwing (leaking the times it read) and fewer values
    // than times past their end.
    const std::uint64_t want = path == "rotation" ? 4 : path == "weights" ? 1 : 3;
    const std::uint64_t per_key = sampler->value("interpolation", std::string{}) == "CUBICSPLINE" ? 3 : 1;
    if (components(*ends[0]) != 1 || unsigned_field(*ends[0], "componentType") != 5126 ||
        components(*ends[1]) != want || (want == 3 && unsigned_field(*ends[1], "componentType") != 5126) ||
        unsigned_field(*ends[1], "count") < unsigned_field(*ends[0], "count") * per_key) {
      return fmt::format("animation {} has a sampler whose keys do not match its channel", a);
    }
  }
  return {};
}

// Assimp copies each attribute's elements into its own vectors whatever their size: an attribute of
// another shape than glTF's reads as garbage, or, longer, throws after earlier attributes were read.
std::string attribute_pitfall(const Json& doc, const Json& attributes, std::size_t m) {
  if (!attributes.is_object()) return fmt::format("mesh {} has a primitive without attributes", m);
  const Json& accessors = list(doc, "accessors");
  for (const auto& [name, index] : attributes.items()) {
    if (!index.is_number_unsigned() || index.get<std::size_t>() >= accessors.size()) {
      return fmt::format("mesh {} names no accessor for {}", m, name);
    }
    const std::uint64_t n = components(accessors[index.get<std::size_t>()]);
    const bool vec3 = name == "POSITION" || name == "NORMAL";
    const bool vec4 = name.rfind("JOINTS_", 0) == 0 || name.rfind("WEIGHTS_", 0) == 0 || name == "TANGENT";
    const bool ok = vec3 ? n == 3 : vec4 ? n == 4 : name.rfind("TEXCOORD_", 0) == 0 ? n == 2 : n >= 1 && n <= 4;
    if (!ok) return fmt::format("mesh {} has a {} of {} components", m, name, n);
  }
  return {};
}

std::string mesh_pitfall(const Json& doc, const Json& mesh, std::size_t m) {
  for (const Json& p : mesh.is_object() ? list(mesh, "primitives") : list(Json(), "")) {
    if (std::string why =
            attribute_pitfall(doc, p.is_object() && p.contains("attributes") ? p["attributes"] : Json(), m);
        !why.empty()) {
      return why;
    }
    for (const Json& t : p.is_object() ? list(p, "targets") : list(Json(), "")) {
      if (std::string why = attribute_pitfall(doc, t, m); !why.empty()) return why;
    }
  }
  return {};
}

// A data URI with a character outside base64 makes Assimp throw with the buffer it made for it unfreed.
std::string data_uri_pitfall(const Json& doc) {
  for (const char* name : {"buffers", "images"}) {
    const Json& items = list(doc, name);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].is_object() || !items[i].contains("uri") || !items[i]["uri"].is_string()) continue;
      const std::string& uri = items[i]["uri"].get_ref<const std::string&>();
      const std::size_t comma = uri.find(',');
      if (uri.rfind("data:", 0) != 0 || comma == std::string::npos ||
          uri.rfind(";base64", comma) == std::string::npos) {
        continue;
      }
      const bool clean = std::all_of(uri.begin() + static_cast<std::ptrdiff_t>(comma) + 1, uri.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
      });
      if (!clean) return fmt::format("{} {} has a data URI that is not base64", name, i);
    }
  }
  return {};
}

// Assimp's JSON reader recurses into each array and object (a million levels overflow the stack), and
// glTF itself nests fewer than a dozen.
constexpr std::size_t max_json_depth = 128;

// Reads the JSON without building it, stopping at an object beyond the bound, at nesting beyond
// max_json_depth or at a key its object holds twice. The keys of each open object are sorted once it
// closes; their lists are kept for reuse.
class KeyCheck : public nlohmann::json_sax<Json> {
 public:
  explicit KeyCheck(std::size_t max_objects) : max_objects_(max_objects) {}

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  bool start_object(std::size_t) override {
    if (++objects_ > max_objects_) {
      why = fmt::format("its JSON holds more than {} objects", max_objects_);
      return false;
    }
    if (!enter()) return false;
    if (open_ == keys_.size()) keys_.emplace_back();
    keys_[open_++].clear();
    return true;
  }
  bool key(string_t& name) override {
    keys_[open_ - 1].push_back(name);
    return true;
  }
  bool end_object() override {
    --depth_;
    std::vector<std::string>& keys = keys_[--open_];
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) == keys.end()) return true;
    why = "a key appears twice in one object";
    return false;
  }

  std::string why;  // empty when the text does not parse

 private:
  bool enter() {
    if (++depth_ <= max_json_depth) return true;
    why = fmt::format("its JSON nests deeper than {} levels", max_json_depth);
    return false;
  }

  std::size_t max_objects_;
  std::size_t objects_ = 0;
  std::size_t depth_ = 0;
  std::size_t open_ = 0;
  std::vector<std::vector<std::string>> keys_;
};

}  // namespace

std::string json_part(const std::string& bytes) {
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return bytes;
  std::uint32_t length = 0, type = 0;
  std::memcpy(&length, bytes.data() + 12, 4);
  std::memcpy(&type, bytes.data() + 16, 4);
  if (type != 0x4E4F534Au || length > bytes.size() - 20) return {};
  return bytes.substr(20, length);
}

std::string json_pitfall(const std::string& text, std::size_t max_objects) {
  KeyCheck check(max_objects);
  if (Json::sax_parse(text, &check)) return {};
  return check.why.empty() ? "not glTF: its JSON does not parse" : "not read: " + check.why;
}

// Why a buffer or image name of the file would read outside its folder, or empty.
std::string outside_reference(const Json& doc, const fs::path& folder) {
  for (const char* list : {"buffers", "images"}) {
    if (!doc.contains(list) || !doc[list].is_array()) continue;
    for (const Json& item : doc[list]) {
      if (!item.is_object() || !item.contains("uri") || !item["uri"].is_string()) continue;
      const std::string uri = item["uri"].get<std::string>();
      if (uri.rfind("data:", 0) == 0) continue;
      const fs::path p(uri);
      const bool plain = !p.is_absolute() && uri.find(':') == std::string::npos &&
                         uri.find('\\') == std::string::npos && uri.find('%') == std::string::npos &&
                         std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
      if (!plain || !resolve_inside(folder, p)) return fmt::format("{} names \"{}\" outside its folder", list, uri);
    }
  }
  return {};
}

std::string assimp_pitfall(const Json& doc) {
  if (std::string why = data_uri_pitfall(doc); !why.empty()) return why;
  const Json& accessors = list(doc, "accessors");
  for (std::size_t i = 0; i < accessors.size(); ++i) {
    if (std::string why = accessor_pitfall(doc, accessors[i], i); !why.empty()) return why;
  }
  const Json& meshes = list(doc, "meshes");
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    if (std::string why = mesh_pitfall(doc, meshes[m], m); !why.empty()) return why;
  }
  // A skin without joints leaves Assimp's bone table unfreed.
  const Json& skins = list(doc, "skins");
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const Json& joints = skins[i].is_object() ? list(skins[i], "joints") : list(Json(), "");
    const bool named = std::all_of(joints.begin(), joints.end(), [&](const Json& j) {
      return j.is_number_unsigned() && j.get<std::size_t>() < list(doc, "nodes").size();
    });
    if (joints.empty() || !named) return fmt::format("skin {} has no joints, or joints that are no nodes", i);
    // Without its bind matrices Assimp reads through a null pointer.
    const std::uint64_t binds = unsigned_field(skins[i], "inverseBindMatrices");
    if (!skins[i].contains("inverseBindMatrices") || binds >= accessors.size() || components(accessors[binds]) != 16 ||
        unsigned_field(accessors[binds], "count") < joints.size()) {
      return fmt::format("skin {} has no inverse bind matrix for each joint", i);
    }
  }
  const Json& animations = list(doc, "animations");
  for (std::size_t a = 0; a < animations.size(); ++a) {
    if (std::string why = channel_pitfall(doc, animations[a], a); !why.empty()) return why;
  }
  return {};
}

namespace {

const Json& children(const Json& node) { return node.is_object() ? list(node, "children") : list(Json(), ""); }

// Each node's parent by the children lists (the node count for none), or why the lists do not make trees.
std::string parents(const Json& nodes, std::vector<std::size_t>& parent) {
  parent.assign(nodes.size(), nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (const Json& c : children(nodes[i])) {
      if (!c.is_number_unsigned() || c.get<std::uint64_t>() >= nodes.size()) {
        return fmt::format("node {} has a child that is no node", i);
      }
      std::size_t& up = parent[c.get<std::size_t>()];
      if (up != nodes.size()) return fmt::format("node {} is reached twice", c.get<std::size_t>());
      up = i;
    }
  }
  return {};
}

// A scene's nodes are tops of trees, each listed once.
std::string scene_pitfall(const Json& doc, const std::vector<std::size_t>& parent) {
  const Json& scenes = list(doc, "scenes");
  for (std::size_t s = 0; s < scenes.size(); ++s) {
    std::vector<bool> listed(parent.size(), false);
    for (const Json& n : scenes[s].is_object() ? list(scenes[s], "nodes") : list(Json(), "")) {
      if (!n.is_number_unsigned() || n.get<std::uint64_t>() >= parent.size()) {
        return fmt::format("scene {} names a node the file lacks", s);
      }
      const std::size_t i = n.get<std::size_t>();
      if (listed[i] || parent[i] != parent.size()) return fmt::format("node {} is reached twice", i);
      listed[i] = true;
    }
  }
  return {};
}

}  // namespace

std::string node_graph_pitfall(const Json& doc, std::size_t max_nodes, int max_depth) {
  const Json& nodes = list(doc, "nodes");
  if (nodes.size() > max_nodes) return fmt::format("more than {} nodes", max_nodes);
  std::vector<std::size_t> parent;
  if (std::string why = parents(nodes, parent); !why.empty()) return why;
  if (std::string why = scene_pitfall(doc, parent); !why.empty()) return why;
  const std::size_t none = nodes.size();
  std::vector<bool> reached(nodes.size(), false);
  std::vector<std::pair<std::size_t, int>> todo;  // node and depth, a top node at 1
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (parent[i] == none) todo.emplace_back(i, 1);
  }
  while (!todo.empty()) {
    const auto [node, depth] = todo.back();
    todo.pop_back();
    if (depth > max_depth) return fmt::format("nodes nested deeper than {} levels", max_depth);
    reached[node] = true;
    for (const Json& c : children(nodes[node])) todo.emplace_back(c.get<std::size_t>(), depth + 1);
  }
  const auto unreached = std::find(reached.begin(), reached.end(), false);
  if (unreached == reached.end()) return {};
  // A node not reached from a top, and each of its ancestors, has a parent: climbing as many steps as there are
  // nodes ends on a cycle.
  auto node = static_cast<std::size_t>(unreached - reached.begin());
  for (std::size_t step = 0; step < nodes.size(); ++step) node = parent[node];
  return fmt::format("node {} is its own ancestor", node);
}

std::size_t top_node_count(const Json& doc) {
  const std::size_t scene =
      doc.contains("scene") && doc["scene"].is_number_unsigned() ? doc["scene"].get<std::size_t>() : 0;
  if (!doc.contains("scenes") || !doc["scenes"].is_array() || scene >= doc["scenes"].size()) return 0;
  const Json& s = doc["scenes"][scene];
  return s.is_object() && s.contains("nodes") && s["nodes"].is_array() ? s["nodes"].size() : 0;
}

}  // namespace engine::gltf_checks
