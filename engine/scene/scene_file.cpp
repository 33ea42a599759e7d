/*
 * Turns JSON scene text into live objects and writes the state of a world back out as JSON.
 * Loading parses the text, creates the object tree inactive, reads component fields once all
 * objects of the file exist, and activates the objects last. A bad entry or value is logged,
 * counted and skipped, while an exception from a library undoes the whole build. Loading a zone
 * first looks up its name and checks its path, then unloads the current scene and loads the file.
 * Dumping visits each object once and keeps its placement for the children that follow.
 */
#include "engine/scene/scene_file.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <fstream>
#include <unordered_map>

namespace engine {
namespace {

// Top-level objects are at depth 1; nothing is nested deeper than the world allows.
constexpr auto max_depth = static_cast<std::size_t>(max_hierarchy_depth);

// A component whose fields are still to be read. Reading waits because a field may name an object
// that stands later in the file.
struct PendingComponent {
  Component* component;
  // Points into the parsed document, which must stay alive and unchanged until the build is over.
  const Json* fields;
};

// Builds one scene in a single call of build(). The lists gathered by create() and add_component()
// drive the later steps, so the order inside build_all() matters.
class SceneBuilder {
 public:
  SceneBuilder(World& world, std::string source) : world_(world), source_(std::move(source)) {}

  // Builds every object or, when the library refuses a value no check foresaw, removes what it built.
  std::optional<std::string> build(const Json& objects) {
    try {
      build_all(objects);
      return {};
    } catch (const std::exception& e) {
      // Only the top-level objects are listed, because destroying one takes its descendants along.
      for (SceneObject* o : top_level_) world_.destroy_immediate(*o);
      return library_message(e);
    }
  }
  int warnings() const { return warnings_; }

 private:
  void build_all(const Json& objects) {
    // Each object with the active state it is to have at the end. A parent is entered before its
    // children, which the reversed walk at the end relies on.
    std::vector<std::pair<SceneObject*, bool>> created;
    for (const Json& o : objects) create(o, nullptr, 1, created);
    FieldReader reader{world_, [this](const std::string& path) {
                         SceneObject* o = world_.find_path(path, true);
                         // A path that leads to no object gives an empty reference.
                         return o ? o->ref() : ObjectRef{};
                       }};
    // Objects that components make from their own fields exist before any reference is resolved.
    for (const PendingComponent& p : pending_) {
      if (!p.component->type().makes_children) continue;
      read_fields(p, reader);
      // Called right after the component's own fields are read, so the objects it makes from them
      // can be found by path in the second pass.
      p.component->on_fields_read();
    }
    for (const PendingComponent& p : pending_) {
      if (!p.component->type().makes_children) read_fields(p, reader);
    }
    // Children first, so that activating each top-level object wakes its whole tree in order.
    for (auto it = created.rbegin(); it != created.rend(); ++it) it->first->set_active(it->second);
  }

  // Reports a problem with an object that exists and counts it for the result. The path comes from
  // file data, so it goes through printable() before it reaches the log.
  void warn(const SceneObject& o, const std::string& what) {
    world_.log.linef("{}: object \"{}\": {}", source_, printable(o.path()), what);
    ++warnings_;
  }

  // For entries rejected before an object was made for them: the line can only name the parent, or
  // just the source for a top-level entry.
  void skip_entry(const SceneObject* parent, const std::string& why) {
    world_.log.linef("{}: {}{}; skipped", source_, parent ? "a child of \"" + printable(parent->path()) + "\": " : "",
                     why);
    ++warnings_;
  }

