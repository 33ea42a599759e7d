// Process memory over zone loads offscreen: the bundled zones loaded in turn, a few frames each, the resident set
// read after 2 loads and after 200. Target: the second within a few MB of the first, as the renderer releases what
// each zone brought (render textures, materials, cameras, geometry) and flushes the GL objects it deleted.
#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/physics/physics.hpp"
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

constexpr int width = 640;
constexpr int height = 360;
constexpr int loads = 200;
constexpr int frames_per_load = 3;

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool open_town(World& world, benchmark::State& state) {
  town::register_all_types();
  world.log.set_stderr(false);
  const std::filesystem::path content = TOWN_CONTENT_DIR;
  world.service<Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  world.service<Screen>() = Screen{width, height, 96.0f};
  world.add_service<ScriptedInput>();
  world.add_service<Hud>();
  world.add_service<PhysicsWorld>();
  if (!open_window(world, WindowOptions{width, height, true, "bench"})) {
    state.SkipWithError("no GL context");
    return false;
  }
  return true;
}

void BM_ZoneLoadMemory(benchmark::State& state) {
  for (auto _ : state) {
    World world;
    if (!open_town(world, state)) return;
    double after_two = 0.0;
    for (int i = 1; i <= loads; ++i) {
      if (!load_zone(world, i % 2 == 1 ? "harbour" : "town_gate")) {
        state.SkipWithError("a bundled zone does not load");
        return;
      }
      for (int f = 0; f < frames_per_load; ++f) world.frame(1.0f / 60.0f);
      if (i == 2) after_two = resident_mb();
    }
    const double after_all = resident_mb();
    state.counters["rss_after_2_MB"] = after_two;
    state.counters["rss_after_200_MB"] = after_all;
    state.counters["growth_MB"] = after_all - after_two;
    state.counters["growth_per_load_kB"] = (after_all - after_two) * 1024.0 / (loads - 2);
  }
}
BENCHMARK(BM_ZoneLoadMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
