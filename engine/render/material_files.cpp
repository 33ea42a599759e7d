/*
 * Converts materials to and from JSON and loads a named one on demand. load_material asks the
 * library first, then locates, reads and parses the file, each step running only if the one before
 * gave no error. Errors travel up as text, each level putting its key in front, and an empty
 * FieldError means success.
 */
#include "engine/render/material_files.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace engine {
namespace {

// A bare string sets only the name; scale and offset keep the values t came with.
FieldError read_texture(TextureRef& t, const Json& j) {
  if (j.is_string()) {
    t.name = j.get<std::string>();
    return {};
  }
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return "expected a name or {\"name\": ...}";
  t.name = j["name"].get<std::string>();
  if (j.contains("scale")) {
    if (FieldError e = read_floats(&t.scale[0], 2, j["scale"])) return "scale: " + *e;
  }
  if (j.contains("offset")) {
    if (FieldError e = read_floats(&t.offset[0], 2, j["offset"])) return "offset: " + *e;
  }
  return {};
}

// The first bad entry ends the section, with its path in front of the message: a bad scale under
// _MainTex reads "textures._MainTex: scale: ...". An absent section is no error.
template <class F>
FieldError read_section(const Json& j, const char* key, F&& read_one) {
  if (!j.contains(key)) return {};
  if (!j[key].is_object()) return std::string(key) + ": expected an object";
  for (const auto& [property, value] : j[key].items()) {
    if (FieldError e = read_one(property, value)) return std::string(key) + "." + property + ": " + *e;
  }
  return {};
}

}  // namespace

FieldError material_from_json(Material& out, const Json& j) {
  if (!j.is_object()) return "expected an object";
  // Reading into a fresh material leaves out untouched on failure, and resets properties the JSON
  // does not mention to Material's defaults. Only the name is carried over, as it is not read from
  // the JSON.
  Material m;
  m.name = out.name;
  if (j.contains("shader")) {
    if (!j["shader"].is_string()) return "shader: expected a name";
    m.shader = j["shader"].get<std::string>();
  }
  FieldError e = read_section(j, "colors",
                              [&](const std::string& p, const Json& v) { return read_floats(&m.colors[p][0], 4, v); });
  if (!e)
    e = read_section(j, "floats",
                     [&](const std::string& p, const Json& v) { return read_finite_float(m.floats[p], v); });
  if (!e)
    e = read_section(j, "textures",
                     [&](const std::string& p, const Json& v) { return read_texture(m.textures[p], v); });
  if (e) return e;
  out = std::move(m);
  return {};
}

Json material_to_json(const Material& m) {
  Json colors = Json::object(), floats = Json::object(), textures = Json::object();
  for (const auto& [p, c] : m.colors) colors[p] = write_floats(&c[0], 4);
  for (const auto& [p, f] : m.floats) floats[p] = f;
  for (const auto& [p, t] : m.textures) {
    textures[p] = {
        {"name", t.name}, {"scale", write_floats(&t.scale[0], 2)}, {"offset", write_floats(&t.offset[0], 2)}};
  }
  return {{"shader", m.shader}, {"colors", colors}, {"floats", floats}, {"textures", textures}};
}

std::shared_ptr<Material> load_material(World& world, const std::string& name) {
  MaterialLibrary& library = world.singleton<MaterialLibrary>();
  if (auto m = library.find(name)) return m;
  auto m = std::make_shared<Material>();
  m->name = name;
  std::filesystem::path file;
  std::string text;
  FieldError e = world.singleton<Assets>().locate("materials/" + name + ".json", file);
  if (!e) e = read_whole_file(file, max_asset_file_bytes, text);
  if (!e) {
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
    const Json j = Json::parse(text, nullptr, false);
    e = j.is_discarded() ? FieldError("not valid JSON") : material_from_json(*m, j);
  }
  if (e) {
    world.log.linef("material \"{}\" not loaded ({}): drawn with the fallback shader", printable(name), *e);
    m->shader = "fallback";
  }
  // A failed material is stored too, so later requests for the name neither read the file nor log
  // again.
  library.add(name, m);
  return m;
}

}  // namespace engine
