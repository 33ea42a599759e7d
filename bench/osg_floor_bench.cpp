// The floor under the harbour's frame (bench/floor_scene.hpp): the player's passes, draws, triangles and shaders
// drawn by a bare OpenSceneGraph program, each frame finished before its swap. BM_HarbourOverFloor draws the
// player and the floor in one process, in alternating blocks of frames so that the other work on a shared machine
// weighs on both alike, and shows per pass what each drew: the ratio means something only while those agree.
// BM_OsgFloorFrame's argument switches the floor's passes off, for a per-pass breakdown.
#include "bench/blocks.hpp"
#include "bench/floor_scene.hpp"
#include "bench/harbour.hpp"
#include "bench/pass_counts.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/render/render_model.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace {

using namespace engine;
using bench_floor::Floor;
using bench_floor::FloorOptions;
using bench_floor::OffscreenContext;

// The player's GUI in the harbour's first view, what the floor's HUD stands in for, when the floor is measured alone.
constexpr int harbour_gui_draws = 3;
constexpr int harbour_gui_triangles = 1080;

struct FloorProgram {
  World model;
  OffscreenContext context;
  std::unique_ptr<Floor> floor;

  bool open(benchmark::State& state, FloorOptions options) {
    if (!bench_floor::load_harbour(model)) {
      state.SkipWithError("the harbour zone does not load");
      return false;
    }
    if (!context.open()) {
      state.SkipWithError("no GL context");
      return false;
    }
    options.smoothed = context.smoothed;
    floor = std::make_unique<Floor>(model, options);
    for (int i = 0; i < 3; ++i) frame();
    return true;
  }
  void frame() {
    floor->frame();
    SDL_GL_SwapWindow(context.window);
  }
  bench_passes::Counts counted_frame() {
    return bench_passes::count_frame(floor->master(), [this] { frame(); });
  }
};

void BM_OsgFloorFrame(benchmark::State& state) {
  FloorProgram f;
  if (!f.open(state, {static_cast<unsigned>(state.range(0)), false, harbour_gui_draws, harbour_gui_triangles})) return;
  for (auto _ : state) f.frame();
  state.counters["samples"] = f.context.samples;
  state.counters["smoothed"] = f.context.smoothed;
  bench_passes::report(state, "floor", f.counted_frame());
}
// Every pass; then without the mirror, the shadow map, the occlusion camera, the HUD; then the main view alone.
BENCHMARK(BM_OsgFloorFrame)
    ->ArgName("passes")
    ->Arg(bench_floor::every_pass)
    ->Arg(bench_floor::every_pass & ~bench_floor::mirror)
    ->Arg(bench_floor::every_pass & ~bench_floor::shadow)
    ->Arg(bench_floor::every_pass & ~bench_floor::occlusion)
    ->Arg(bench_floor::every_pass & ~bench_floor::hud)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// One frame of the player per pass: its cameras' from their render stages, the overlay being its edge smoothing's
// full-screen quad and its GUI's draws.
bench_passes::Counts player_counts(World& world, osg::Camera& master) {
  bench_passes::Counts counts = bench_passes::count_frame(master, [&] { world.frame(bench_harbour::frame_time); });
  bench_passes::Count& overlay = counts[bench_passes::overlay];
  const OsgRenderer* renderer = world.find_service<OsgRenderer>();
  if (renderer && renderer->counts().screen_smoothed) overlay = {1.0, 2.0};
  const bench_passes::Count gui = bench_passes::gui_last_frame();
  overlay.draws += gui.draws;
  overlay.triangles += gui.triangles;
  return counts;
}

// The harbour as the player draws it against the floor drawing the same passes, each in its own context made
// current in turn; every frame of both is finished before its swap. The medians of the blocks' ratios resist
// bursts of other work.
void BM_HarbourOverFloor(benchmark::State& state) {
  const auto passes = static_cast<unsigned>(state.range(0));
  World harbour;
  if (!bench_harbour::open_finished(harbour, state, passes)) return;
  osg::Camera* harbour_master = bench_passes::newest_master_camera();
  SDL_Window* harbour_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext harbour_context = SDL_GL_GetCurrentContext();
  for (int i = 0; i < bench_floor::settle_frames; ++i) harbour.frame(bench_harbour::frame_time);
  const bench_passes::Counts player = player_counts(harbour, *harbour_master);
  const bench_passes::Count gui = bench_passes::gui_last_frame();
  FloorProgram f;
  if (!f.open(state,
              {passes | bench_floor::hud, false, static_cast<int>(gui.draws), static_cast<int>(gui.triangles)})) {
    return;
  }
  bench_passes::report(state, "player", player);
  bench_passes::report(state, "floor", f.counted_frame());
  constexpr int frames = 4;
  bench_blocks::Alternation blocks;  // the floor's side first, so that the ratios are the harbour over it
  for (auto _ : state) {
    SDL_GL_MakeCurrent(harbour_window, harbour_context);
    const bench_blocks::Block harbour_block =
        bench_blocks::time_block(0, frames, [&] { harbour.frame(bench_harbour::frame_time); });
    SDL_GL_MakeCurrent(f.context.window, f.context.gl);
    blocks.add(bench_blocks::time_block(0, frames, [&] { f.frame(); }), harbour_block);
  }
  SDL_GL_MakeCurrent(harbour_window, harbour_context);
  if (blocks.empty()) return;
  const double n = static_cast<double>(state.iterations()) * frames;
  const bench_blocks::Block& floor_sum = blocks.sum[0];
  const bench_blocks::Block& harbour_sum = blocks.sum[1];
  state.counters["harbour_ms"] = harbour_sum.wall / n * 1e3;
  state.counters["floor_ms"] = floor_sum.wall / n * 1e3;
  state.counters["median_ratio"] = bench_blocks::median(blocks.wall_ratios);
  state.counters["harbour_cpu_ms"] = harbour_sum.cpu / n * 1e3;
  state.counters["floor_cpu_ms"] = floor_sum.cpu / n * 1e3;
  state.counters["cpu_median_ratio"] = bench_blocks::median(blocks.cpu_ratios);
}
// Every pass; then both without the occlusion camera.
BENCHMARK(BM_HarbourOverFloor)
    ->ArgName("passes")
    ->Arg(bench_harbour::all)
    ->Arg(bench_harbour::all & ~bench_harbour::occlusion)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(20.0);

}  // namespace
