#include "engine/render/shader_files.hpp"

#include "engine/assets/assets.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"

#include <fstream>
#include <sstream>

namespace engine {
namespace {

// The files of one stage, joined; an error names the first that cannot be read.
FieldError read_stage(const std::filesystem::path& folder, const Json& files, std::string& out) {
  if (!files.is_array() || files.empty()) return "expected a list of files";
  for (const Json& f : files) {
    if (!f.is_string()) return "expected a file name";
    const std::filesystem::path name = f.get<std::string>();
    // Shader files stay inside the shader folder.
    if (name.is_absolute() || name.lexically_normal().string().starts_with("..")) return "no file " + name.string();
    std::ifstream in(folder / name);
    if (!in) return "no file " + (folder / name).string();
    std::ostringstream text;
    text << in.rdbuf();
    out += text.str();
  }
  return {};
}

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
  loaded_ = true;
  shaders_[fallback_shader].name = fallback_shader;
  const std::filesystem::path folder = world.singleton<Assets>().root() / "shaders";
  const std::filesystem::path file = folder / "shaders.json";
  std::ifstream in(file);
  const Json list = in ? Json::parse(in, nullptr, false) : Json();
  if (!in || !list.is_object()) {
    world.log.linef("shader list {} not read ({}): every material draws with the fallback shader", file.string(),
                    in ? "expected an object of shaders" : "no file");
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
    shaders_[name] = std::move(s);
  }
}

}  // namespace engine
