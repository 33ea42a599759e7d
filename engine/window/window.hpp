#pragma once
// The player's window: an SDL2 window with a GL compatibility context that the OSG viewer draws
// into, or an offscreen context when asked or when there is no display.
#include "engine/capture/capture.hpp"  // save_frame_png

#include <filesystem>
#include <string>

namespace engine {

class World;

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool offscreen = false;
  std::string title = "town";
};

// Adds the render service and the window service to the world; false, with one log line, when no
// GL context can be made at all (the world then runs without pictures).
bool open_window(World& world, const WindowOptions& options);

}  // namespace engine
