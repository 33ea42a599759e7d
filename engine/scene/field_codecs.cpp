/*
 * Converts references, rotations, values, actions and curves between JSON and their field types,
 * for the codecs in the header. A reader returns an empty FieldError on success, or a text saying
 * what was wrong; an outer reader puts the part's name in front, as in "target: expected an object
 * path". Object paths are looked up through the FieldReader, which also supplies the owner and the
 * world. Writers turn a reference back into the path its object has at that moment, so a reference
 * whose object is gone leaves no path.
 */
#include "engine/scene/field_codecs.hpp"

#include "engine/assets/assets.hpp"
#include "engine/scene/world.hpp"

namespace engine {

std::string library_message(const std::exception& e) {
  const std::string_view what = e.what();
  // Searching back from the first space finds "] " only when the bracket stands right before that
  // space, so a "] " later in the message is never taken for the end of the prefix.
  const std::size_t end_of_prefix = what.rfind("] ", what.find(' '));
  return std::string(
      what.starts_with("[json.") && end_of_prefix != std::string_view::npos ? what.substr(end_of_prefix + 2) : what);
}

std::string object_path_or_null(ObjectRef r) {
  const SceneObject* o = r.get();
  return o ? o->path() : std::string();
}

FieldError read_object_path(ObjectRef& out, const Json& j, const FieldReader& r) {
  if (j.is_null()) return out = {}, FieldError{};
  if (!j.is_string()) return "expected an object path";
  const std::string path = j.get<std::string>();
  // `out` is overwritten before the check, so a path that names nothing leaves it empty rather
  // than at its old value.
  out = r.resolve_object(path);
  if (!out) return "no object at path \"" + path + "\"";
  return {};
}

Json write_floats(const float* v, int n) {
  Json out = Json::array();
  for (int i = 0; i < n; ++i) out.push_back(v[i]);
  return out;
}

FieldError read_rotation(Quat& out, const Json& j) {
  if (j.is_array() && j.size() == 4) {
    float q[4];
    if (FieldError e = read_floats(q, 4, j)) return e;
    // In double: the squared length of a float quaternion may be out of a float's range either way.
    const double length2 = double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3];
    // Written as a negated comparison so that a NaN length is refused as well as zero.
    if (!(length2 > 0.0)) return "a quaternion of length 0 is no rotation";
    const double length = std::sqrt(length2);
    const auto part = [&](int i) { return static_cast<float>(q[i] / length); };
    // The file's order is x, y, z, w while the constructor takes w first. [0, 3, 0, 4] has length
    // 5 and becomes w 0.8, x 0, y 0.6, z 0.
    out = Quat(part(3), part(0), part(1), part(2));
    return {};
  }
  Vec3 e;
  if (FieldError err = read_floats(&e[0], 3, j)) return "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
  out = euler(e);
  return {};
}

FieldError read_component_ref(ComponentHandle& out, const TypeInfo* wanted, const Json& j, const FieldReader& r) {
  if (j.is_null()) return out = {}, FieldError{};
  std::string path;
  // The field's own type is the default name, and the object form can replace it. With neither,
  // the name stays empty and the first component on the object matches.
  std::string type_name = wanted ? wanted->name : std::string();
  if (j.is_string()) {
    path = j.get<std::string>();
  } else if (j.is_object() && j.contains("object") && j["object"].is_string()) {
    path = j["object"].get<std::string>();
    if (j.contains("component") && j["component"].is_string()) type_name = j["component"].get<std::string>();
  } else {
    return "expected an object path or {\"object\": path, \"component\": type}";
  }
  SceneObject* o = r.resolve_object(path).get();
  if (!o) return "no object at path \"" + path + "\"";
  for (std::size_t i = 0; i < o->component_count(); ++i) {
    Component* c = o->component(i);
    if (type_name.empty() || c->type().name == type_name) {
      out = c->handle();
      return {};
    }
  }
  return "no component " + type_name + " on \"" + path + "\"";
}

Json write_component_ref(ComponentHandle h) {
  const Component* c = h.get();
  if (!c) return nullptr;
  return Json{{"object", c->game_object().path()}, {"component", c->type().name}};
}

