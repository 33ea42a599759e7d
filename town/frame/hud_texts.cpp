/*
 * Implements five independent components that share no state. The fading text has the longest
 * cycle: it is shown at full opacity, waits, fades, empties its element and deactivates its own
 * object, and activation starts the cycle again. The others write the device description once,
 * vary a scale, log at intervals, or pass on enable and disable requests.
 */
#include "town/frame/hud_texts.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace town {

void timed_fading_text::describe(engine::TypeBuilder<timed_fading_text>& t) {
  t.field("wait_time", &timed_fading_text::wait_time)
      .field("fade_time", &timed_fading_text::fade_time)
      .field("txt", &timed_fading_text::txt)
      .field("guitext_color", &timed_fading_text::guitext_color)
      .field("show", &timed_fading_text::show)
      .field("show_time", &timed_fading_text::show_time)
      .handler<&timed_fading_text::show_fading_text>(msg::show_fading_text);
}

// A value that holds no string gives a null pointer, and the text already known is shown again.
void timed_fading_text::show_fading_text(const engine::Value& s) { show_at_full_opacity(std::get_if<std::string>(&s)); }

// Shown again, from full opacity, with the last text.
void timed_fading_text::on_enabled() { show_at_full_opacity(nullptr); }

// Null means no new text. An element emptied by the fade then leaves last_text as it was, whereas
// text written to the element since then replaces last_text; either way last_text is what gets
// shown.
void timed_fading_text::show_at_full_opacity(const std::string* text) {
  guitext_color.w = 1.0f;
  engine::HudText* t = txt.get();
  // An empty text is put back only when the fade emptied it: one written empty stays empty.
  if (text) {
    last_text = *text;
  } else if (t && (!t->text.empty() || !emptied_by_fade)) {
    last_text = t->text;
  }
  emptied_by_fade = false;
  if (t) {
    t->color = guitext_color;
    t->text = last_text;
    t->set_enabled(true);
  }
  show = true;
  show_time = world().time.time;
}

void timed_fading_text::on_update() {
  if (!show) return;
  const float now = world().time.time;
  if (!(now > show_time + wait_time)) return;
  // With a wait of 5 and a fade of 3, 6.5 seconds after showing gives (6.5 - 5) / 3 = 0.5 and an
  // alpha of 0.5.
  const float alpha = 1.0f - std::clamp((now - show_time - wait_time) / fade_time, 0.0f, 1.0f);
  engine::HudText* t = txt.get();
  if (t) t->color = engine::Vec4(guitext_color.x, guitext_color.y, guitext_color.z, alpha);
  if (!(now > show_time + wait_time + fade_time)) return;
  if (t) {
    t->text.clear();
    t->set_enabled(false);
  }
  emptied_by_fade = true;
  show = false;
  // Comes last, once the state is settled: the next activation runs on_enabled, which relies on
  // emptied_by_fade.
  game_object().set_active(false);
}

// The shader level is held in tenths: 45 prints as 4.5.
std::string sys_info_text(const engine::DeviceInfo& d) {
  const std::string rule(37, '-');
  const engine::GraphicsDevice& g = d.graphics;
  return fmt::format(
      "Système : {}\nCPU : {}\nNb CPUs cores: {}\nMémoire système : {} Mo\n{}\nCarte Graph. : {} ---> {}"
      "\nMem video totale : {} Mo\n{}\nVersion API graph. : {}\nVersion shaders : {}"
      "\nOmbres supportées ? : {}\nNb de RenderTarget supporté ? : {}",
      d.operating_system, d.processor, d.processor_count, d.memory_mb, rule, g.vendor, g.name, g.memory_mb, rule,
      g.api_version, g.shader_level / 10.0, g.shadows ? "OUI" : "NON", g.render_targets);
}

void show_sys_info::on_start() {
  auto* text = game_object().get_component<engine::HudText>();
  if (!text) {
    world().log.linef("show_sys_info on \"{}\": no HudText to write the device description into", game_object().path());
    return;
  }
  engine::Device* device = world().find_service<engine::Device>();
  // Without a device service, the text is filled from a default DeviceInfo rather than left as it
  // was.
  text->text = sys_info_text(device ? device->info() : engine::DeviceInfo{});
}

void pulsate::describe(engine::TypeBuilder<pulsate>& t) {
  t.field("pulse_per_seconds", &pulsate::pulse_per_seconds).field("pulsate_factor", &pulsate::pulsate_factor);
}

// The scale is taken once, so the pulse is added to a fixed base and does not build up from frame
// to frame.
void pulsate::on_start() { initial_scale = game_object().local_scale(); }

// Real time keeps the pulse going while the scene's clock is paused.
void pulsate::on_update() {
  const float t = world().time.real_time;
  // Lies between 0 and 2. With the default settings the sine's argument is 4t, and the scale grows
  // by up to 0.2 on each axis without dropping below the initial one.
  const float c = std::sin(t / (0.5f / pulse_per_seconds)) + 1.0f;
  game_object().set_local_scale(initial_scale + engine::Vec3(c * pulsate_factor));
}

void debug_messages::describe(engine::TypeBuilder<debug_messages>& t) {
  t.field("GO_for_error", &debug_messages::GO_for_error)
      .field("msg_deltatime", &debug_messages::msg_deltatime)
      .field("time", &debug_messages::time);
}

void debug_messages::on_update() {
  time += world().time.delta_time;
  if (!(time > msg_deltatime)) return;
  // Subtracting keeps the excess: 3.02 becomes 0.02, so the intervals do not drift. After a long
  // frame the following updates catch up, with one line per update.
  time -= msg_deltatime;
  world().log.linef("plop ={}", time);
  if (engine::SceneObject* o = GO_for_error.get()) o->set_position(nada);
}

void unified_perf_twinker::describe(engine::TypeBuilder<unified_perf_twinker>& t) {
  t.field("is_enabled", &unified_perf_twinker::is_enabled)
      .handler<&unified_perf_twinker::set_state>(msg::set_state)
      .handler<&unified_perf_twinker::disable>(msg::disable)
      .handler<&unified_perf_twinker::enable>(msg::enable);
}

void unified_perf_twinker::on_start() {
  engine::SceneObject& self = game_object();
  world().broadcast(self, msg::identify_asker, self.ref(), engine::Require::yes);
}

// Values other than 1 and -1 leave the flag alone.
void unified_perf_twinker::set_state(int s) {
  if (s == 1) is_enabled = true;
  if (s == -1) is_enabled = false;
}

// The flag is tested here but not changed; set_state does that, so a second disable arriving
// before it is passed on again.
void unified_perf_twinker::disable() {
  if (is_enabled) world().broadcast(game_object(), msg::disable_item, {}, engine::Require::yes);
}

void unified_perf_twinker::enable() {
  if (!is_enabled) world().broadcast(game_object(), msg::enable_item, {}, engine::Require::yes);
}

}  // namespace town
