// The harbour in a window at 1920 x 1080 with dynamic resolution holding a target frame rate, or drawn at a fixed
// scale (in per cent; the target 0): 5 s to settle, then 30 s of frames, each finished, on the wall clock as the
// player runs them. Counters: the median frame and its share of the target frame time, the lowest scale, the
// median scale, the scale at the end, the scale's changes in the counted 30 s. Needs a display (Xvfb :31 -screen 0
// 1920x1080x24); without one it is skipped.
#include "bench/blocks.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/render_scale.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <benchmark/benchmark.h>
#include <osg/GL>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr float settle_seconds = 5.0f;
constexpr float counted_seconds = 30.0f;

bool open_window_harbour(World& world, benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display");
    return false;
  }
  town::register_all_types();
  world.log.set_stderr(false);
  const std::filesystem::path content = TOWN_CONTENT_DIR;
  world.singleton<Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  world.singleton<RenderSettings>().target_frame_rate = static_cast<float>(state.range(0));
  world.singleton<RenderSettings>().render_scale = static_cast<float>(state.range(1)) / 100.0f;
  ServiceOptions o;
  o.picture = Picture::window;
  o.width = 1920;
  o.height = 1080;
  o.title = "bench";
  if (!install_services(world, o).picture || !world.find_service<RenderScale>()) {
    state.SkipWithError("no GL context");
    return false;
  }
  if (!load_zone(world, "harbour")) {
    state.SkipWithError("the harbour zone does not load");
    return false;
  }
  return true;
}

void BM_HarbourWindowHeldFrameRate(benchmark::State& state) {
  World world;
  if (!open_window_harbour(world, state)) return;
  const RenderScale& scale = *world.find_service<RenderScale>();
  std::vector<double> frames, scales;
  float lowest = 1.0f;
  int changes = 0;
  for (auto _ : state) {
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    float shown = scale.render_scale();
    for (;;) {
      const Clock::time_point now = Clock::now();
      const float dt = std::chrono::duration<float>(now - last).count();
      const float since = std::chrono::duration<float>(now - start).count();
      last = now;
      if (since > settle_seconds + counted_seconds) break;
      if (since > settle_seconds && dt > 0.0f) {
        frames.push_back(dt);
        scales.push_back(scale.render_scale());
      }
      world.frame(std::max(dt, 1e-3f));
      glFinish();
      const float s = scale.render_scale();
      lowest = std::min(lowest, s);
      if (s != shown && since > settle_seconds) ++changes;
      shown = s;
    }
  }
  if (frames.empty()) return;
  const double median = bench_blocks::median(frames);
  state.counters["median_ms"] = median * 1e3;
  if (state.range(0) > 0) state.counters["median_over_target"] = median * static_cast<double>(state.range(0));
  state.counters["lowest_scale"] = lowest;
  state.counters["median_scale"] = bench_blocks::median(scales);
  state.counters["end_scale"] = scale.render_scale();
  state.counters["changes"] = changes;
}
BENCHMARK(BM_HarbourWindowHeldFrameRate)
    ->ArgNames({"target_fps", "scale_pct"})
    ->Args({60, 0})
    ->Args({30, 0})
    ->Args({20, 0})
    ->Args({0, 100})
    ->Args({0, 50})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
