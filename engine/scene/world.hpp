#pragma once
// The world holds the loaded objects and components, the clocks, the log, the random source and
// the services, and runs one frame at a time in a fixed order of stages.
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/scene/service.hpp"
#include "engine/scene/tasks.hpp"
#include "engine/scene/type_info.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class Require { no, yes };

// Deliveries in progress at once: a handler that sends a message starts a nested one.
inline constexpr std::size_t max_nested_deliveries = 32;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time time;
  Random random;
  Log log;
  SceneRegistry scenes;

  // Services are installed, once per type, by install_services (engine/services.hpp) and found by
  // the type they were installed as and the base types they answer as
  // (`add_service<ScriptedInput, Input>()`); a lookup never creates one.
  template <class T>
  T* find_service() const;
  template <class T, class... AnswersAs, class... A>
  T& add_service(A&&... args);
  // Destroys the services, the last installed first, while the objects still exist.
  void clear_services_in_reverse();

  // Plain data shared by the world's parts (screen, assets, render registry, guides): one instance
  // per type, created on first use.
  template <class T>
  T& singleton();
  template <class T>
  T* find_singleton() const;

  // Objects.
  // Under a parent already max_hierarchy_depth deep, the object is made top-level instead and a line logged.
  SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
  // The current occupant of a slot, whatever its generation.
  SceneObject* object_at(std::uint32_t index) const {
    return index < objects_.size() ? objects_[index].get() : nullptr;
  }
  // The occupant's own generation is read: delivery touches the object anyway, the table it would not.
  SceneObject* object_at(std::uint32_t index, std::uint32_t generation) const {
    SceneObject* o = object_at(index);
    return o && o->generation_ == generation ? o : nullptr;
  }
  // Copies an object, its descendants and their components; references inside the copy follow it.
  // A copy that would be too deep under the given parent, or that would land inside the original, is made
  // top-level, with a line logged.
  SceneObject& clone(const SceneObject& original, SceneObject* parent = nullptr);
  // A copy made by a component of `copier` of an original that holds the copier, or holds a copy holding it, or
  // a copier of one of those, would hold a copier of its own and copy again without end: refused with a line,
  // and none made.
  SceneObject* clone_for(const SceneObject& copier, const SceneObject& original, SceneObject* parent = nullptr);
  void destroy(SceneObject& object);  // at the end of the frame
  void destroy_immediate(SceneObject& object);
  void destroy(Component& component);
  void destroy_immediate(Component& component);
  // Active objects only; persistent objects are searched first.
  SceneObject* find(std::string_view name) const;
  // "/a/b/c": a top-level object and its descendants by name.
  SceneObject* find_path(std::string_view path, bool include_inactive = false) const;
  // Every loaded object in creation order: inactive ones and templates included.
  // Objects created by the callback come in their turn.
  template <class F>
  void for_each_object(F&& f) const;
  // Top-level objects in creation order.
  std::vector<SceneObject*> roots() const;
  std::size_t object_count() const;
  // Slots the object and component arrays hold, free ones included: they are reused, so a long
  // session of loads and spawns does not grow them.
  struct SlotCounts {
    std::size_t objects;
    std::size_t components;
  };
  SlotCounts slot_capacity() const { return {objects_.size(), components_.size()}; }
  void mark_template(SceneObject& object);

  // Components.
  Component& add_component(SceneObject& object, const TypeInfo& type);
  Component* component_at(std::uint32_t index) const {
    return index < components_.size() ? components_[index].get() : nullptr;
  }
  Component* component_at(std::uint32_t index, std::uint32_t generation) const {
    Component* c = component_at(index);
    return c && c->generation_ == generation ? c : nullptr;
  }

  // Messages: only active objects receive; "required" logs when nobody answers. A message sent to an
  // object while that same message is being delivered to it is refused with a line logged, as is one
  // nested deeper than max_nested_deliveries.
  int send(SceneObject& target, NameId message, const Value& argument = {}, Require require = Require::no);
  int send(SceneObject& target, std::string_view message, const Value& argument = {}, Require require = Require::no);
  int broadcast(SceneObject& target, NameId message, const Value& argument = {}, Require require = Require::no) {
    return require == Require::yes ? broadcast_required(target, message, argument)
                                   : deliver_tree(target, message, argument);
  }
  int broadcast(SceneObject& target, std::string_view message, const Value& argument = {},
                Require require = Require::no);
  // Broadcasts to each listed object that still exists, in order, without requiring a receiver.
  int broadcast_each(const std::vector<ObjectRef>& targets, NameId message, const Value& argument = {});
  // Calls a handler of one component, whether its object is active or not. Calls share the guard
  // of messages: an operation called on an object while it runs there (a button whose action clicks
  // it again), or nested deeper than max_nested_deliveries, is refused with a line logged.
  bool call(Component& component, NameId operation, const Value& argument = {});

  TaskScheduler& tasks() { return tasks_; }

  // Frames.
  void frame(float delta_seconds);
  // Runs one pass's hooks on the started, enabled components of active objects, in component
  // order. The frame runs its passes itself; a renderer runs the guide hooks while it draws guides.
  void run_hook(Hook hook);
  void request_quit();
  bool quit_requested() const { return quit_requested_; }
  // Runs the quit hooks once.
  void quit();

  // Scenes: a load replaces every object that is not persistent, at the end of the frame. Unloading
  // runs their disable and destroy hooks and stops their tasks.
  bool load_scene(const std::string& name);
  const std::string& scene_name() const { return scene_name_; }
  void set_scene_name(std::string name) { scene_name_ = std::move(name); }
  void unload_scene();
  // Runs the services' scene_loaded hooks: the loader calls it once a scene's objects are made.
  void scene_loaded() { run_services(&Service::scene_loaded); }

  // Objects whose transform changed since the last drain, for services that mirror transforms: only the objects
  // marked here are listed, so that the many that nothing mirrors (a figure's limbs) move at no extra cost.
  void track_moves(SceneObject& object, bool on) { object.move_tracked_ = on; }
  template <class F>
  void drain_moved(F&& f);

 private:
  friend class SceneObject;
  friend class Component;

  void destroy_now(SceneObject& object);
  void free_object_slot(SceneObject& object);
  std::uint32_t take_object_slot();
  std::uint32_t take_component_slot();
  void release_freed_slots();
  void parent_changed(SceneObject& object);
  void compact_object_lists();
  void destroy_everything();
  enum class Guarded { message, operation };
  bool enter_delivery(const SceneObject& target, NameId message, Guarded what = Guarded::message);
  // For references of this world only.
  bool alive(const ObjectRef& r) const { return object_at(r.index, r.generation) != nullptr; }
  [[gnu::cold]] void log_refused(const SceneObject& target, NameId message, bool nested_too_deep, Guarded what);
  void destroy_component_now(Component& component);
  void activation_changed(SceneObject& object, bool now_active);
  void run_created(Component& c);
  void run_enabled(Component& c);
  void run_disabled(Component& c);
  void run_starts();
  struct HandlerCache;
  int deliver(SceneObject& target, NameId message, const Value& argument, HandlerCache& cache);
  int deliver_tree(SceneObject& target, NameId message, const Value& argument, HandlerCache& cache);
  int deliver_tree(SceneObject& target, NameId message, const Value& argument);
  int broadcast_required(SceneObject& target, NameId message, const Value& argument);
  [[gnu::cold]] void log_no_receiver(const SceneObject& target, NameId message);
  [[gnu::cold]] void log_misfit(const Component& c, NameId message, const Value& argument);
  void end_of_frame();
  void compact_hook_lists();
  // Hooks of the copy run once it is whole, its origin already noted.
  SceneObject& copy_of(const SceneObject& original, SceneObject* parent, ObjectRef copier);
  SceneObject& clone_tree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                          std::vector<std::pair<const Component*, Component*>>& pairs);
  void note_moved(SceneObject& object);
  // By index: a service hook may add a service.
  void run_services(void (Service::*stage)(World&));

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::uint32_t> object_generations_;
  std::vector<Mat4> world_matrices_;  // by slot, valid while the object's cached transform is
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::uint32_t> component_generations_;
  // Freed slots wait for the end of the frame, when the hook lists no longer name them, before reuse.
  std::vector<std::uint32_t> freed_objects_, free_objects_;
  std::vector<std::uint32_t> freed_components_, free_components_;
  // Live objects and top-level objects in creation order; entries that went stale are dropped in bulk.
  struct RootEntry {
    ObjectRef ref;
    std::uint64_t serial;
  };
  // Destruction empties an object's entry, so the list holds plain pointers.
  std::vector<SceneObject*> creation_order_;
  std::vector<RootEntry> roots_;
  std::size_t stale_entries_ = 0;
  std::uint64_t next_serial_ = 0;
  std::vector<std::uint32_t> hook_lists_[hook_count];
  std::vector<ComponentHandle> pending_start_;
  std::vector<ObjectRef> destroy_queue_;
  std::vector<ComponentHandle> destroy_component_queue_;
  std::vector<ObjectRef> moved_;
  struct Delivery {
    std::uint32_t index;
    std::uint32_t generation;
    NameId message;
  };
  std::array<Delivery, max_nested_deliveries> in_flight_{};
  std::size_t in_flight_count_ = 0;
  std::uint64_t refusals_ = 0;
  bool hook_lists_dirty_ = false;
  bool quit_requested_ = false;
  bool quit_done_ = false;
  std::string pending_scene_;
  std::string scene_name_;
  TaskScheduler tasks_;
  std::vector<std::unique_ptr<Service>> services_;  // in order of installation
  struct ServiceSlot {
    void* as = nullptr;     // the service as the type of this slot
    std::size_t owner = 0;  // its index in services_
  };
  std::vector<ServiceSlot> service_slots_;         // by type_slot
  std::vector<std::shared_ptr<void>> singletons_;  // by type_slot
};

