#include "engine/scene/scene_file.hpp"

#include "engine/scene/world.hpp"

#include <fstream>
#include <sstream>

namespace engine {
namespace {

struct PendingComponent {
  Component* component;
  const Json* fields;
};

class SceneBuilder {
 public:
  SceneBuilder(World& world, std::string source) : world_(world), source_(std::move(source)) {}

  void build(const Json& objects) {
    std::vector<std::pair<SceneObject*, bool>> created;
    for (const Json& o : objects) create(o, nullptr, created);
    FieldReader reader{world_, [this](const std::string& path) {
                         SceneObject* o = world_.find_path(path, true);
                         return o ? o->ref() : ObjectRef{};
                       }};
    for (const PendingComponent& p : pending_) read_fields(p, reader);
    // Children first, so that activating each top-level object wakes its whole tree in order.
    for (auto it = created.rbegin(); it != created.rend(); ++it) it->first->set_active(it->second);
  }
  int warnings() const { return warnings_; }

 private:
  void warn(const SceneObject& o, const std::string& what) {
    world_.log.linef("{}: object \"{}\": {}", source_, o.path(), what);
    ++warnings_;
  }

  void create(const Json& j, SceneObject* parent, std::vector<std::pair<SceneObject*, bool>>& created) {
    if (!j.is_object()) {
      world_.log.linef("{}: an object entry is not a JSON object; skipped", source_);
      ++warnings_;
      return;
    }
    SceneObject& o = world_.create_object(j.value("name", std::string("SceneObject")), parent);
    o.set_active(false);
    created.emplace_back(&o, true);
    read_object(o, j, created.back().second);
    if (j.contains("components")) {
      if (!j["components"].is_array()) {
        warn(o, "\"components\" is not a list");
      } else {
        for (const Json& c : j["components"]) add_component(o, c);
      }
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) {
        warn(o, "\"children\" is not a list");
      } else {
        for (const Json& c : j["children"]) create(c, &o, created);
      }
    }
  }

  void read_object(SceneObject& o, const Json& j, bool& active) {
    static const std::vector<std::string> known = {"name",  "tag",      "layer",      "active",     "position",
                                                   "rotation", "scale", "components", "children", "template",
                                                   "persistent"};
    for (const auto& [key, value] : j.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) warn(o, "unknown key \"" + key + "\"");
    }
    if (j.contains("tag") && j["tag"].is_string()) o.tag = j["tag"].get<std::string>();
    if (j.contains("layer")) {
      if (j["layer"].is_number_integer() && j["layer"].get<int>() >= 0 && j["layer"].get<int>() < 32) {
        o.set_layer(j["layer"].get<int>());
      } else {
        warn(o, "layer: expected an integer from 0 to 31");
      }
    }
    if (j.contains("active")) {
      if (j["active"].is_boolean()) {
        active = j["active"].get<bool>();
      } else {
        warn(o, "active: expected true or false");
      }
    }
    read_vec(o, j, "position", [&](Vec3 v) { o.set_local_position(v); });
    read_vec(o, j, "scale", [&](Vec3 v) { o.set_local_scale(v); });
    if (j.contains("rotation")) {
      Quat q;
      if (FieldError e = read_rotation(q, j["rotation"])) {
        warn(o, "rotation: " + *e);
      } else {
        o.set_local_rotation(q);
      }
    }
    if (j.value("template", false)) world_.mark_template(o);
    if (j.value("persistent", false)) {
      if (o.parent()) {
        warn(o, "persistent: only a top-level object can persist");
      } else {
        o.make_persistent();
      }
    }
  }

  template <class F>
  void read_vec(SceneObject& o, const Json& j, const char* key, F&& set) {
    if (!j.contains(key)) return;
    Vec3 v;
    if (FieldError e = read_floats(&v[0], 3, j[key])) {
      warn(o, std::string(key) + ": " + *e);
    } else {
      set(v);
    }
  }

