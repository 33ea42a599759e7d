// A frame with the options window drawn over its panel, fog on (both stepped sliders drawn) and the
// mouse held on a slider, with 8 lights listed, its allocations counted; the baseline is the same
// scene without the window.
#include "allocation_counter.hpp"
#include "engine/input/input_script.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

namespace {

std::string scene(bool with_window) {
  std::string lights, listed;
  for (int i = 0; i < 8; ++i) {
    lights += fmt::format(R"({{"name": "l{}", "components": [{{"type": "Light", "shadows": "hard"}}]}},)", i);
    listed += fmt::format(R"({}"/l{}")", i ? ", " : "", i);
  }
  const std::string window =
      with_window ? fmt::format(R"(, {{"type": "show_options", "LightsWithShadows": [{}]}})", listed) : "";
  return fmt::format(R"({{"objects": [{}
    {{"name": "options", "components": [{{"type": "HudImage", "rect": [100, 50, 200, 320]}}{}]}}]}})",
                     lights, window);
}

void BM_OptionsFrame(benchmark::State& state) {
  town::register_all_types();
  auto world = std::make_unique<engine::World>();
  world->log.set_stderr(false);
  const engine::InstalledServices s = engine::install_services(*world, {});
  engine::load_scene_text(*world, scene(state.range(0) != 0), "bench");
  auto& settings = world->singleton<engine::RenderSettings>();
  settings.fog = true;
  settings.fog_start_distance = 20.0f;
  settings.fog_end_distance = 300.0f;
  world->frame(0.02f);
  // Held on the end distance's slider: the value follows the mouse every pass.
  s.input->feed_mouse_position({170.0f, 720.0f - 125.0f});
  s.input->feed_mouse_button(0, true);
  for (int i = 0; i < 10; ++i) world->frame(0.02f);
  const std::size_t before = bench_support::allocation_count();
  for (auto _ : state) world->frame(0.02f);
  state.counters["allocs/iter"] =
      static_cast<double>(bench_support::allocation_count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OptionsFrame)->Arg(0)->Arg(1)->ArgNames({"window"});

}  // namespace
