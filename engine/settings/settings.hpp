#pragma once
// The visitor's own settings: what they chose in the options and settings windows, the window, the
// frame-time readout, the language and the key names. The service keeps them for the whole run, across
// zones; the headless form keeps them in memory only, `FileSettings` reads them from a file at start and
// writes them back when they change. The engine's services follow them (the look, the sound, the
// language, the window); the town's components read and change them here.
#include "engine/scene/service.hpp"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

enum class Language { french, english };
constexpr std::array<std::string_view, 2> enum_names(Language) { return {"fr", "en"}; }

inline constexpr float min_field_of_view = 60.0f;
inline constexpr float max_field_of_view = 100.0f;
inline constexpr float min_mouse_sensitivity = 0.1f;
inline constexpr float max_mouse_sensitivity = 5.0f;

// An empty optional is a choice the visitor has not made: what the scene sets stands.
struct VisitorSettings {
  // The options window.
  std::optional<bool> fog;
  std::optional<float> fog_start;
  std::optional<float> fog_end;
  std::optional<bool> anti_aliasing;
  std::optional<bool> shadows;
  std::optional<bool> reflections;
  std::optional<bool> sun_glare;
  // The settings window.
  float mouse_sensitivity = 1.0f;  // times the input's own
  bool invert_y = false;
  std::optional<float> field_of_view;  // vertical, degrees
  float master_volume = 1.0f;
  bool mute = false;
  bool full_screen = false;
  Language language = Language::french;
  // The window, the HUD and the frames.
  int window_width = 0;  // 0: the size the command line gives
  int window_height = 0;
  bool frame_rate_readout = false;
  float target_frame_rate = 60.0f;  // frames a second; 0: as fast as the frames come

  bool operator==(const VisitorSettings&) const = default;
};

// Action names to key names, as the file gives them; the key bindings read them.
using KeyNames = std::map<std::string, std::string, std::less<>>;

// Reads a settings file's text into `out`, over its defaults: what cannot be read keeps its default
// and gives one line in `problems` naming the file (`source`) and the key.
void parse_settings(std::string_view text, std::string_view source, VisitorSettings& out, KeyNames& keys,
                    std::vector<std::string>& problems);
// The file's text: every value, the choices not made left out.
std::string settings_text(const VisitorSettings& values, const KeyNames& keys);

class Settings : public Service {
 public:
  const VisitorSettings& values() const { return values_; }
  const KeyNames& keys() const { return keys_; }
  // The services follow the new values at once; the file form writes them once they have held a frame,
  // so that a slider being dragged is written when it rests.
  void change(World& world, const VisitorSettings& values);
  // Makes the services follow the values: once all are installed, then on every change.
  void apply(World& world) const;
  // --mute: this run starts silent whatever the settings say, and nothing of it is written.
  bool muted_for_this_run = false;
  // The look's own factor, the settings' sensitivity multiplies it.
  float base_mouse_sensitivity = 0.1f;

  void present(World& world) override;
  // The content folder is known by now: the language's table can be read.
  void scene_loaded(World& world) override;

 protected:
  // Keeps the values; the headless form keeps nothing beyond the run.
  virtual void store(World&) {}
  // A change not stored yet: the file form stores it when the run ends.
  bool pending() const { return pending_; }

  VisitorSettings values_;
  KeyNames keys_;

 private:
  bool pending_ = false;
  bool changed_this_frame_ = false;
};

}  // namespace engine
