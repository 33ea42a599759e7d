#pragma once
// What follows the day and night cycle: a watcher of the ambient light that announces dusk and dawn,
// a receiver that turns them into the reactions of trigger volumes, sky sprites kept at a fixed
// distance from the viewer in the direction of the sun or the moon, and lamps that clips light.
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/scene/names.hpp"

#include <vector>

namespace town {

// Below this brightness of the ambient light it is night.
inline constexpr float night_brightness = 0.2f;

class nightNday_setter : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<nightNday_setter>& t);

  std::vector<engine::ObjectRef> objects_to_call;
  bool daytime = true;

  void on_update() override;

 private:
  void announce(bool day);
};

class night_and_day_anims_trigger : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<night_and_day_anims_trigger>& t);

  std::vector<engine::ObjectRef> GOs_to_call;

  void say_we_are_at_night(bool daytime);
  void set_night_time();
  void set_day_time();

 private:
  void run_reactions(engine::NameId reaction);
};

class infinite_billboard : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<infinite_billboard>& t);

  engine::ObjectRef tracker_obj;
  engine::ObjectRef obj_to_track;
  float billboard_distance = 0.0f;

  void on_update() override;
};

// Lights or puts out a light from the events of a clip. A clip played forward then backward passes its
// events in reverse order, so an early "light_off" and a late "light_on" leave the lamp lit after playing
// forward and dark after playing backward.
class lamp_lighter : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<lamp_lighter>& t);

  engine::ComponentRef<engine::Light> lamp;  // none: the light on this object

  void light_on() { set_lit(true); }
  void light_off() { set_lit(false); }

 private:
  void set_lit(bool on);
};

}  // namespace town