template <class T>
T* World::find_service() const {
  const std::size_t slot = type_slot<T>();
  return slot < service_slots_.size() ? static_cast<T*>(service_slots_[slot].as) : nullptr;
}

// A type already installed keeps its first service: the one every earlier lookup has found.
template <class T, class... AnswersAs, class... A>
T& World::add_service(A&&... args) {
  static_assert(std::is_base_of_v<Service, T>, "a service derives from engine::Service");
  static_assert((std::is_base_of_v<AnswersAs, T> && ...), "a service answers only as one of its bases");
  if (T* installed = find_service<T>()) return *installed;
  auto s = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *s;
  services_.push_back(std::move(s));
  const std::size_t owner = services_.size() - 1;
  const auto answer = [this, owner](std::size_t slot, void* as) {
    if (service_slots_.size() <= slot) service_slots_.resize(slot + 1);
    if (!service_slots_[slot].as) service_slots_[slot] = {as, owner};
  };
  answer(type_slot<T>(), &ref);
  (answer(type_slot<AnswersAs>(), static_cast<AnswersAs*>(&ref)), ...);
  return ref;
}

template <class T>
T& World::singleton() {
  static_assert(!std::is_base_of_v<Service, T>, "services are installed, not created by a lookup");
  const std::size_t slot = type_slot<T>();
  if (singletons_.size() <= slot) singletons_.resize(slot + 1);
  auto& held = singletons_[slot];
  if (!held) held = std::make_shared<T>();
  return *static_cast<T*>(held.get());
}

