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

class OsgRenderer;

// Opens the window with its GL context current and installs the window service (events in, frames
// shown); false, with one log line, when no GL context can be made at all (the world then runs
// without pictures). install_services calls it first, so that the window outlives the renderer.
bool open_window(World& world, const WindowOptions& options);
// Draws the window's HUD over the renderer's frames, resizes the renderer with the window and, on screen, lets
// it choose its render scale from the frame time.
void attach_renderer(World& world, OsgRenderer& renderer);
// Game controllers through SDL, with or without a window: the first one plugged in drives the input's gamepad.
// Installed between the window and the input; false, with one log line, when SDL cannot read them.
bool open_gamepads(World& world);
// Nothing without a window.
void set_window_title(World& world, const std::string& title);

}  // namespace engine
