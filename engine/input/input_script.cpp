/*
 * Turns JSON text into a queue of input events and feeds them to the Input base class once the
 * world's frame count or clock reaches them. load_file reads the text and passes it to load_text,
 * which parses into a local list and moves that list into events_ only when every entry has
 * parsed. apply_due_events then goes through the queue, sends what is due through apply and closes
 * the gaps left behind. The readers return an empty Error on success, so a condition such as "if
 * (read_int(...))" is true on failure.
 */
#include "engine/input/input_script.hpp"

#include "engine/core/files.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace engine {
namespace {

using Error = std::optional<std::string>;

// Writes out only after both numbers have been read, so a failure leaves the caller's value as it
// was. The size is tested before the elements are indexed.
Error read_vec2(const Json& j, const char* key, Vec2& out) {
  if (!j.contains(key)) return std::string("needs \"") + key + "\"";
  Vec2 v;
  if (!j[key].is_array() || j[key].size() != 2 || read_finite_float(v.x, j[key][0]) ||
      read_finite_float(v.y, j[key][1])) {
    return std::string("\"") + key + "\" is a list of two finite numbers";
  }
  out = v;
  return {};
}

// The key must be present, as it is indexed without a check; the callers test contains first.
// lowest must not be negative, because the unsigned branch casts it to uint64, where -1 would
// become the largest value of all.
template <class T>
Error read_int(const Json& j, const char* key, T lowest, T& out) {
  const Json& v = j[key];
  if (!v.is_number_integer()) return std::string("\"") + key + "\" is an integer";
  // Each number is tested in the signedness it was parsed with. Read as signed,
  // 18446744073709551615 would turn into -1 and be judged by the wrong value; here it is refused
  // as too large for T.
  const bool in_range =
      v.is_number_unsigned()
          ? std::in_range<T>(v.get<std::uint64_t>()) && v.get<std::uint64_t>() >= std::uint64_t(lowest)
          : std::in_range<T>(v.get<std::int64_t>()) && v.get<std::int64_t>() >= std::int64_t(lowest);
  if (!in_range) return std::string("\"") + key + "\" is out of range";
  out = static_cast<T>(v.get<std::int64_t>());
  return {};
}

// A touch without a phase counts as "began". Names must match exactly, case included.
Error read_phase(const Json& j, TouchPhase& out) {
  static const std::pair<const char*, TouchPhase> phases[] = {{"began", TouchPhase::began},
                                                              {"moved", TouchPhase::moved},
                                                              {"stationary", TouchPhase::stationary},
                                                              {"ended", TouchPhase::ended},
                                                              {"canceled", TouchPhase::canceled}};
  if (j.contains("phase") && !j["phase"].is_string()) return "\"phase\" is a phase name";
  const std::string name = j.value("phase", std::string("began"));
  for (const auto& [n, p] : phases) {
    // The comma assigns out first and then returns the empty Error that means success.
    if (name == n) return out = p, Error{};
  }
  return "unknown touch phase \"" + name + "\"";
}

// One script entry may expand to two events: {"key": "w", "frames": 30} holds for 30 frames.
Error parse_event(const Json& j, std::vector<InputEvent>& out) {
  if (!j.is_object()) return "an event is a JSON object";
  InputEvent e;
  // "frame" wins when both are given, and "time" is then not read. A timed event keeps the default
  // frame of -1, which is how due() tells the two apart.
  if (j.contains("frame")) {
    if (!j["frame"].is_number_integer()) return "\"frame\" is an integer";
    // Frame numbers start at 1; -1 is kept for events due by time.
    if (read_int<std::int64_t>(j, "frame", 1, e.frame)) return "\"frame\" is a frame number from 1";
  } else if (j.contains("time")) {
    if (read_finite_float(e.time, j["time"])) return "\"time\" is a finite number";
  } else {
    return "an event needs \"frame\" or \"time\"";
  }
  if (j.contains("down") && !j["down"].is_boolean()) return "\"down\" is true or false";
  e.down = j.value("down", true);
  // The first key found in this chain decides the kind, so an entry with both "key" and "scroll"
  // becomes a key event and its scroll is ignored.
  if (j.contains("key")) {
    if (!j["key"].is_string()) return "\"key\" is a key name";
    const auto k = key_from_name(j["key"].get<std::string>());
    if (!k) return "unknown key name \"" + j["key"].get<std::string>() + "\"";
    e.kind = InputEvent::Kind::key;
    e.key = *k;
    // {"key": "z", "at": "w"}: a French keyboard's Z, which sits where a US keyboard has its W.
    if (j.contains("at")) {
      if (!j["at"].is_string()) return "\"at\" is the key name of a place";
      e.place = key_from_name(j["at"].get<std::string>());
      if (!e.place) return "unknown key name \"" + j["at"].get<std::string>() + "\" at \"at\"";
    }
  } else if (j.contains("mouse_button")) {
    e.kind = InputEvent::Kind::mouse_button;
    if (read_int(j, "mouse_button", 0, e.button) || e.button >= mouse_button_count) {
      return "\"mouse_button\" is 0, 1 or 2";
    }
  } else if (j.contains("mouse_motion")) {
    e.kind = InputEvent::Kind::mouse_motion;
    if (Error err = read_vec2(j, "mouse_motion", e.vector)) return err;
  } else if (j.contains("mouse_position")) {
    e.kind = InputEvent::Kind::mouse_position;
    if (Error err = read_vec2(j, "mouse_position", e.vector)) return err;
  } else if (j.contains("scroll")) {
    if (read_finite_float(e.amount, j["scroll"])) return "\"scroll\" is a finite number";
    e.kind = InputEvent::Kind::scroll;
  } else if (j.contains("touch")) {
    const Json& t = j["touch"];
    if (!t.is_object()) return "\"touch\" is {\"id\", \"phase\", \"position\"}";
    e.kind = InputEvent::Kind::touch;
    // The finger defaults to 0, but a position is required in every phase, "ended" and "canceled"
    // included.
    if (t.contains("id")) {
      if (Error err = read_int(t, "id", 0, e.finger)) return "touch " + *err;
    }
    if (Error err = read_phase(t, e.phase)) return err;
    if (Error err = read_vec2(t, "position", e.vector)) return err;
  } else if (j.contains("press")) {
    if (!j["press"].is_string()) return "\"press\" is the path of a HUD control";
    e.kind = InputEvent::Kind::press;
    e.path = j["press"].get<std::string>();
  } else {
    return "an event needs one of key, mouse_button, mouse_motion, mouse_position, scroll, touch, press";
  }
  // Pushed before "frames" is checked. If that check fails, load_text drops its whole local list,
  // so a press without its release never reaches the queue.
  out.push_back(e);
  const bool holdable = e.kind == InputEvent::Kind::key || e.kind == InputEvent::Kind::mouse_button;
  if (holdable && j.contains("frames")) {
    std::int64_t frames = 0;
    if (e.frame < 0 || read_int<std::int64_t>(j, "frames", 0, frames)) {
      return "\"frames\" is a whole number of frames, after a \"frame\"";
    }
    // Subtracting keeps the test itself from overflowing, which adding first would not. With frame
    // 10 and frames 30 the release is due at frame 40; with frames 0 both fall on frame 10, the
    // press first.
    if (frames > std::numeric_limits<std::int64_t>::max() - e.frame) return "the hold ends past the last frame number";
    InputEvent release = e;
    release.down = false;
    release.frame = e.frame + frames;
    out.push_back(release);
  }
  return {};
}

// Compares with >= so that an event whose exact frame or time was stepped over still fires at the
// next call.
bool due(const InputEvent& e, const World& world) {
  return e.frame >= 0 ? world.time.frame_count >= e.frame : world.time.time >= e.time;
}

}  // namespace