template <class T>
T* World::find_singleton() const {
  const std::size_t slot = type_slot<T>();
  return slot < singletons_.size() ? static_cast<T*>(singletons_[slot].get()) : nullptr;
}

template <class F>
void World::for_each_object(F&& f) const {
  // By index: the callback may create objects, which then come in their turn.
  for (std::size_t i = 0; i < creation_order_.size(); ++i) {
    if (SceneObject* o = creation_order_[i]) f(*o);
  }
}

template <class F>
void World::drain_moved(F&& f) {
  for (const ObjectRef& r : moved_) {
    if (SceneObject* o = r.get()) {
      o->moved_listed_ = false;
      f(*o);
    }
  }
  moved_.clear();
}

template <class T>
T* SceneObject::get_component() const {
  for (Component* c : components_) {
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (const ObjectRef& child : children_) {
    if (SceneObject* o = child.get()) {
      if (T* t = o->get_component_in_children<T>(include_inactive)) return t;
    }
  }
  return nullptr;
}

template <class T>
T* SceneObject::get_component_in_parent() const {
  for (const SceneObject* o = this; o; o = o->parent()) {
    if (T* t = o->get_component<T>()) return t;
  }
  return nullptr;
}

template <class T>
T& SceneObject::add_component() {
  return static_cast<T&>(world_->add_component(*this, type_of<T>()));
}

}  // namespace engine
