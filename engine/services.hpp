#pragma once
// The one place that installs the engine's services, in the order the frame's stages call them:
// the player, the test fixtures and the benchmarks all build their worlds through it.
#include "engine/audio/hrtf.hpp"

#include <filesystem>
#include <string>

namespace engine {

class World;
class ScriptedInput;
class Hud;
class PhysicsWorld;
class NavigationService;
class Capture;
class AudioService;
class Gui;
class Downloads;
class Device;
class Settings;

enum class Picture {
  none,       // headless: the render model is data, nothing is drawn
  offscreen,  // a GL context without a window on screen
  window,     // a window on screen, offscreen when there is no display
};

struct ServiceOptions {
  Picture picture = Picture::none;
  int width = 1280;
  int height = 720;
  std::string title = "town";
  std::filesystem::path input_script;   // empty: no script; the window still feeds events
  bool guides = false;                  // the editor-guides overlay
  bool gamepad = false;                 // read game controllers, as a window on screen always does
  bool sound = false;                   // play the audio sources on the sound card (else they are data)
  bool mute = false;                    // the audio service's mute switch, at start
  HrtfMode hrtf = HrtfMode::automatic;  // headphone filtering of the sound card's output
  // The visitor's settings file, read at start and written on change; empty: the defaults, kept in
  // memory only, so that a run (every test's and benchmark's) is the same on every machine.
  std::filesystem::path settings_file;
  bool remembered_size = false;  // a window opens at the size the settings remember, when they do
};

struct InstalledServices {
  ScriptedInput* input = nullptr;
  Hud* hud = nullptr;
  PhysicsWorld* physics = nullptr;
  NavigationService* navigation = nullptr;
  Capture* capture = nullptr;
  AudioService* audio = nullptr;
  Gui* gui = nullptr;
  Downloads* downloads = nullptr;
  Device* device = nullptr;
  Settings* settings = nullptr;
  bool picture = false;  // frames are drawn: a GL context was made
  bool ok = true;        // false: the input script could not be read (logged)
};

// The visitor's settings, audio (OpenAL when sound is asked for, else sources as data), window (when asked: events in,
// frames shown), device information, input, HUD, GUI, downloads, physics, navigation, animation, renderer (with a
// picture), capture. Without a GL context the world runs headless, with one log line.
InstalledServices install_services(World& world, const ServiceOptions& options);

}  // namespace engine
