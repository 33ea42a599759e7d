/*
 * Turns the visitor's settings into JSON text and back, and makes the running services follow
 * them. parse_settings hands the document to a Reader, which checks one key at a time and writes
 * only accepted values, so a rejected one leaves what the caller had. At run time change replaces
 * the values, marks them pending and calls apply, which pushes them into the input, audio, texts
 * and render settings. present then delays the virtual store until a frame passes without a
 * change.
 */
#include "engine/settings/settings.hpp"

#include "engine/render/render_model.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr std::size_t max_key_names = 256;
constexpr std::size_t max_key_name_bytes = 64;
constexpr std::size_t unknown_keys_named = 5;

// Holds references only, so the document, the source name and the problem list must outlive it. A
// missing key is no problem: the methods return without a line and leave the output as it was.
struct Reader {
  const Json& doc;
  std::string_view source;
  std::vector<std::string>& problems;

  void problem(std::string_view key, std::string_view what) {
    problems.push_back(fmt::format("{}: \"{}\" {}; the default is used", source, printable(key), what));
  }

  void flag(const char* key, bool& out) {
    if (!doc.contains(key)) return;
    if (doc[key].is_boolean()) {
      out = doc[key].get<bool>();
    } else {
      problem(key, "is true or false");
    }
  }
  // The plain overload does not say whether it accepted the value, so the problem count is
  // compared before and after. A wrong type thus leaves the choice unmade instead of setting it to
  // false.
  void flag(const char* key, std::optional<bool>& out) {
    bool v = false;
    const std::size_t before = problems.size();
    if (!doc.contains(key)) return;
    flag(key, v);
    if (problems.size() == before) out = v;
  }
  // A finite number within [lo, hi].
  bool number(const char* key, float lo, float hi, float& out) {
    if (!doc.contains(key)) return false;
    const Json& v = doc[key];
    // Integers count as numbers, so 60 is accepted for a field of view. The tests run on the
    // double, before the value is narrowed to float.
    if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= lo && v.get<double>() <= hi) {
      out = v.get<float>();
      return true;
    }
    problem(key, fmt::format("is a number from {} to {}", lo, hi));
    return false;
  }
  // Relies on the other overload returning true only when it wrote v, so the placeholder zero does
  // not pass for a choice.
  void number(const char* key, float lo, float hi, std::optional<float>& out) {
    float v = 0.0f;
    if (number(key, lo, hi, v)) out = v;
  }
  void language(Language& out) {
    if (!doc.contains("language")) return;
    const Json& v = doc["language"];
    const auto names = enum_names(Language{});
    // A value that is not a string takes the same path as an unknown name.
    const auto it = v.is_string() ? std::find(names.begin(), names.end(), v.get_ref<const std::string&>()) : names.end();
    if (it == names.end()) {
      problem("language", "is \"fr\" or \"en\"");
      return;
    }
    // The position in enum_names is the enumerator's value, so the two must keep the same order:
    // "en" is found at 1, which is Language::english.
    out = static_cast<Language>(it - names.begin());
  }
  void window_size(VisitorSettings& out) {
    if (!doc.contains("window_size")) return;
    const Json& v = doc["window_size"];
    // Compared as long long before the narrowing to int below, and only integers pass: 1280.0 is
    // refused.
    const auto side = [](const Json& s) { return s.is_number_integer() && s.get<long long>() >= 160 && s.get<long long>() <= 16384; };
    // The order matters: the elements may be indexed only once v is known to be an array of two.
    if (!v.is_array() || v.size() != 2 || !side(v[0]) || !side(v[1])) {
      problem("window_size", "is a width and a height, from 160 to 16384 pixels");
      return;
    }
    out.window_width = v[0].get<int>();
    out.window_height = v[1].get<int>();
  }
  // Checks the whole object first and copies afterwards, so one bad entry rejects them all and out
  // does not end up half filled. Whether an action or key name exists is not checked here.
  void keys(KeyNames& out) {
    if (!doc.contains("keys")) return;
    const Json& v = doc["keys"];
    const auto fits = [](const std::string& s) { return !s.empty() && s.size() <= max_key_name_bytes; };
    bool ok = v.is_object() && v.size() <= max_key_names;
    for (auto it = v.begin(); ok && it != v.end(); ++it) {
      ok = fits(it.key()) && it->is_string() && fits(it->get_ref<const std::string&>());
    }
    if (!ok) {
      problem("keys", fmt::format("is an object of at most {} action names, each given a key name", max_key_names));
      return;
    }
    for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = it->get<std::string>();
  }
  void unknown_keys() {
    // A key read by parse_settings must also be listed here, or it would be used and still
    // reported as unknown.
    static constexpr std::array<std::string_view, 19> known = {
        "fog",         "fog_start",        "fog_end",    "anti_aliasing", "shadows",     "reflections",
        "sun_glare",   "mouse_sensitivity", "invert_y",  "field_of_view", "master_volume", "mute",
        "full_screen", "language",          "window_size", "frame_rate_readout", "target_frame_rate", "keys",
        "version"};
    std::size_t unknown = 0;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
      // The count goes on past the limit so that the rest can be summed up: with 8 unknown keys, 5
      // are named and one last line says 3 more.
      if (++unknown <= unknown_keys_named) {
        problems.push_back(fmt::format("{}: unknown key \"{}\"; ignored", source, printable(it.key())));
      }
    }
    if (unknown > unknown_keys_named) {
      problems.push_back(fmt::format("{}: {} more unknown keys; ignored", source, unknown - unknown_keys_named));
    }
  }
};

}  // namespace

