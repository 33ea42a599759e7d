// A frame of the HUD's input routing: an anchored HUD of buttons, and the mouse tapping a button in every
// frame (press and release between two frames), against the same HUD with no click.
#include "engine/hud/hud.hpp"
#include "engine/hud/register.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"

#include <benchmark/benchmark.h>

namespace {

void run(benchmark::State& state, bool click) {
  engine::register_hud_types();
  engine::World world;
  world.log.set_stderr(false);
  const engine::InstalledServices s = engine::install_services(world, {});
  const int buttons = static_cast<int>(state.range(0));
  for (int i = 0; i < buttons; ++i) {
    auto& b = world.create_object("b").add_component<engine::HudButton>();
    b.anchor = engine::HudAnchor::upper_right;
    b.rect = engine::ScreenRect(1100.0f, 12.0f + 4.0f * static_cast<float>(i), 168.0f, 4.0f);
  }
  world.frame(0.02f);
  for (auto _ : state) {
    if (click) {
      s.input->feed_mouse_position({1200.0f, 700.0f});
      s.input->feed_mouse_button(0, true);
      s.input->feed_mouse_button(0, false);
    }
    world.frame(0.02f);
  }
  state.SetItemsProcessed(state.iterations() * buttons);
}

void BM_HudTapEveryFrame(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_HudTapEveryFrame)->Arg(8)->Arg(64);

void BM_HudNoClickBaseline(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_HudNoClickBaseline)->Arg(8)->Arg(64);

}  // namespace
