#include "engine/scene/type_info.hpp"

#include "engine/scene/world.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace engine {

ObjectRef CloneMap::map(ObjectRef r) const {
  if (!r.get()) return r;
  auto it = objects.find(r.index);
  return it == objects.end() ? r : r.world->object_at(it->second)->ref();
}

ComponentHandle CloneMap::map(ComponentHandle h) const {
  if (!h.get()) return h;
  auto it = components.find(h.index);
  return it == components.end() ? h : h.world->component_at(it->second)->handle();
}

void invoke(const Action& action) {
  SceneObject* target = action.target.get();
  if (!target) return;
  World& world = target->world();
  // Showing and hiding an object is the one operation every object has, as scene controls expect.
  if (action.component.empty() && action.operation == "set_active") {
    if (const bool* on = std::get_if<bool>(&action.argument)) {
      target->set_active(*on);
    } else {
      world.log.linef("operation \"set_active\" on \"{}\" needs true or false", target->path());
    }
    return;
  }
  const NameId op = intern(action.operation);
  // A call refused or not fitting has logged its line already.
  bool found = false;
  for (std::size_t i = 0; i < target->component_count(); ++i) {
    Component* c = target->component(i);
    if (!action.component.empty() && c->type().name != action.component) continue;
    if (!c->type().handler(op)) continue;
    found = true;
    world.call(*c, op, action.argument);
    // An operation may destroy its own object at once.
    if (!action.target.get()) return;
  }
  if (!found) world.log.linef("no operation \"{}\" answers on \"{}\"", action.operation, target->path());
}

const TaskFn* TypeInfo::task(NameId id) const {
  auto it = tasks.find(id);
  return it == tasks.end() ? nullptr : &it->second;
}

const FieldInfo* TypeInfo::field(std::string_view field_name) const {
  for (const FieldInfo& f : fields) {
    if (f.name == field_name) return &f;
  }
  return nullptr;
}

void TypeInfo::add_handler(std::string_view message, HandlerFn fn) {
  const NameId id = intern(message);
  if (handler_slot.size() <= id) handler_slot.resize(id + 1, 0);
  if (handler_slot[id] != 0) {
    handlers[handler_slot[id] - 1] = std::move(fn);
    return;
  }
  handlers.push_back(std::move(fn));
  handler_slot[id] = static_cast<std::uint16_t>(handlers.size());
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second.get();
}

// Two types under one name would merge their fields and handlers into one description, and a type
// under two names would leave the second unknown to scenes: both are faults of the code, so start-up
// stops at the first one rather than running scenes against a wrong description.
[[noreturn]] void TypeRegistry::refuse(const std::string& line) {
  fmt::print(stderr, "town: {}; start-up stops\n", line);
  std::fflush(stderr);
  std::abort();
}

TypeInfo& TypeRegistry::add(const std::string& name) {
  auto& slot = types_[name];
  if (slot) refuse(fmt::format("component type name \"{}\" is taken by another type", name));
  slot = std::make_unique<TypeInfo>();
  slot->name = name;
  return *slot;
}

const TypeInfo& TypeRegistry::again(const TypeInfo& known, const std::string& name) {
  if (known.name != name) refuse(fmt::format("component type \"{}\" is registered again as \"{}\"", known.name, name));
  return known;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : types_) out.push_back(info.get());
  return out;
}

}  // namespace engine
