/*
 * Looks up handles in their world by index and generation, and renders a value as text.
 */
#include "engine/core/value.hpp"

#include "engine/scene/world.hpp"

#include <fmt/format.h>

namespace engine {

SceneObject* ObjectRef::get() const { return world ? world->object_at(index, generation) : nullptr; }

Component* ComponentHandle::get() const { return world ? world->component_at(index, generation) : nullptr; }

std::string describe_value(const Value& v) {
  struct Describe {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    // Gives the shortest text that reads back as the same float: 0.1, where std::to_string would
    // give 0.100000.
    std::string operator()(float f) const { return fmt::format("{}", f); }
    // The quotes tell the string "none" from the absence of a value.
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(ObjectRef r) const {
      const SceneObject* o = r.get();
      // A reference without a live object reads like an empty value.
      return o ? o->path() : "none";
    }
    std::string operator()(const AudioClipRef& a) const { return "clip " + a.name; }
  };
  return std::visit(Describe{}, v);
}

}  // namespace engine