  void add_component(SceneObject& o, const Json& c) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      warn(o, "a component entry needs a \"type\" name");
      return;
    }
    const std::string type_name = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::instance().find(type_name);
    if (!type) {
      warn(o, "unknown component type \"" + type_name + "\"");
      return;
    }
    Component& comp = world_.add_component(o, *type);
    if (c.contains("enabled")) {
      if (c["enabled"].is_boolean()) {
        comp.set_enabled(c["enabled"].get<bool>());
      } else {
        warn(o, type_name + ".enabled: expected true or false");
      }
    }
    pending_.push_back({&comp, &c});
  }

  void read_fields(const PendingComponent& p, FieldReader& reader) {
    Component& comp = *p.component;
    SceneObject& o = comp.game_object();
    reader.owner = o.ref();
    for (const auto& [key, value] : p.fields->items()) {
      if (key == "type" || key == "enabled") continue;
      const FieldInfo* f = comp.type().field(key);
      if (!f) {
        warn(o, comp.type().name + " has no field \"" + key + "\"");
        continue;
      }
      if (FieldError e = f->read(comp, value, reader)) warn(o, comp.type().name + "." + key + ": " + *e);
    }
  }

  World& world_;
  std::string source_;
  std::vector<PendingComponent> pending_;
  int warnings_ = 0;
};

std::string line_and_column(const std::string& text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& source_name) {
  SceneLoadResult result;
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    result.error = source_name + ": malformed scene file at " + line_and_column(text, e.byte) + ": " +
                   std::string(e.what()).substr(std::string(e.what()).find(':') + 2);
    return result;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    result.error = source_name + ": a scene file is a JSON object with an \"objects\" list";
    return result;
  }
  SceneBuilder builder(world, source_name);
  builder.build(doc["objects"]);
  result.ok = true;
  result.warnings = builder.warnings();
  return result;
}

SceneLoadResult load_scene_file(World& world, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SceneLoadResult r;
    r.error = file.string() + ": cannot open the scene file";
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return load_scene_text(world, ss.str(), file.string());
}

bool load_zone(World& world, const std::string& name) {
  const auto file = world.scenes.file_of(name);
  if (!file) {
    world.log.linef("no zone named \"{}\"", name);
    return false;
  }
  world.unload_scene();
  world.set_scene_name(name);
  const SceneLoadResult r = load_scene_file(world, *file);
  if (!r.ok) world.log.line(r.error);
  return r.ok;
}

Json dump_state(const World& world) {
  Json objects = Json::array();
  world.for_each_object([&](const SceneObject& o) {
    Json components = Json::array();
    for (std::size_t i = 0; i < o.component_count(); ++i) {
      const Component* c = o.component(i);
      Json fields = Json::object();
      for (const FieldInfo& f : c->type().fields) fields[f.name] = f.write(*c);
      components.push_back({{"type", c->type().name}, {"enabled", c->enabled()}, {"fields", fields}});
    }
    const Vec3 lp = o.local_position(), ls = o.local_scale(), wp = o.position();
    const Vec3 le = engine::euler_angles(o.local_rotation()), we = o.euler_angles();
    objects.push_back({{"path", o.path()},
                       {"name", o.name},
                       {"tag", o.tag},
                       {"layer", o.layer()},
                       {"active_self", o.active_self()},
                       {"active_in_hierarchy", o.active_in_hierarchy()},
                       {"persistent", o.persistent()},
                       {"template", o.is_template()},
                       {"local", {{"position", write_floats(&lp[0], 3)},
                                  {"rotation", write_floats(&le[0], 3)},
                                  {"scale", write_floats(&ls[0], 3)}}},
                       {"world", {{"position", write_floats(&wp[0], 3)}, {"rotation", write_floats(&we[0], 3)}}},
                       {"components", components}});
  });
  return {{"scene", world.scene_name()},
          {"frame", world.time.frame_count},
          {"time", world.time.time},
          {"objects", objects}};
}

bool write_state_dump(const World& world, const std::filesystem::path& file) {
  std::ofstream out(file);
  if (!out) return false;
  out << dump_state(world).dump(2) << '\n';
  return static_cast<bool>(out);
}

}  // namespace engine
