#pragma once
// An engine service joins the frame at fixed stages. Within a stage the world calls its services in
// the order they were installed; the stages themselves run in the order they are declared here.
#include <cstddef>

namespace engine {

class World;

class Service {
 public:
  virtual ~Service() = default;
  virtual void begin_frame(World&) {}   // read input: window events, the script, HUD presses
  virtual void physics_step(World&) {}  // move bodies, report triggers; once per physics step
  virtual void animate(World&) {}       // sample animations, fire their events
  virtual void gui_begin(World&) {}     // the GUI pass: on_gui hooks record between these two
  virtual void gui_end(World&) {}
  virtual void render(World&) {}   // draw the cameras by depth, then the HUD and the recorded GUI
  virtual void present(World&) {}  // show the drawn frame and capture it when asked
  virtual void scene_unloading(World&) {}
  virtual void scene_loaded(World&) {}  // a scene's objects exist; their first frame is still to come
};

namespace detail {
std::size_t next_type_slot();
}  // namespace detail

// A small index per type, handed out on first use: the world keeps its services and singletons in
// tables by this index, so that finding one is an array read.
template <class T>
std::size_t type_slot() {
  static const std::size_t slot = detail::next_type_slot();
  return slot;
}

}  // namespace engine