// Numbers, strings, objects and clips are wrapped with their kind, so that value_from_json
// restores the same alternative: the string "3" comes out as {"string": "3"} and the integer as
// {"int": 3}.
Json value_to_json(const Value& v) {
  struct ToJson {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(bool b) const { return b; }
    Json operator()(int i) const { return {{"int", i}}; }
    Json operator()(float f) const { return {{"float", f}}; }
    Json operator()(const std::string& s) const { return {{"string", s}}; }
    Json operator()(ObjectRef r) const { return {{"object", object_path_or_null(r)}}; }
    Json operator()(const AudioClipRef& a) const { return {{"clip", a.name}}; }
  };
  return std::visit(ToJson{}, v);
}

// Plain JSON reads naturally (true, 3, 2.5, "text"); {"int": 3} or {"object": "/path"} says the kind.
FieldError value_from_json(Value& out, const Json& j, const FieldReader& r) {
  if (j.is_null()) return out = std::monostate{}, FieldError{};
  if (j.is_boolean()) return out = j.get<bool>(), FieldError{};
  int i = 0;
  float f = 0.0f;
  // Integers are tested first because is_number accepts them too: 3 becomes an int and 3.0 a
  // float. The helpers return an error when they fail, so the true branch is the failure:
  // 3000000000 does not fit an int and is refused.
  if (j.is_number_integer()) return read_integer(i, j) ? "integer out of range" : (out = i, FieldError{});
  if (j.is_number()) return read_finite_float(f, j) ? "number too large" : (out = f, FieldError{});
  if (j.is_string()) return out = j.get<std::string>(), FieldError{};
  if (j.is_object() && j.size() == 1) {
    const std::string& kind = j.begin().key();
    const Json& v = j.begin().value();
    if (kind == "int" && v.is_number_integer()) {
      return read_integer(i, v) ? "int: integer out of range" : (out = i, FieldError{});
    }
    // Any number will do here, so {"float": 3} gives a float where a bare 3 would give an int. A
    // kind whose value has the wrong type, such as {"int": 2.5}, falls through to the general
    // message at the end.
    if (kind == "float" && v.is_number()) {
      return read_finite_float(f, v) ? "float: number too large" : (out = f, FieldError{});
    }
    if (kind == "string" && v.is_string()) return out = v.get<std::string>(), FieldError{};
    if (kind == "clip" && v.is_string()) return out = AudioClipRef{v.get<std::string>()}, FieldError{};
    if (kind == "object") {
      ObjectRef ref;
      if (FieldError e = read_object_path(ref, v, r)) return e;
      return out = ref, FieldError{};
    }
  }
  return "expected none, true/false, a number, a string, or {\"int\"|\"float\"|\"string\"|\"object\"|\"clip\": value}";
}

FieldError FieldCodec<Action>::read(Action& a, const Json& j, const FieldReader& r) {
  if (!j.is_object() || !j.contains("operation") || !j["operation"].is_string()) {
    return "expected {\"target\": path, \"component\": type, \"operation\": name, \"argument\": value}";
  }
  // Filled aside and moved into `a` at the end, so a failed read leaves the caller's action as it
  // was.
  Action out;
  // An action without a "target" key acts on the object that owns the field; an explicit null
  // target clears it instead.
  out.target = r.owner;
  out.operation = j["operation"].get<std::string>();
  if (j.contains("component")) {
    if (!j["component"].is_string()) return "component: expected a type name";
    out.component = j["component"].get<std::string>();
  }
  if (j.contains("target")) {
    if (FieldError e = read_object_path(out.target, j["target"], r)) return "target: " + *e;
  }
  if (j.contains("argument")) {
    if (FieldError e = value_from_json(out.argument, j["argument"], r)) return "argument: " + *e;
  }
  a = std::move(out);
  return {};
}

Json FieldCodec<Action>::write(const Action& a) {
  return Json{{"target", object_path_or_null(a.target)},
              {"component", a.component},
              {"operation", a.operation},
              {"argument", value_to_json(a.argument)}};
}

FieldError FieldCodec<Curve>::read(Curve& v, const Json& j, const FieldReader& r) {
  if (j.is_null()) return v = Curve(), FieldError{};
  if (!j.is_string()) return Curve::from_json(v, j);
  const std::string name = j.get<std::string>();
  std::string error;
  const Curve* c = r.world.singleton<Assets>().load_curve(name, error);
  if (!c) return error;
  // The field takes its own copy of the asset's curve and does not follow the asset afterwards.
  v = *c;
  return {};
}

}  // namespace engine
