#include "showcase.hpp"

#include "data_files.hpp"
#include "sound_file.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace content_gen {
namespace {

using Json = ZoneFile::Json;
struct P {
  float x, y, z;
};

Json arr(P p) { return {p.x, p.y, p.z}; }

Json shape(const std::string& name, P pos, P size, const std::string& mesh, const std::string& material) {
  return {
      {"name", name},
      {"position", arr(pos)},
      {"scale", arr(size)},
      {"components", {{{"type", "MeshRenderer"}, {"mesh", "meshes/" + mesh + ".obj"}, {"material_name", material}}}}};
}

// The church's bell tower stands 13 m north of its nave's centre, at (-62, -2); its bell frame stands by the nave's
// east wall, where the street sees it.
constexpr P belfry{-62, 17.5f, -15};
constexpr P bell_frame{-55.2f, 0, 3};

// The surf follows the visitor along the quay's edge: its one emitter slides to the edge's nearest point.
Json surf_line() {
  return {{"name", "surf_line"},
          {"components",
           {{{"type", "AudioSource"},
             {"clip", "sea_surf"},
             {"loop", true},
             {"play_on_create", true},
             {"volume", 0.5},
             {"spatial_blend", 1},
             {"min_distance", 3},
             {"max_distance", 30}},
            {{"type", "curve_sound"},
             {"points", {{-68, 0.3, 26.8}, {-20, 0.3, 26.8}, {20, 0.3, 26.8}, {68, 0.3, 26.8}}},
             {"audio_listener", "/observer"}}}}};
}

// The bell swings for good under its timber frame; it sounds at each end of its swing, for those near enough to
// hear it.
Json belfry_bell() {
  return {
      {"name", "belfry_bell"},
      {"position", arr(bell_frame)},
      {"rotation", {0, 90, 0}},
      {"components",
       {{{"type", "Animation"}, {"clip", "bell_swing"}}, {{"type", "AudioedAnimation"}, {"max_hearing_distance", 45}}}},
      {"children",
       {shape("post_w", {-0.9f, 1.7f, 0}, {0.18f, 3.4f, 0.18f}, "cube", "timber"),
        shape("post_e", {0.9f, 1.7f, 0}, {0.18f, 3.4f, 0.18f}, "cube", "timber"),
        shape("beam", {0, 3.4f, 0}, {2.2f, 0.2f, 0.22f}, "cube", "timber"),
        {{"name", "yoke"},
         {"position", {0, 3.3, 0}},
         {"children", {shape("bell", {0, -0.55f, 0}, {0.7f, 0.8f, 0.7f}, "cylinder", "guard_steel")}}}}}};
}

Json bell_swing_clip() {
  const auto event = [](float t) {
    return Json{{"time", t}, {"function", "play_sound_from_anim_event"}, {"clip", "bell"}};
  };
  return {
      {"name", "bell_swing"},
      {"length", 4.0},
      {"loop", true},
      {"curves",
       {{{"path", "yoke"}, {"rotation", {{0, 0, 0, 0}, {1, 25, 0, 0}, {2, 0, 0, 0}, {3, -25, 0, 0}, {4, 0, 0, 0}}}}}},
      {"events", {event(1), event(3)}}};
}

// A peal greets the visitor's arrival and dies away after a few seconds.
Json arrival_peal() {
  return {{"name", "arrival_peal"},
          {"position", arr(belfry)},
          {"components",
           {{{"type", "obj_audio_handler"},
             {"clip_onenable", "bell"},
             {"clip_loop", "bell_peal"},
             {"clip_ondisable", "bell"},
             {"emit_volume", 0.7},
             {"emit_min_dist", 8},
             {"emit_max_dist", 120}},
            {{"type", "timed_go_disable"}, {"delay", 7}}}}};
}

// The carter's lamp rides on a pole at the horse's back, wherever the round takes it.
Json horse_lamp() {
  return {{"name", "horse_lamp"},
          {"components", {{{"type", "cart_puller"}, {"parent_puller", "/horse_round/horse"}}}},
          {"children",
           {shape("pole", {0, 0.9f, 0}, {0.05f, 1.2f, 0.05f}, "cylinder", "timber"),
            shape("lamp", {0, 1.6f, 0}, {0.22f, 0.3f, 0.22f}, "cube", "lantern_glass")}}};
}

// A buoy at the harbour's mouth, rising and settling with the swell.
Json harbour_buoy() {
  return {{"name", "harbour_buoy"},
          {"position", {-8, -0.7, 38}},
          {"components",
           {{{"type", "MeshRenderer"}, {"mesh", "meshes/cylinder.obj"}, {"material_name", "cloth_red"}},
            {{"type", "pulsate"}, {"pulse_per_seconds", 0.4}, {"pulsate_factor", 0.15}}}},
          {"scale", {0.8, 1.4, 0.8}}};
}

// Once a minute a line in the log tells a developer the zone still runs.
Json heartbeat() {
  return {{"name", "heartbeat"}, {"components", {{{"type", "debug_messages"}, {"msg_deltatime", 60}}}}};
}

// The walk-in house's embers glow up while the visitor is inside, told by the observer's inside detection.
constexpr const char* hearth_glow_path = "/showcase/hearth_glow";

Json hearth_glow() {
  Json glow = shape("hearth_glow", {-2.5f, 0.04f, 23.7f}, {0.9f, 0.04f, 0.5f}, "cube", "hearth_glow");
  glow["components"].push_back({{"type", "change_mat_when_inside"},
                                {"mat", "hearth_glow"},
                                {"ColorWhenIn", {1.0, 0.55, 0.2, 1.0}},
                                {"ColorWhenOut", {0.3, 0.1, 0.05, 1.0}},
                                {"ColorChangeSpeed", 1.5}});
  return glow;
}

void tell_inside_to_hearth(ZoneFile& zone) {
  Json* observer = zone.find("/observer");
  if (!observer) return;
  for (Json& c : (*observer)["components"]) {
    if (c.value("type", "") == "tofwifoo")
      zone.keep(c, "gos_to_call", Json::array({"/observer", hearth_glow_path}), "/observer tofwifoo");
  }
}

// The tailor's dummy wears the outfit its record lists, tinted on its own.
Json tailors_dummy() {
  return {{"name", "tailors_dummy"},
          {"position", {5.4, 0, 9.6}},
          {"rotation", {0, -60, 0}},
          {"components",
           {{{"type", "toon_maker"},
             {"toon_type", 1},
             {"female_body_idx", 2},
             {"female_pants_idx", 3},
             {"female_hat_idx", 2}},
            {{"type", "PerObjectProperty"}}}},
          {"children",
           {shape("stand", {0, 0.55f, 0}, {0.06f, 1.1f, 0.06f}, "cylinder", "timber"),
            shape("foot", {0, 0.03f, 0}, {0.45f, 0.06f, 0.45f}, "cylinder", "timber"),
            shape("torso", {0, 1.3f, 0}, {0.42f, 0.6f, 0.26f}, "cube", "cloth_green"),
            shape("skirt", {0, 0.85f, 0}, {0.5f, 0.35f, 0.5f}, "cylinder", "cloth_brown")}}};
}

Json group(Json children) { return {{"name", "showcase"}, {"children", std::move(children)}}; }

Samples bell_tone(float seconds) {
  Samples s(static_cast<std::size_t>(seconds * sample_rate), 0.0f);
  constexpr float pi = 3.14159265f;
  const std::pair<float, float> partials[] = {{220.0f, 1.0f}, {440.0f, 0.5f}, {528.0f, 0.35f}, {660.0f, 0.25f}};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / sample_rate;
    for (const auto& [f, a] : partials) s[i] += a * std::sin(2.0f * pi * f * t) * std::exp(-t * (1.5f + f / 400.0f));
  }
  const float peak = std::max(*std::max_element(s.begin(), s.end()), -*std::min_element(s.begin(), s.end()));
  for (float& v : s) v *= 0.7f / peak;
  return s;
}