  // Creates one object, its components and then its children, depth first. A rejected entry takes
  // its whole subtree with it, but its siblings are still built.
  void create(const Json& j, SceneObject* parent, std::size_t depth,
              std::vector<std::pair<SceneObject*, bool>>& created) {
    if (!j.is_object()) return skip_entry(parent, "an object entry is not a JSON object");
    // Checked beforehand because value() throws when the key holds another type, and that would
    // undo the whole scene instead of skipping one entry.
    if (j.contains("name") && !j["name"].is_string()) return skip_entry(parent, "name: expected a string");
    SceneObject& o = world_.create_object(j.value("name", std::string("SceneObject")), parent);
    // Remembered for build(), which removes these objects if a later entry throws.
    if (!parent) top_level_.push_back(&o);
    // Stays inactive until build_all() has read all fields, so that no component wakes half
    // configured. The wanted state is kept in `created` meanwhile.
    o.set_active(false);
    created.emplace_back(&o, true);
    // The reference into `created` is only used during this call. The recursion below may grow the
    // vector and move its elements.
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
        // With a limit of 256, an object at depth 255 may still have children, at depth 256. Those
        // are built, but children of their own are skipped with one warning for the whole list.
        warn(o, "\"children\" is not a list");
      } else if (depth >= max_depth && !j["children"].empty()) {
        warn(o, "children: nested deeper than " + std::to_string(max_depth) + " levels; skipped");
      } else {
        for (const Json& c : j["children"]) create(c, &o, depth + 1, created);
      }
    }
  }

  // Applies the object's own keys. `active` is only an output, since activation comes later, and
  // it keeps the caller's value when the key is absent or not a boolean.
  void read_object(SceneObject& o, const Json& j, bool& active) {
    // "generated" marks the parts that the content generator wrote (SCENE_FORMAT.md): nothing to load.
    static const std::vector<std::string> known = {"name",       "tag",    "layer",      "active",   "position",
                                                   "rotation",   "scale",  "components", "children", "template",
                                                   "persistent", "static", "generated"};
    for (const auto& [key, value] : j.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) warn(o, "unknown key \"" + printable(key) + "\"");
    }
    if (j.contains("tag") && j["tag"].is_string()) o.tag = j["tag"].get<std::string>();
    if (j.contains("layer")) {
      int layer = -1;
      // read_integer() returns an error or nothing, so the negation means success. Layers 0 and 31
      // pass; -1 and 32 are refused and leave the object's layer as it was.
      if (!read_integer(layer, j["layer"]) && layer >= 0 && layer < 32) {
        o.set_layer(layer);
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
      // A FieldError holds a message on failure and is empty on success, so the rotation is set in
      // the else branch only.
      if (FieldError e = read_rotation(q, j["rotation"])) {
        warn(o, "rotation: " + *e);
      } else {
        o.set_local_rotation(q);
      }
    }
    if (read_flag(o, j, "template")) world_.mark_template(o);
    o.is_static = read_flag(o, j, "static");
    if (read_flag(o, j, "persistent")) {
      // The parent was given at creation, so nesting is already known here. A nested object is
      // still loaded, just without the flag.
      if (o.parent()) {
        warn(o, "persistent: only a top-level object can persist");
      } else {
        o.make_persistent();
      }
    }
  }

  // An absent key and a malformed one both read as false, but only the malformed one is reported.
  bool read_flag(SceneObject& o, const Json& j, const char* key) {
    if (!j.contains(key)) return false;
    if (j[key].is_boolean()) return j[key].get<bool>();
    warn(o, std::string(key) + ": expected true or false");
    return false;
  }

  // Calls `set` only when three numbers were read, so an absent or malformed vector leaves the
  // object's default in place.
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

