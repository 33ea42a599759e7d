#pragma once
// Small components of the HUD and of the scene's upkeep: a system message that fades out, the
// device description, an object that breathes in size, a periodic development log line, and a
// switch that tells the components below it to drop or restore an expensive feature.
#include "engine/core/math.hpp"
#include "engine/device/device.hpp"
#include "engine/hud/hud.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <string>

namespace town {

class timed_fading_text : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<timed_fading_text>& t);

  float wait_time = 5.0f;
  float fade_time = 3.0f;
  engine::ComponentRef<engine::HudText> txt;
  engine::Vec4 guitext_color{1.0f, 1.0f, 1.0f, 1.0f};

  void show_fading_text(const engine::Value& s);
  void on_enabled() override;
  void on_update() override;

  bool show = false;
  float show_time = 0.0f;

 private:
  void show_at_full_opacity(const std::string* text);

  // The fade empties the text element; activating the object again shows this once more, unless
  // a text has been written since.
  std::string last_text;
  bool emptied_by_fade = false;
};

class show_sys_info : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<show_sys_info>&) {}
  void on_start() override;
};

// The device description, in the order and words the text shows.
std::string sys_info_text(const engine::DeviceInfo& d);

class pulsate : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<pulsate>& t);

  float pulse_per_seconds = 2.0f;
  float pulsate_factor = 0.1f;

  void on_start() override;
  void on_update() override;

 private:
  engine::Vec3 initial_scale{1.0f};
};

class debug_messages : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<debug_messages>& t);

  engine::ObjectRef GO_for_error;
  float msg_deltatime = 3.0f;

  void on_update() override;

  float time = 0.0f;

 private:
  engine::Vec3 nada{0.0f};
};

class unified_perf_twinker : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<unified_perf_twinker>& t);

  bool is_enabled = true;

  void on_start() override;
  void set_state(int s);
  void disable();
  void enable();
};

}  // namespace town
