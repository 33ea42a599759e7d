/*
 * Builds the world's shader table the first time a shader is looked up, and answers later lookups
 * from memory. Loading parses the JSON list, then checks each entry and joins the source files of
 * its two stages. A failure is logged and costs only the entry it concerns, or the whole list when
 * the list itself cannot be used.
 */
#include "engine/render/shader_files.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/paths.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"

namespace engine {
namespace {

// The files of one stage, joined; an error names the first that cannot be read.
FieldError read_stage(const std::filesystem::path& folder, const Json& files, std::string& out) {
  // A stage left out of the entry arrives here as a null value and is refused, so both stages are
  // required.
  if (!files.is_array() || files.empty()) return "expected a list of files";
  for (const Json& f : files) {
    if (!f.is_string()) return "expected a file name";
    const std::string name = f.get<std::string>();
    const std::optional<std::filesystem::path> file = resolve_inside(folder, name);
    if (!file) return printable(name) + " leads outside the shader folder";
    std::string text;
    if (std::optional<std::string> unread = read_whole_file(*file, max_shader_bytes, text)) {
      return printable(name) + ": " + *unread;
    }
    // Each file has passed the limit alone, but the sum can still exceed it: two files of 700,000
    // bytes join to 1,400,000, above 1,048,576. Testing before the append keeps `out` within the
    // limit.
    if (out.size() + text.size() > max_shader_bytes) {
      return fmt::format("the files joined are larger than the limit of {} bytes", max_shader_bytes);
    }
    out += text;
  }
  return {};
}

// Fills `s` as it goes, so an error leaves what was read before it: a bad fragment stage still
// leaves the properties, blending and vertex source in place.
FieldError read_shader(const std::filesystem::path& folder, const Json& j, ShaderInfo& s) {
  if (!j.is_object()) return "expected an object";
  if (j.contains("properties")) {
    if (!j["properties"].is_array()) return "properties: expected a list";
    for (const Json& p : j["properties"]) {
      if (!p.is_string()) return "properties: expected names";
      s.properties.push_back(p.get<std::string>());
    }
  }
  if (j.contains("blend")) {
    if (j["blend"] != "additive" && j["blend"] != "alpha" && j["blend"] != "normal") {
      return "blend: expected \"additive\", \"alpha\" or \"normal\"";
    }
    s.additive = j["blend"] == "additive";
    s.alpha = j["blend"] == "alpha";
  }
  if (FieldError e = read_stage(folder, j.value("vertex", Json()), s.vertex)) return "vertex: " + *e;
  if (FieldError e = read_stage(folder, j.value("fragment", Json()), s.fragment)) return "fragment: " + *e;
  return {};
}

}  // namespace

ShaderInfo* ShaderList::find(World& world, const std::string& name) {
  if (!loaded_) load(world);
  auto it = shaders_.find(name);
  return it == shaders_.end() ? nullptr : &it->second;
}

void ShaderList::load(World& world) {
  // Set before anything is read, so a list that fails is neither read nor logged again on the next
  // lookup.
  loaded_ = true;
  // Entered ahead of the early return below, so the fallback is found even without a usable list.
  shaders_[fallback_shader].name = fallback_shader;
  const std::filesystem::path root = world.singleton<Assets>().root();
  const std::filesystem::path folder = root / "shaders";
  const std::filesystem::path file = folder / "shaders.json";
  const std::optional<std::filesystem::path> inside = resolve_inside(root, "shaders/shaders.json");
  std::string text;
  const std::optional<std::string> unread = inside ? read_whole_file(*inside, max_shader_bytes, text)
                                                   : std::optional<std::string>("leads outside the content folder");
  // Parsing with exceptions off turns malformed text into a discarded value, which is not an
  // object and so takes the same error path.
  const Json list = unread ? Json() : Json::parse(text, nullptr, false);
  if (unread || !list.is_object()) {
    world.log.linef("shader list {} not read ({}): every material draws with the fallback shader", file.string(),
                    unread ? *unread : "expected an object of shaders");
    return;
  }
  for (const auto& [name, j] : list.items()) {
    if (name == fallback_shader) continue;
    ShaderInfo s;
    s.name = name;
    if (FieldError e = read_shader(folder, j, s)) {
      world.log.linef("shader \"{}\" not read ({}): drawn with the fallback shader", name, *e);
      s.readable = false;
    }
    // An unreadable shader is stored too: a lookup then returns an entry marked unreadable, while
    // null means the list never named it.
    shaders_[name] = std::move(s);
  }
}

}  // namespace engine