  // Adds the component at once but leaves its fields to read_fields(). An entry without a known
  // type is reported and adds nothing.
  void add_component(SceneObject& o, const Json& c) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      warn(o, "a component entry needs a \"type\" name");
      return;
    }
    const std::string type_name = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::instance().find(type_name);
    if (!type) {
      warn(o, "unknown component type \"" + printable(type_name) + "\"");
      return;
    }
    Component& comp = world_.add_component(o, *type);
    if (c.contains("enabled")) {
      if (c["enabled"].is_boolean()) {
        // Applied while the object is still inactive, ahead of the fields.
        comp.set_enabled(c["enabled"].get<bool>());
      } else {
        warn(o, type_name + ".enabled: expected true or false");
      }
    }
    pending_.push_back({&comp, &c});
  }

  // Reads each field by itself: an unknown name or a bad value costs a warning, and the remaining
  // fields are still read.
  void read_fields(const PendingComponent& p, FieldReader& reader) {
    Component& comp = *p.component;
    SceneObject& o = comp.game_object();
    // One reader serves all components, so its owner has to be set anew for each.
    reader.owner = o.ref();
    for (const auto& [key, value] : p.fields->items()) {
      // Both keys were already handled by add_component() and are not fields.
      if (key == "type" || key == "enabled") continue;
      const FieldInfo* f = comp.type().field(key);
      if (!f) {
        warn(o, comp.type().name + " has no field \"" + printable(key) + "\"");
        continue;
      }
      if (FieldError e = f->read(comp, value, reader)) warn(o, comp.type().name + "." + key + ": " + *e);
    }
  }

  World& world_;
  std::string source_;
  std::vector<SceneObject*> top_level_;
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

// Parse errors and a wrong outer shape return before the world is touched. Warnings do not make a
// load fail; they are only counted in the result.
SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& source_name) {
  SceneLoadResult result;
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    const std::string what = library_message(e);
    result.error = source_name + ": malformed scene file at " + line_and_column(text, e.byte) + ": " +
                   what.substr(what.find(':') + 2);
    return result;
  } catch (const Json::exception& e) {
    result.error = source_name + ": malformed scene file: " + library_message(e);
    return result;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    result.error = source_name + ": a scene file is a JSON object with an \"objects\" list";
    return result;
  }
  // The builder keeps pointers into `doc`, which is declared earlier and therefore outlives it.
  SceneBuilder builder(world, source_name);
  if (std::optional<std::string> e = builder.build(doc["objects"])) {
    result.error = source_name + ": scene file not loaded: " + *e;
    return result;
  }
  result.ok = true;
  result.warnings = builder.warnings();
  // Announced only after a complete build, when the objects have their fields and their active
  // states.
  world.scene_loaded();
  return result;
}

namespace {

// `file` names the scene in its lines; `resolved` is what is read.
SceneLoadResult load_scene_file(World& world, const std::filesystem::path& file,
                                const std::filesystem::path& resolved) {
  std::string text;
  // The size limit is passed to the read, so a file that is too large ends here as an error and is
  // never parsed.
  if (std::optional<std::string> unread = read_whole_file(resolved, max_scene_file_bytes, text)) {
    SceneLoadResult r;
    r.error = file.string() + ": cannot read the scene file: " + *unread;
    return r;
  }
  return load_scene_text(world, text, file.string());
}

}  // namespace

SceneLoadResult load_scene_file(World& world, const std::filesystem::path& file) {
  return load_scene_file(world, file, file);
}

// Returns false with one log line for an unknown name, a path that leaves its folder or a scene
// that fails to load.
bool load_zone(World& world, const std::string& name) {
  const auto file = world.scenes.file_of(name);
  if (!file) {
    world.log.linef("no zone named \"{}\"", name);
    return false;
  }
  // A link among the zones may not lead to a file elsewhere.
  const std::optional<std::filesystem::path> inside = resolve_inside(file->parent_path(), file->filename());
  if (!inside) {
    world.log.linef("zone \"{}\" not loaded: {} leads outside its folder", name, printable(file->string()));
    return false;
  }
  // Comes after the checks on name and path, so a zone refused by them leaves the current scene in
  // place.
  world.unload_scene();
  world.set_scene_name(name);
  // Reads the very path that was checked, while messages keep the name under which the zone was
  // registered.
  const SceneLoadResult r = load_scene_file(world, *file, *inside);
  if (!r.ok) world.log.line(r.error);
  return r.ok;
}

