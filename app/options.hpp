#pragma once
// The player's command line: engine options only, the system itself reads none.
#include "engine/audio/hrtf.hpp"

#include <cstdint>
#include <optional>
#include <string>

struct PlayerOptions {
  std::string zone = "harbour";
  std::string scene_file;
  std::string content_dir;
  bool headless = false;
  bool offscreen = false;
  std::int64_t frames = -1;  // run until quit
  float frame_time = 0.0f;   // 0: real time in a window, 1/60 offscreen and headless
  std::string input_script;
  std::string log_file;
  std::string dump_file;
  std::string screenshot;
  std::string screenshot_folder;
  std::uint32_t seed = 12345;
  int width = 1280;
  int height = 720;
  bool size_given = false;    // --size: the remembered window size is not used
  std::string settings_file;  // empty: the visitor's own (default_settings_file)
  bool no_settings = false;   // the defaults, nothing read or written
  float render_scale = 0.0f;               // 0: chosen to hold the target frame rate in a window, else 1
  std::optional<float> target_frame_rate;  // none: the settings' (60 by default)
  bool guides = false;
  bool mute = false;
  engine::HrtfMode hrtf = engine::HrtfMode::automatic;
  bool list_zones = false;
  bool help = false;
};

// Returns an error message for a malformed command line.
std::optional<std::string> parse_options(int argc, char** argv, PlayerOptions& out);
const char* usage_text();
