#pragma once
// Input from a JSON script of timed events, for tests and the headless player.
#include "engine/input/input.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Scripts are a few events per second of play; anything larger is refused before it is parsed.
inline constexpr std::uintmax_t max_input_script_bytes = 4u << 20;

struct InputEvent {
  enum class Kind { key, mouse_button, mouse_motion, mouse_position, scroll, touch, press } kind = Kind::key;
  std::int64_t frame = -1;  // due at this frame number, or
  float time = -1.0f;       // due once scene time reaches this
  Key key = Key::space;
  std::optional<Key> place;  // a key event's place when it is not the letter's on a US layout
  int button = 0;
  bool down = true;
  Vec2 vector{0.0f};
  float amount = 0.0f;
  int finger = 0;
  TouchPhase phase = TouchPhase::began;
  std::string path;
};

class ScriptedInput : public Input {
 public:
  // Parses a script; on error returns a message naming the event and nothing changes.
  std::optional<std::string> load_text(const std::string& text);
  std::optional<std::string> load_file(const std::filesystem::path& file);
  void add(InputEvent e);
  std::size_t remaining() const { return events_.size(); }

 protected:
  void apply_due_events(World& world) override;

 private:
  void apply(const InputEvent& e);
  std::vector<InputEvent> events_;
};

}  // namespace engine