namespace {

// Each object's path and world transform from its parent's, so that a deep hierarchy dumps in time
// linear in its depth; an object dumped before its parent (re-parented later) works them out itself.
struct WorldPlacement {
  std::string path;
  Mat4 to_world;
  Quat rotation;
};

// Works out an object's placement and stores it for its children. Scale applies first, then
// rotation, then translation: under a parent at x = 10 with scale 2, a child at local x = 1 lands
// at 10 + 2 * 1 = 12.
const WorldPlacement& placement_of(const SceneObject& o,
                                   std::unordered_map<const SceneObject*, WorldPlacement>& known) {
  const Mat4 local = glm::translate(Mat4(1.0f), o.local_position()) * glm::mat4_cast(o.local_rotation()) *
                     glm::scale(Mat4(1.0f), o.local_scale());
  const SceneObject* p = o.parent();
  const auto parent = p ? known.find(p) : known.end();
  WorldPlacement w;
  if (!p) {
    w = {"/" + o.name, local, o.local_rotation()};
  } else if (parent != known.end()) {
    // Normalized at each level, so that rounding errors do not build up down a long chain.
    w = {parent->second.path + "/" + o.name, parent->second.to_world * local,
         glm::normalize(parent->second.rotation * o.local_rotation())};
  } else {
    w = {o.path(), o.local_to_world(), o.rotation()};
  }
  // The returned reference stays valid as the map grows, because a rehash does not move the
  // elements of an unordered_map.
  return known[&o] = std::move(w);
}

// Puts the fields under a "fields" key of their own, unlike a scene file, where they stand beside
// "type" and "enabled".
Json dump_components(const SceneObject& o) {
  Json components = Json::array();
  for (std::size_t i = 0; i < o.component_count(); ++i) {
    const Component* c = o.component(i);
    Json fields = Json::object();
    for (const FieldInfo& f : c->type().fields) fields[f.name] = f.write(*c);
    components.push_back({{"type", c->type().name}, {"enabled", c->enabled()}, {"fields", fields}});
  }
  return components;
}

}  // namespace

Json dump_state(const World& world) {
  Json objects = Json::array();
  std::unordered_map<const SceneObject*, WorldPlacement> known;
  world.for_each_object([&](const SceneObject& o) {
    const WorldPlacement& w = placement_of(o, known);
    // The world position is where the object's local origin lands; the fourth component of 1 lets
    // the matrix's translation take part.
    const Vec3 lp = o.local_position(), ls = o.local_scale(), wp = Vec3(w.to_world * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // Rotations are dumped as Euler angles, converted from the stored quaternions.
    const Vec3 le = engine::euler_angles(o.local_rotation()), we = engine::euler_angles(w.rotation);
    objects.push_back({{"path", w.path},
                       {"name", o.name},
                       {"tag", o.tag},
                       {"layer", o.layer()},
                       {"active_self", o.active_self()},
                       {"active_in_hierarchy", o.active_in_hierarchy()},
                       {"persistent", o.persistent()},
                       {"template", o.is_template()},
                       {"static", o.is_static},
                       {"local",
                        {{"position", write_floats(&lp[0], 3)},
                         {"rotation", write_floats(&le[0], 3)},
                         {"scale", write_floats(&ls[0], 3)}}},
                       {"world", {{"position", write_floats(&wp[0], 3)}, {"rotation", write_floats(&we[0], 3)}}},
                       {"components", dump_components(o)}});
  });
  return {{"scene", world.scene_name()},
          {"frame", world.time.frame_count},
          {"time", world.time.time},
          {"objects", objects}};
}

bool write_state_dump(const World& world, const std::filesystem::path& file) {
  std::ofstream out(file);
  // A file that cannot be opened returns early, before the world is walked.
  if (!out) return false;
  out << dump_state(world).dump(2) << '\n';
  return static_cast<bool>(out);
}

}  // namespace engine
