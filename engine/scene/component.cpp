/*
 * Switches a component on and off and starts and stops its tasks, leaving the hooks and the task
 * list to the world; new tasks start only on an object that is active in the hierarchy.
 */
#include "engine/scene/component.hpp"

#include "engine/scene/world.hpp"

namespace engine {

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Under an inactive object only the flag changes, and no hook runs.
  if (!object_->active_in_hierarchy()) return;
  if (on) {
    world_->run_enabled(*this);
  } else {
    world_->run_disabled(*this);
  }
}

bool Component::is_active_and_enabled() const { return enabled_ && object_->active_in_hierarchy(); }

bool Component::start_task(std::string_view name, const Value& argument) {
  const NameId id = intern(name);
  const TaskFn* fn = type_->task(id);
  if (!fn) {
    world_->log.linef("task \"{}\" is not a task of {} on \"{}\"", name, type_->name, object_->path());
    return false;
  }
  if (!object_->active_in_hierarchy()) return false;
  world_->tasks().start(*this, id, (*fn)(*this, argument));
  return true;
}

void Component::start_task(Task task) {
  if (object_->active_in_hierarchy()) world_->tasks().start(*this, no_name, std::move(task));
}

void Component::stop_task(std::string_view name) {
  const NameId id = find_name(name);
  // Unlike intern, find_name adds nothing to the name table for a name never seen.
  if (id != no_name) world_->tasks().stop(*this, id);
}

void Component::stop_all_tasks() { world_->tasks().stop_all(*this); }

}  // namespace engine
