// The frame and its stages (numbered as docs/ARCHITECTURE.md numbers them), scene loading and unloading,
// and the services' order.
#include "engine/scene/world.hpp"

#include "engine/scene/scene_file.hpp"

#include <algorithm>

namespace engine {

void World::run_starts() {
  // Components added by a start hook get their own start in the same pass.
  for (std::size_t i = 0; i < pending_start_.size(); ++i) {
    Component* c = pending_start_[i].get();
    if (!c || c->started_ || !c->is_active_and_enabled()) continue;
    c->started_ = true;
    c->on_start();
  }
  std::erase_if(pending_start_, [](const ComponentHandle& h) {
    const Component* c = h.get();
    return !c || c->started_;
  });
}

void World::run_hook(Hook hook) {
  const auto pass = static_cast<std::size_t>(hook);
  void (Component::*const member)() = hook_member[pass];
  const auto& list = hook_lists_[pass];
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = component_at(list[i]);
    if (!c || !c->started_ || !c->is_active_and_enabled()) continue;
    (c->*member)();
  }
}

void World::frame(float delta_seconds) {
  float dt = time.capture_framerate > 0 ? 1.0f / static_cast<float>(time.capture_framerate)
                                        : std::min(delta_seconds, time.maximum_delta_time);
  dt = std::max(dt, 0.0f) * time.time_scale;
  time.delta_time = dt;
  time.scene_seconds += dt;
  time.real_seconds += delta_seconds;
  time.time = static_cast<float>(time.scene_seconds);
  time.real_time = static_cast<float>(time.real_seconds);
  ++time.frame_count;

  // 1. Input.
  run_services(&Service::begin_frame);
  // 2. Starts.
  run_starts();
  // 3. Physics steps: the step clock catches up with scene time, a bounded number of steps per frame.
  const int max_steps = std::max(1, static_cast<int>(time.maximum_delta_time / time.fixed_delta_time) + 1);
  int steps = 0;
  while (time.fixed_seconds + time.fixed_delta_time <= time.scene_seconds + 1e-6 && steps < max_steps) {
    time.fixed_seconds += time.fixed_delta_time;
    time.fixed_time = static_cast<float>(time.fixed_seconds);
    time.in_physics_step = true;
    run_hook(Hook::physics_step);
    run_services(&Service::physics_step);
    time.in_physics_step = false;
    ++steps;
  }
  if (steps == max_steps) {
    time.fixed_seconds = std::max(time.fixed_seconds, time.scene_seconds - time.fixed_delta_time);
    time.fixed_time = static_cast<float>(time.fixed_seconds);
  }
  // 4. Updates.
  run_hook(Hook::update);
  // 5. Tasks whose wait is over.
  tasks_.resume_due();
  // 6. Animation.
  run_services(&Service::animate);
  // 7. Late updates.
  run_hook(Hook::late_update);
  // 8. GUI, recorded before anything is drawn, so that the frame drawn next shows it.
  run_services(&Service::gui_begin);
  run_hook(Hook::gui);
  run_services(&Service::gui_end);
  // 9. Render.
  run_services(&Service::render);
  // 10. Present.
  run_services(&Service::present);
  // 11. End of frame.
  end_of_frame();
}

void World::end_of_frame() {
  // Destruction hooks may ask for more destruction; it joins the queues and is done in this pass too.
  while (!destroy_component_queue_.empty() || !destroy_queue_.empty()) {
    for (std::size_t i = 0; i < destroy_component_queue_.size(); ++i) {
      if (Component* c = destroy_component_queue_[i].get()) destroy_component_now(*c);
    }
    destroy_component_queue_.clear();
    const std::vector<ObjectRef> objects = std::exchange(destroy_queue_, {});
    for (const ObjectRef& r : objects) {
      if (SceneObject* o = r.get()) destroy_now(*o);
    }
  }
  tasks_.collect();
  if (!pending_scene_.empty()) {
    const std::string next = std::exchange(pending_scene_, {});
    load_zone(*this, next);
  }
  compact_hook_lists();
  release_freed_slots();
}

void World::compact_hook_lists() {
  if (!hook_lists_dirty_) return;
  hook_lists_dirty_ = false;
  for (auto& list : hook_lists_) {
    std::erase_if(list, [this](std::uint32_t index) { return component_at(index) == nullptr; });
  }
}

bool World::load_scene(const std::string& name) {
  if (!scenes.can_load(name)) return false;
  pending_scene_ = name;
  return true;
}

void World::unload_scene() {
  run_services(&Service::scene_unloading);
  // By reference: a destruction hook may destroy another top-level object at once.
  const std::vector<RootEntry> tops = roots_;
  for (const RootEntry& e : tops) {
    if (SceneObject* o = e.ref.get(); o && !o->parent() && !o->persistent_) destroy_now(*o);
  }
  destroy_queue_.clear();
  destroy_component_queue_.clear();
  tasks_.collect();
}

void World::run_services(void (Service::*stage)(World&)) {
  for (std::size_t i = 0; i < services_.size(); ++i) (services_[i].get()->*stage)(*this);
}

void World::clear_services_in_reverse() {
  // A service's destructor may look up the services installed before it, never those after it.
  while (!services_.empty()) {
    const std::size_t last = services_.size() - 1;
    for (ServiceSlot& slot : service_slots_) {
      if (slot.as && slot.owner == last) slot = {};
    }
    const std::unique_ptr<Service> going = std::move(services_.back());
    services_.pop_back();
  }
}

void World::request_quit() { quit_requested_ = true; }

void World::quit() {
  if (quit_done_) return;
  quit_done_ = true;
  run_hook(Hook::quit);
}

}  // namespace engine