std::optional<std::string> ScriptedInput::load_text(const std::string& text) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::exception& e) {
    return "malformed input script: " + library_message(e);
  }
  // Both a bare list and an object with "events" are accepted. The pointer refers into doc, which
  // must outlive the loop.
  const Json* list = doc.is_object() && doc.contains("events") ? &doc["events"] : &doc;
  if (!list->is_array()) return std::string("an input script is a list of events, or {\"events\": [...]}");
  std::vector<InputEvent> parsed;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Error err;
    // A JSON access that throws is turned into an ordinary error here, so it also gets the entry's
    // index, counted from 0.
    try {
      err = parse_event((*list)[i], parsed);
    } catch (const Json::exception& e) {
      err = library_message(e);
    }
    if (err) return "input script event " + std::to_string(i) + ": " + *err;
  }
  for (InputEvent& e : parsed) add(std::move(e));
  return {};
}

std::optional<std::string> ScriptedInput::load_file(const std::filesystem::path& file) {
  std::string text;
  if (auto unread = read_whole_file(file, max_input_script_bytes, text)) {
    return "cannot read the input script " + file.string() + ": " + *unread;
  }
  if (auto err = load_text(text)) return file.string() + ": " + *err;
  return {};
}

void ScriptedInput::add(InputEvent e) { events_.push_back(std::move(e)); }

void ScriptedInput::apply_due_events(World& world) {
  // Scripts are short; every remaining event is checked so that timed and framed ones may mix in any order.
  std::size_t kept = 0;
  // kept is the next free slot and never passes i. With three events and only the middle one due,
  // the first stays, the third moves to slot 1 and the queue shrinks to 2. Events due in the same
  // call are fed in the order they were added.
  for (std::size_t i = 0; i < events_.size(); ++i) {
    if (due(events_[i], world)) {
      apply(events_[i]);
    } else {
      // The test avoids moving an event onto itself, which could empty its path.
      if (kept != i) events_[kept] = std::move(events_[i]);
      ++kept;
    }
  }
  events_.resize(kept);
}

void ScriptedInput::apply(const InputEvent& e) {
  switch (e.kind) {
    // The place falls back to the key itself. {"key": "z", "at": "w"} feeds place w with letter z,
    // while a plain {"key": "z"} feeds z for both.
    case InputEvent::Kind::key: feed_key(e.place.value_or(e.key), e.key, e.down); break;
    case InputEvent::Kind::mouse_button: feed_mouse_button(e.button, e.down); break;
    case InputEvent::Kind::mouse_motion: feed_mouse_motion(e.vector); break;
    case InputEvent::Kind::mouse_position: feed_mouse_position(e.vector); break;
    case InputEvent::Kind::scroll: feed_scroll(e.amount); break;
    case InputEvent::Kind::touch: feed_touch(e.finger, e.phase, e.vector); break;
    case InputEvent::Kind::press: feed_press(e.path); break;
  }
}

}  // namespace engine