// A strike every second, the last one's ring carried over the loop's seam.
Samples peal() {
  const Samples strike = bell_tone(3.0f);
  Samples s(static_cast<std::size_t>(2 * sample_rate), 0.0f);
  for (std::size_t at = 0; at < s.size(); at += sample_rate) {
    for (std::size_t i = 0; i < strike.size(); ++i) s[(at + i) % s.size()] += 0.5f * strike[i];
  }
  return s;
}

}  // namespace

void put_showcase(ZoneFile& harbour, ZoneFile& town_gate) {
  harbour.put(group({surf_line(), belfry_bell(), arrival_peal(), horse_lamp(), harbour_buoy(), heartbeat()}));
  town_gate.put(group({hearth_glow(), tailors_dummy()}));
  tell_inside_to_hearth(town_gate);
}

void write_showcase_assets(Output& out) {
  write_clip(out, "bell_swing", bell_swing_clip());
  write_sound(out, "sounds/bell.wav", bell_tone(3.0f), SoundFormat::wav);
  write_sound(out, "sounds/bell_peal.wav", peal(), SoundFormat::wav);
  write_material(out, "hearth_glow", Json{{"shader", "unlit"}, {"colors", {{"_Color", {0.3, 0.1, 0.05, 1.0}}}}});
  // The buoy's paint and the dress dummy's cloth: plain colours, lit.
  const struct {
    const char* name;
    float r, g, b;
  } cloths[] = {{"cloth_red", 0.6f, 0.16f, 0.12f}, {"cloth_green", 0.25f, 0.42f, 0.22f}, {"cloth_brown", 0.4f, 0.28f, 0.17f}};
  for (const auto& c : cloths) {
    write_material(out, c.name, Json{{"shader", "standard"}, {"colors", {{"_Color", {c.r, c.g, c.b, 1.0f}}}}});
  }
}

}  // namespace content_gen
