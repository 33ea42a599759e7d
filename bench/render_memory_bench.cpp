// Process memory over zone loads offscreen: the bundled zones loaded in turn, a few frames each, the resident set
// read after 2, 25 and 200 loads. Target: the second within a few MB of the first, as the renderer releases what
// each zone brought (render textures, materials, cameras, geometry) and flushes the GL objects it deleted.
#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/window/window.hpp"
#include "town/register.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using namespace engine;

constexpr int picture_width = 640;
constexpr int picture_height = 360;
constexpr int loads = 200;
constexpr int frames_per_load = 3;

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool open_town(World& world, benchmark::State& state, bool rendered) {
  town::register_all_types();
  world.log.set_stderr(false);
  const std::filesystem::path content = TOWN_CONTENT_DIR;
  world.singleton<Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  world.singleton<Screen>() = Screen{picture_width, picture_height, 96.0f};
  world.add_service<ScriptedInput>();
  world.add_service<Hud>();
  world.add_service<PhysicsWorld>();
  if (rendered && !open_window(world, WindowOptions{picture_width, picture_height, true, "bench"})) {
    state.SkipWithError("no GL context");
    return false;
  }
  return true;
}

// The same loads headless show what the rest of the engine keeps, as a same-run baseline for the renderer.
void BM_ZoneLoadMemory(benchmark::State& state) {
  const bool rendered = state.range(0) == 1;
  for (auto _ : state) {
    World world;
    if (!open_town(world, state, rendered)) return;
    double after_two = 0.0, after_25 = 0.0;
    for (int i = 1; i <= loads; ++i) {
      if (!load_zone(world, i % 2 == 1 ? "harbour" : "town_gate")) {
        state.SkipWithError("a bundled zone does not load");
        return;
      }
      for (int f = 0; f < frames_per_load; ++f) world.frame(1.0f / 60.0f);
      if (i == 2) after_two = resident_mb();
      if (i == 25) after_25 = resident_mb();
    }
    const double after_all = resident_mb();
    state.counters["rss_after_2_MB"] = after_two;
    state.counters["rss_after_25_MB"] = after_25;  // where the allocator has settled
    state.counters["rss_after_200_MB"] = after_all;
    state.counters["growth_MB"] = after_all - after_two;
    state.counters["growth_per_load_kB"] = (after_all - after_two) * 1024.0 / (loads - 2);
    if (const OsgRenderer* r = world.find_service<OsgRenderer>()) {
      const OsgRenderer::Counts c = r->counts();
      state.counters["materials"] = static_cast<double>(c.materials);
      state.counters["render_textures"] = static_cast<double>(c.render_textures);
      state.counters["cameras"] = static_cast<double>(c.cameras);
    }
  }
}
BENCHMARK(BM_ZoneLoadMemory)
    ->ArgName("rendered")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
