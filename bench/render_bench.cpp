// Frame time of the demo harbour rendered offscreen at 1280 x 720: as it ships and with passes never enabled (each
// frame finished, for the breakdown against BM_OsgFloorFrame's), the cost of the ocean's planar reflection and
// of the whole sun flare, each switched as the options window switches it, the occlusion camera against
// a harbour that never enabled it, and the town life. Targets: the reflection at most 1.6 x the frame
// without it; the occlusion camera under 3 % of a finished frame; the town life at most 1.3 x.
#include "bench/blocks.hpp"
#include "bench/harbour.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "town/environment/sun_flare_occlusion_handler.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <osg/GL>

#include <vector>

namespace {

using namespace engine;

using namespace bench_blocks;
using bench_harbour::frame_time;
using bench_harbour::Pass;

bool open_harbour(World& world, benchmark::State& state, unsigned passes = Pass::all) {
  return bench_harbour::open(world, state, passes);
}

void BM_HarbourFrame(benchmark::State& state) {
  World world;
  if (!bench_harbour::open_finished(world, state)) return;
  for (auto _ : state) world.frame(frame_time);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HarbourFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Every pass; then without the mirror, the shadow map, the occlusion camera; then the main view alone.
void BM_HarbourFramePasses(benchmark::State& state) {
  World world;
  if (!bench_harbour::open_finished(world, state, static_cast<unsigned>(state.range(0)))) return;
  for (auto _ : state) world.frame(frame_time);
}
BENCHMARK(BM_HarbourFramePasses)
    ->ArgName("passes")
    ->Arg(Pass::all)
    ->Arg(Pass::all & ~Pass::mirror)
    ->Arg(Pass::all & ~Pass::shadow)
    ->Arg(Pass::all & ~Pass::occlusion)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// A world's GL context and GUI context, to make current again before drawing that world. The GUI library keeps
// one current context: cleared after a world has made its own, so that the next world makes another.
struct GlCurrent {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ImGuiContext* gui = nullptr;
  static GlCurrent take() {
    GlCurrent c{SDL_GL_GetCurrentWindow(), SDL_GL_GetCurrentContext(), ImGui::GetCurrentContext()};
    ImGui::SetCurrentContext(nullptr);
    return c;
  }
  void make_current() const {
    SDL_GL_MakeCurrent(window, context);
    ImGui::SetCurrentContext(gui);
  }
};

// A harbour with its contexts made current again when it closes, so that it releases its own GL and GUI objects.
struct OwnHarbour {
  World world;
  GlCurrent gl;
  bool open(benchmark::State& state, unsigned passes) {
    if (!open_harbour(world, state, passes)) return false;
    gl = GlCurrent::take();
    return true;
  }
  ~OwnHarbour() {
    if (gl.context) gl.make_current();
  }
};

// Frames alternate in short blocks with the feature on and off; the first frames after each switch settle it and
// are not counted.
template <class Switch>
void paired(benchmark::State& state, World& world, Switch&& set) {
  constexpr int settle = 2;
  constexpr int counted = 5;
  Alternation blocks;
  for (auto _ : state) {
    Block block[2];
    for (int on = 1; on >= 0; --on) {
      set(on == 1);
      block[on] = time_block(settle, counted, [&] { world.frame(frame_time); });
    }
    blocks.add(block[0], block[1]);
  }
  if (blocks.empty()) return;
  const double frames = static_cast<double>(state.iterations()) * counted;
  state.counters["on_ms"] = blocks.sum[1].wall / frames * 1e3;
  state.counters["off_ms"] = blocks.sum[0].wall / frames * 1e3;
  state.counters["wall_on_over_off"] = median(blocks.wall_ratios);
  state.counters["cpu_on_over_off"] = median(blocks.cpu_ratios);
  state.counters["cpu_share_%"] = share(median(blocks.cpu_ratios));
}

// The effect switched by its message, as the options window does.
void by_message(benchmark::State& state, const char* object, const char* message) {
  World world;
  if (!open_harbour(world, state)) return;
  SceneObject* target = world.find_path(object, true);
  if (!target) {
    state.SkipWithError("no object to switch in the harbour");
    return;
  }
  paired(state, world, [&](bool on) { world.send(*target, message, Value(on), Require::yes); });
}

void BM_OceanReflection(benchmark::State& state) { by_message(state, "/ocean", "set_ocean_mirror"); }
BENCHMARK(BM_OceanReflection)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// The whole glare: occlusion camera and both flare sprites.
void BM_SunFlareMode(benchmark::State& state) { by_message(state, "/observer/cam/glare", "set_sun_flare_mode"); }
BENCHMARK(BM_SunFlareMode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// The shadow map's pass, switched for the whole scene.
void BM_ShadowMap(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state)) return;
  paired(state, world, [&](bool on) { world.singleton<RenderSettings>().shadows_enabled = on; });
}
BENCHMARK(BM_ShadowMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// The occlusion camera against a harbour where it was never enabled (its sprites shown in both): two worlds in
// one process, each in its own context made current in turn, drawn in alternating blocks of frames so that the
// machine's other work weighs on both alike. With `finished` each frame is waited for before the next, as a
// window's buffer swap waits for it; an offscreen surface's swap does not, and without that wait the software
// rasteriser is left to gather the frames of a world that switches no frame buffer into few large batches.
// With `alone` the mirror, the shadow map and the screen's multisampling are left out of both, so that the
// occlusion camera is the only frame buffer switched. With `silhouettes` 0 the camera draws its occluders with their
// own lit shaders, as it did before. Target: the camera under 3 % of a finished frame.
void BM_FlareOcclusionCamera(benchmark::State& state) {
  const bool finished = state.range(0) != 0;
  const unsigned others = state.range(1) != 0 ? 0u : Pass::all & ~Pass::occlusion;
  OwnHarbour with, without;
  if (!with.open(state, others | Pass::occlusion) || !without.open(state, others)) return;
  if (state.range(2) == 0) {
    SceneObject* glare = with.world.find_path("/observer/cam/glare", true);
    auto* handler = glare ? glare->get_component<town::sun_flare_occlusion_handler>() : nullptr;
    if (Camera* camera = handler ? handler->occlusion_camera() : nullptr) camera->silhouettes = false;
  }
  if (state.range(1) != 0) {
    for (OwnHarbour* h : {&with, &without}) h->world.singleton<RenderSettings>().anti_aliasing = 0;
  }
  constexpr int settle = 1;
  constexpr int counted = 4;
  Alternation blocks;
  for (auto _ : state) {
    Block block[2];
    for (int on = 0; on < 2; ++on) {
      OwnHarbour& h = on ? with : without;
      h.gl.make_current();
      block[on] = time_block(settle, counted, [&] {
        h.world.frame(frame_time);
        if (finished) glFinish();
      });
    }
    blocks.add(block[0], block[1]);
  }
  if (blocks.empty()) return;
  const double frames = static_cast<double>(state.iterations()) * counted;
  state.counters["on_ms"] = blocks.sum[1].wall / frames * 1e3;
  state.counters["never_ms"] = blocks.sum[0].wall / frames * 1e3;
  state.counters["main_on_ms"] = blocks.sum[1].main / frames * 1e3;
  state.counters["main_never_ms"] = blocks.sum[0].main / frames * 1e3;
  state.counters["wall_share_%"] = share(median(blocks.wall_ratios));
  state.counters["cpu_share_%"] = share(median(blocks.cpu_ratios));
  state.counters["main_share_%"] = share(median(blocks.main_ratios));
}
BENCHMARK(BM_FlareOcclusionCamera)
    ->ArgNames({"finished", "alone", "silhouettes"})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(40.0);

// The harbour's town life (walkers, figures, motions, flames and sparks) against the harbour without it.
// Target: at most 1.3 x the frame without it.
void BM_HarbourTownLife(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state)) return;
  SceneObject* life = world.find_path("/town_life", true);
  if (!life) {
    state.SkipWithError("no town life in the harbour");
    return;
  }
  paired(state, world, [&](bool on) { life->set_active(on); });
}
BENCHMARK(BM_HarbourTownLife)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// Static renderers merged per material against the same renderers drawn one by one, switched in one world.
void BM_StaticMerge(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state)) return;
  std::vector<SceneObject*> flagged;
  world.for_each_object([&](const SceneObject& o) {
    if (o.is_static) flagged.push_back(const_cast<SceneObject*>(&o));
  });
  const auto draws = [&] {
    const OsgRenderer::Counts c = world.find_service<OsgRenderer>()->counts();
    return static_cast<double>(c.renderers - c.merged_renderers + c.static_batches);
  };
  state.counters["draws_merged"] = draws();
  paired(state, world, [&](bool on) {
    for (SceneObject* o : flagged) o->is_static = on;
  });
  world.frame(frame_time);
  state.counters["draws_apart"] = draws();
  state.counters["static_objects"] = static_cast<double>(flagged.size());
}
BENCHMARK(BM_StaticMerge)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// Hiding and showing a group of 10 renderers among many registered ones: the registry's cost must not
// grow with the count.
void BM_RendererGroupToggle(benchmark::State& state) {
  register_render_types();
  World world;
  std::vector<MeshRenderer*> all;
  for (int64_t i = 0; i < state.range(0); ++i) {
    all.push_back(&world.create_object("r").add_component<MeshRenderer>());
  }
  const std::size_t middle = all.size() / 2;
  for (auto _ : state) {
    for (bool on : {false, true}) {
      for (std::size_t i = middle; i < middle + 10; ++i) all[i]->set_enabled(on);
    }
  }
  state.counters["registered"] = static_cast<double>(world.singleton<RenderRegistry>().renderers.size());
}
BENCHMARK(BM_RendererGroupToggle)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
