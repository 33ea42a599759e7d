#pragma once
// An engine service joins the frame at fixed stages; the world calls its services in the order
// they were added.
namespace engine {

class World;

class Service {
 public:
  virtual ~Service() = default;
  virtual void begin_frame(World&) {}    // read input
  virtual void physics_step(World&) {}   // move bodies, report triggers
  virtual void animate(World&) {}        // sample animations, fire their events
  virtual void render(World&) {}         // draw cameras
  virtual void gui_begin(World&) {}
  virtual void gui_end(World&) {}
  virtual void end_frame(World&) {}      // after end-of-frame destruction: capture
  virtual void scene_unloading(World&) {}
};

}  // namespace engine
