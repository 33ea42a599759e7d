#include "engine/services.hpp"

#include "engine/anim/animation.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/openal/output.hpp"
#include "engine/capture/capture.hpp"
#include "engine/core/json.hpp"
#include "engine/core/screen.hpp"
#include "engine/device/device.hpp"
#include "engine/gui/gui.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/net/downloads.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/guides.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/render/render_scale.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/file_settings.hpp"
#include "engine/window/window.hpp"

namespace engine {
namespace {

Settings& add_settings(World& world, const ServiceOptions& o) {
  if (o.settings_file.empty()) return world.add_service<Settings>();
  auto& file = world.add_service<FileSettings, Settings>(o.settings_file);
  file.load(world);
  return file;
}

// The visitor's keys over the defaults; an entry that cannot be bound keeps its default, with a line naming the file.
void bind_keys(World& world, Input& input, const Settings& settings, const ServiceOptions& o) {
  if (settings.keys().empty()) return;
  Json keys = Json::object();
  for (const auto& [action, key] : settings.keys()) keys[action] = key;
  for (const std::string& line : input.bindings.read(keys)) {
    world.log.linef("{}: \"keys\": {}", o.settings_file.string(), line);
  }
}

bool open_picture(World& world, const ServiceOptions& o, const VisitorSettings& settings) {
  if (o.picture == Picture::none) return false;
  const bool remembered = o.remembered_size && o.picture == Picture::window && settings.window_width > 0;
  const int w = remembered ? settings.window_width : o.width, h = remembered ? settings.window_height : o.height;
  if (open_window(world, {w, h, o.picture == Picture::offscreen, o.title})) return true;
  world.log.line("no picture: running headless");
  return false;
}

}  // namespace

InstalledServices install_services(World& world, const ServiceOptions& options) {
  world.singleton<Screen>() = Screen{options.width, options.height, 96.0f};
  world.singleton<Guides>().visible = options.guides;
  InstalledServices s;
  // Reading a file starts no threads: the settings may come before the audio, and the window opens at their size.
  s.settings = &add_settings(world, options);
  // Audio comes before the window: finding out whether a sound card answers forks the process,
  // which is safe only while no driver has started threads of its own.
  s.audio = options.sound ? &world.add_service<OpenAlAudio, AudioService>(world.log, options.hrtf)
                          : &world.add_service<AudioService>();
  s.audio->mute = options.mute;
  s.audio->hrtf = options.hrtf;
  // The window comes next: its events feed this frame's input.
  s.picture = open_picture(world, options, s.settings->values());
  // The window's GL context is current now: the device reads its graphics values from it.
  s.device = &world.add_service<Device>(world);
  if (s.picture) s.device->read_graphics_context();
  if (options.gamepad || options.picture == Picture::window) open_gamepads(world);
  s.input = &world.add_service<ScriptedInput, Input>();
  s.hud = &world.add_service<Hud>();
  // The GUI pass reads the frame's mouse after input; downloads complete before the frame's tasks.
  s.gui = &world.add_service<Gui>(world);
  s.downloads = &world.add_service<Downloads>(world);
  s.physics = &world.add_service<PhysicsWorld>();
  // The crowd moves its agents before the animations pose them.
  s.navigation = &world.add_service<NavigationService>();
  world.add_service<AnimationService>();
  OsgRenderer* renderer = nullptr;
  if (s.picture) {
    // The window set the screen to its drawable size.
    const Screen& screen = world.singleton<Screen>();
    renderer = &world.add_service<OsgRenderer, FrameSource, RenderScale>(screen.width, screen.height);
    attach_renderer(world, *renderer);
  }
  s.capture = &world.add_service<Capture>();
  s.capture->set_source(renderer);
  if (!options.input_script.empty()) {
    if (auto err = s.input->load_file(options.input_script)) {
      world.log.line(*err);
      s.ok = false;
    }
  } else if (options.picture == Picture::window) {
    s.input->mouse_sensitivity = desktop_mouse_sensitivity;
  }
  bind_keys(world, *s.input, *s.settings, options);
  s.settings->base_mouse_sensitivity = s.input->mouse_sensitivity;
  s.settings->muted_for_this_run = options.mute;
  s.settings->apply(world);
  return s;
}

}  // namespace engine
