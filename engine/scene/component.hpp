#pragma once
// The base of every component: author fields live in the derived classes; the engine calls the hooks.
#include "engine/core/value.hpp"
#include "engine/scene/names.hpp"

#include <string_view>

namespace engine {

struct TypeInfo;
class Task;
struct ControllerHit;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& game_object() const { return *object_; }
  World& world() const { return *world_; }
  const TypeInfo& type() const { return *type_; }
  ComponentHandle handle() const { return {world_, index_, generation_}; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool is_active_and_enabled() const;
  bool started() const { return started_; }

  // Hooks. A type takes part in a per-frame pass only when it overrides that pass's hook.
  // A scene file's fields are read and the other components' references not yet resolved: a component
  // that makes child objects from its fields makes them here, so that the scene can name them.
  virtual void on_fields_read() {}
  virtual void on_created() {}
  virtual void on_enabled() {}
  virtual void on_disabled() {}
  virtual void on_start() {}
  virtual void on_update() {}
  virtual void on_late_update() {}
  virtual void on_physics_step() {}
  virtual void on_gui() {}
  virtual void on_controller_contact(const ControllerHit&) {}
  virtual void on_quit() {}
  virtual void on_draw_guides() {}
  virtual void on_destroyed() {}

  // Periodic tasks owned by this component, started and stopped by the names their type declares.
  bool start_task(std::string_view name, const Value& argument = {});
  void start_task(Task task);
  void stop_task(std::string_view name);
  void stop_all_tasks();

 private:
  friend class World;
  World* world_ = nullptr;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_enabled_ = false;  // on_enabled ran and on_disabled has not
};

}  // namespace engine
