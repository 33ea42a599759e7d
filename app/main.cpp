// The player: runs the bundled demo town, or any zone or scene file, in a window, offscreen or headless.
#include "engine/assets/assets.hpp"
#include "engine/capture/capture.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "options.hpp"
#include "town/register.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>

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
  if (!world.scenes.can_load(o.zone)) {
    world.log.linef("no zone named \"{}\"; the zones are listed by --list-zones", o.zone);
    return false;
  }
  return engine::load_zone(world, o.zone);
}

void run_frames(engine::World& world, const PlayerOptions& o, bool windowed) {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  for (std::int64_t n = 0; o.frames < 0 || n < o.frames; ++n) {
    float dt = o.frame_time;
    if (dt <= 0.0f) {
      const auto now = clock::now();
      // Only a window that a person watches runs on the clock: an offscreen run steps like a headless one, so the
      // same options give the same pictures (the fires' flicker follows the step).
      dt = windowed && !o.offscreen ? std::chrono::duration<float>(now - last).count() : 1.0f / 60.0f;
      last = now;
    }
    world.frame(dt);
    if (world.quit_requested()) break;
  }
  world.quit();
}

}  // namespace

int main(int argc, char** argv) {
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
  const fs::path content = o.content_dir.empty() ? fs::path(TOWN_CONTENT_DIR) : fs::path(o.content_dir);
  world.singleton<engine::Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  if (o.list_zones) {
    for (const std::string& z : world.scenes.names()) std::printf("%s\n", z.c_str());
    return 0;
  }
  engine::ServiceOptions services;
  services.picture = o.headless ? engine::Picture::none
                                : (o.offscreen ? engine::Picture::offscreen : engine::Picture::window);
  services.width = o.width;
  services.height = o.height;
  services.input_script = o.input_script;
  services.guides = o.guides;
  // Only a window has a listener; offscreen runs make pictures.
  services.sound = services.picture == engine::Picture::window;
  services.mute = o.mute;
  const engine::InstalledServices installed = engine::install_services(world, services);
  if (!installed.ok) return 1;
  const bool windowed = installed.picture;
  // The picture written after the run is the last frame shown, not the state drawn again.
  if (!o.screenshot.empty()) installed.capture->keep_last_frame(true);
  if (!load_first_scene(world, o)) return 1;
  run_frames(world, o, windowed);
  if (!o.screenshot.empty()) {
    if (!windowed) {
      world.log.linef("no picture to write to {}: the player ran headless", o.screenshot);
    } else if (!engine::save_frame_png(world, o.screenshot)) {
      return 1;
    }
  }
  if (!o.dump_file.empty() && !engine::write_state_dump(world, o.dump_file)) {
    world.log.linef("cannot write the state dump {}", o.dump_file);
    return 1;
  }
  return 0;
}
