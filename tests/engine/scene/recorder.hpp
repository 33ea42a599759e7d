/*
 * Gives tests a component that appends a "label:event" line to its world's Journal for hooks and
 * most messages, so order can be checked by comparing strings. All recorders in a world write to
 * the same Journal, and the label tells them apart. The two tasks and set_speed write no line;
 * they show in counter and speed. Call register_recorder before a scene names the type.
 */
#pragma once
// A component that writes down every hook and message it sees, for tests of the engine's order.
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <string>
#include <vector>

namespace testing_support {

struct Journal {
  std::vector<std::string> lines;
};

class Recorder : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<Recorder>& t) {
    t.field("label", &Recorder::label)
        .field("other", &Recorder::other)
        .field("speed", &Recorder::speed)
        .field("takes_other_along", &Recorder::takes_other_along)
        .field("takes_other_now", &Recorder::takes_other_now)
        .handler<&Recorder::ping>("ping")
        .handler<&Recorder::set_speed>("set_speed")
        .handler<&Recorder::poke>("poke")
        .handler<&Recorder::vanish>("vanish")
        .task("count_up", &Recorder::count_up)
        .task("wait_frames", &Recorder::wait_frames);
  }

  std::string label = "r";
  engine::ObjectRef other;
  float speed = 1.0f;
  bool takes_other_along = false;  // destroying this one destroys `other` at the end of the frame too
  bool takes_other_now = false;    // ... or at once
  int counter = 0;

  void note(const std::string& s) { world().singleton<Journal>().lines.push_back(label + ":" + s); }
  void on_created() override { note("created"); }
  void on_enabled() override { note("enabled"); }
  void on_disabled() override { note("disabled"); }
  void on_start() override { note("start"); }
  void on_update() override { note("update"); }
  void on_late_update() override { note("late"); }
  void on_physics_step() override { note("step"); }
  // The reference is looked up again for the second flag, since it reads as null once its object
  // is gone.
  void on_destroyed() override {
    note("destroyed");
    if (engine::SceneObject* o = other.get(); o && takes_other_along) world().destroy(*o);
    if (engine::SceneObject* o = other.get(); o && takes_other_now) world().destroy_immediate(*o);
  }
  void ping() { note("ping"); }
  void set_speed(float s) { speed = s; }
  void poke(bool b) { note(b ? "poke true" : "poke false"); }
  // Destroys its own object while the message is still being delivered, so the note comes first
  // and no member is touched afterwards.
  void vanish() {
    note("vanish");
    world().destroy_immediate(game_object());
  }

  engine::Task count_up(float period) {
    for (;;) {
      // Counts before waiting, so the first round is counted without any time passing.
      ++counter;
      co_await engine::wait_seconds(period);
    }
  }
  engine::Task wait_frames() {
    for (;;) {
      ++counter;
      co_await engine::next_frame();
    }
  }
};

inline void register_recorder() { engine::register_type<Recorder>("Recorder"); }

}  // namespace testing_support