void parse_settings(std::string_view text, std::string_view source, VisitorSettings& out, KeyNames& keys,
                    std::vector<std::string>& problems) {
  // Parsing with exceptions off gives a discarded value for malformed text, which the next test
  // catches together with valid JSON that is not an object.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    problems.push_back(fmt::format("{}: not a JSON object; the defaults are used", source));
    return;
  }
  // The keys are read independently, so a bad one costs only its own value and the following ones
  // are still read.
  Reader r{doc, source, problems};
  r.flag("fog", out.fog);
  r.number("fog_start", 0.0f, 1000.0f, out.fog_start);
  r.number("fog_end", 0.0f, 1000.0f, out.fog_end);
  r.flag("anti_aliasing", out.anti_aliasing);
  r.flag("shadows", out.shadows);
  r.flag("reflections", out.reflections);
  r.flag("sun_glare", out.sun_glare);
  r.number("mouse_sensitivity", min_mouse_sensitivity, max_mouse_sensitivity, out.mouse_sensitivity);
  r.flag("invert_y", out.invert_y);
  r.number("field_of_view", min_field_of_view, max_field_of_view, out.field_of_view);
  r.number("master_volume", 0.0f, 1.0f, out.master_volume);
  r.flag("mute", out.mute);
  r.flag("full_screen", out.full_screen);
  r.language(out.language);
  r.window_size(out);
  r.flag("frame_rate_readout", out.frame_rate_readout);
  r.number("target_frame_rate", 0.0f, 1000.0f, out.target_frame_rate);
  r.keys(keys);
  r.unknown_keys();
}

// The names and units must match those parse_settings reads, since this text is what the next run
// loads.
std::string settings_text(const VisitorSettings& v, const KeyNames& keys) {
  Json doc = Json::object();
  const auto put = [&doc](const char* key, const auto& value) {
    // Tells optionals from plain values at compile time. An empty optional writes no key, so
    // reading the file back leaves that choice unmade.
    if constexpr (requires { value.has_value(); }) {
      if (value) doc[key] = *value;
    } else {
      doc[key] = value;
    }
  };
  put("fog", v.fog);
  put("fog_start", v.fog_start);
  put("fog_end", v.fog_end);
  put("anti_aliasing", v.anti_aliasing);
  put("shadows", v.shadows);
  put("reflections", v.reflections);
  put("sun_glare", v.sun_glare);
  put("mouse_sensitivity", v.mouse_sensitivity);
  put("invert_y", v.invert_y);
  put("field_of_view", v.field_of_view);
  put("master_volume", v.master_volume);
  put("mute", v.mute);
  put("full_screen", v.full_screen);
  doc["language"] = enum_names(Language{})[static_cast<std::size_t>(v.language)];
  // Zero stands for no remembered size and would be refused on reading, so the pair is left out.
  if (v.window_width > 0 && v.window_height > 0) doc["window_size"] = {v.window_width, v.window_height};
  put("frame_rate_readout", v.frame_rate_readout);
  put("target_frame_rate", v.target_frame_rate);
  doc["keys"] = Json::object();
  for (const auto& [action, key] : keys) doc["keys"][action] = key;
  return doc.dump(2) + "\n";
}

void Settings::change(World& world, const VisitorSettings& values) {
  // Equal values stop here, so calling this with nothing new neither restarts the wait in present
  // nor causes a write.
  if (values == values_) return;
  // The visitor's own switch takes over from the command line's.
  if (values.mute != values_.mute) muted_for_this_run = false;
  values_ = values;
  // Two flags, because present must tell a change made since its last call from one that has
  // already waited through a call.
  pending_ = changed_this_frame_ = true;
  apply(world);
}

void Settings::apply(World& world) const {
  if (auto* input = world.find_service<Input>()) {
    // Computed from the base each time, so repeated calls do not compound: a base of 0.1 and a
    // setting of 2 give 0.2 however often this runs.
    input->mouse_sensitivity = base_mouse_sensitivity * values_.mouse_sensitivity;
    input->invert_mouse_y = values_.invert_y;
  }
  if (auto* audio = world.find_service<AudioService>()) {
    audio->master_volume = values_.master_volume;
    // The command line's mute is combined here and not put into values_, so it does not reach the
    // file.
    audio->mute = values_.mute || muted_for_this_run;
  }
  world.singleton<Texts>().set_language(world, values_.language);
  world.singleton<RenderSettings>().target_frame_rate = values_.target_frame_rate;
}

void Settings::scene_loaded(World& world) { world.singleton<Texts>().set_language(world, values_.language); }

// The first call after a change only clears the frame flag; the next one stores if nothing changed
// in between. A slider moved during frames 1 to 3 is therefore stored once, in frame 4.
void Settings::present(World& world) {
  if (changed_this_frame_) {
    changed_this_frame_ = false;
    return;
  }
  if (!pending_) return;
  // Cleared before the store whatever its result, so a write that fails is tried again only after
  // another change.
  pending_ = false;
  store(world);
}

}  // namespace engine
