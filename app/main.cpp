// The player: runs the bundled demo town, or any zone or scene file, in a window, offscreen or headless.
#include "engine/assets/assets.hpp"
#include "engine/capture/capture.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "engine/settings/file_settings.hpp"
#include "frame_loop.hpp"
#include "options.hpp"
#include "town/register.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifndef TOWN_CONTENT_DIR
#define TOWN_CONTENT_DIR "content"
#endif

namespace {

namespace fs = std::filesystem;

bool load_first_scene(engine::World& world, const PlayerOptions& o) {
  if (!o.scene_file.empty()) {
    world.set_scene_name(fs::path(o.scene_file).stem().string());
    const engine::SceneLoadResult r = engine::load_scene_file(world, o.scene_file);
    if (!r.ok) world.log.line(r.error);
    return r.ok;
  }
  if (world.scenes.can_load(o.zone)) return engine::load_zone(world, o.zone);
  if (auto near = world.scenes.nearest(o.zone)) {
    world.log.linef("no zone named {}; did you mean {}?", engine::printable(o.zone), *near);
  } else {
    world.log.linef("no zone named {}; the zones are listed by --list-zones", engine::printable(o.zone));
  }
  return false;
}

// Opens the file as the run will at its end, leaving no trace of the test when it did not exist.
bool can_write(const fs::path& file) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) return false;
  const bool existed = fs::exists(file, ec);
  if (!std::ofstream(file, std::ios::app)) return false;
  if (!existed) fs::remove(file, ec);
  return true;
}

// The run's outputs are checked before its first frame, so that a long run cannot end in a typo.
bool outputs_writable(engine::World& world, const PlayerOptions& o) {
  if (!o.screenshot.empty() && !can_write(o.screenshot)) {
    world.log.linef("cannot write the screenshot {}", engine::printable(o.screenshot));
    return false;
  }
  if (!o.dump_file.empty() && !can_write(o.dump_file)) {
    world.log.linef("cannot write the state dump {}", engine::printable(o.dump_file));
    return false;
  }
  return true;
}

bool open_content(engine::World& world, const fs::path& content) {
  std::error_code ec;
  if (!fs::is_directory(content, ec)) {
    world.log.linef("no content folder {}", engine::printable(content.string()));
    return false;
  }
  world.singleton<engine::Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  return true;
}

int list_zones(engine::World& world, const fs::path& content) {
  const std::vector<std::string> names = world.scenes.names();
  if (names.empty()) {
    world.log.linef("no zones in {}", engine::printable((content / "zones").string()));
    return 1;
  }
  for (const std::string& z : names) std::printf("%s\n", z.c_str());
  return 0;
}

// The same test as the window's: without a display a window falls back to offscreen.
bool has_display() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

engine::ServiceOptions service_options(engine::World& world, const PlayerOptions& o) {
  engine::ServiceOptions s;
  s.picture = o.headless ? engine::Picture::none : (o.offscreen ? engine::Picture::offscreen : engine::Picture::window);
  s.width = o.width;
  s.height = o.height;
  s.input_script = o.input_script;
  s.guides = o.guides;
  if (!o.no_settings) {
    s.settings_file = o.settings_file.empty() ? engine::default_settings_file() : fs::path(o.settings_file);
    if (s.settings_file.empty()) world.log.line("no settings folder (neither XDG_CONFIG_HOME nor HOME): settings are not kept");
  }
  // Only a window has a listener; offscreen runs make pictures.
  s.sound = s.picture == engine::Picture::window;
  s.mute = o.mute;
  s.hrtf = o.hrtf;
  s.remembered_size = !o.size_given;
  return s;
}

void apply_render_options(engine::World& world, const PlayerOptions& o) {
  engine::RenderSettings& s = world.singleton<engine::RenderSettings>();
  s.render_scale = o.render_scale;
  if (o.target_frame_rate) s.target_frame_rate = *o.target_frame_rate;
}

// Only a window on screen follows the wall clock: anything else advances 1/60 s a frame, so that
// the same command ends in the same place on every machine.
FrameLoop frame_loop(const PlayerOptions& o, const engine::InstalledServices& installed) {
  const bool on_screen = !o.headless && !o.offscreen && installed.picture && has_display();
  FrameLoop loop;
  loop.frames = o.frames;
  loop.frame_time = o.frame_time > 0.0f ? o.frame_time : (on_screen ? 0.0f : 1.0f / 60.0f);
  loop.progress = !on_screen && isatty(STDERR_FILENO) == 1;
  loop.capture = installed.capture;
  loop.screenshot_folder = o.screenshot_folder;
  return loop;
}

bool write_outputs(engine::World& world, const PlayerOptions& o) {
  bool ok = o.screenshot.empty() || engine::save_frame_png(world, o.screenshot);
  if (!o.dump_file.empty() && !engine::write_state_dump(world, o.dump_file)) {
    world.log.linef("cannot write the state dump {}", o.dump_file);
    ok = false;
  }
  return ok;
}

// A picture asked for and never made fails the run, so it is refused before the first frame: headless,
// or when no picture could be made.
bool pictures_ready(engine::World& world, const PlayerOptions& o, const engine::InstalledServices& installed) {
  if (!o.screenshot.empty() && !installed.picture) {
    world.log.linef("no picture to write to {}: the player runs headless", engine::printable(o.screenshot));
    return false;
  }
  if (o.screenshot_folder.empty()) return true;
  if (!installed.picture) {
    world.log.linef("no pictures to write to {}: the player runs headless", engine::printable(o.screenshot_folder));
    return false;
  }
  return installed.capture->create_folder(world, o.screenshot_folder);
}

int run(engine::World& world, const PlayerOptions& o) {
  const fs::path content = o.content_dir.empty() ? fs::path(TOWN_CONTENT_DIR) : fs::path(o.content_dir);
  if (!open_content(world, content)) return 1;
  if (o.list_zones) return list_zones(world, content);
  if (!outputs_writable(world, o)) return 1;
  const engine::InstalledServices installed = engine::install_services(world, service_options(world, o));
  // After the settings: the command line has the last word for this run.
  apply_render_options(world, o);
  if (!installed.ok) return 1;
  if (!pictures_ready(world, o, installed)) return 1;
  // The picture written after the run is the last frame shown, not the state drawn again.
  if (!o.screenshot.empty()) installed.capture->keep_last_frame(true);
  if (!load_first_scene(world, o)) return 1;
  run_frames(world, frame_loop(o, installed));
  if (!write_outputs(world, o)) return 1;
  return interrupted() ? 130 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  catch_interrupt();
  PlayerOptions o;
  if (auto err = parse_options(argc, argv, o)) {
    std::fprintf(stderr, "town: %s\n%s", err->c_str(), usage_text());
    return 2;
  }
  if (o.help) {
    std::fputs(usage_text(), stdout);
    return 0;
  }
  town::register_all_types();
  engine::World world;
  world.random.seed(o.seed);
  if (!o.log_file.empty() && !world.log.open_file(o.log_file)) {
    std::fprintf(stderr, "town: cannot write the log file %s\n", o.log_file.c_str());
    return 1;
  }
  return run(world, o);
}
