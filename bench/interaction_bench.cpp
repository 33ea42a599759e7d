// A frame of the look-at interaction among 200 or 2,000 colliders that are not points of interest (a
// column of them lies along the ray, behind the point): with the information window shown and
// scrolling, and with the ray cast at the point every frame; the baseline is the scene without the component.
#include "engine/assets/assets.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

namespace {

std::string scene(bool with_interaction, int colliders) {
  std::string boxes;
  for (int i = 0; i < colliders; ++i) {
    boxes += fmt::format(R"({{"name": "b{}", "position": [{}, 0, {}], "components": [{{"type": "BoxCollider"}}]}},)", i,
                         (i % 50) * 3 - 75, 20 + (i / 50) * 3);
  }
  const std::string script =
      with_interaction ? R"({"name": "i", "components": [{"type": "scene_interaction_script", "not_found": "nf"}]},)"
                       : "";
  return fmt::format(R"({{"objects": [{}{}
    {{"name": "eye", "components": [{{"type": "Camera", "main": true}}]}},
    {{"name": "poi", "position": [0, 0, 10], "components": [{{"type": "BoxCollider", "size": [2, 2, 1]}},
      {{"type": "scene_interaction_obj", "titre": "La tour du port et ses remparts", "content": "pic",
        "icones": ["icon_information_large", "icon_history_of_the_town"]}}]}}]}})",
                     boxes, script);
}

void BM_LookAtFrame(benchmark::State& state) {
  town::register_all_types();
  auto world = std::make_unique<engine::World>();
  world->log.set_stderr(false);
  const engine::InstalledServices s = engine::install_services(*world, {});
  engine::Image img;
  img.width = 540;
  img.height = 2000;
  img.rgba.assign(static_cast<std::size_t>(img.width * img.height * 4), 128);
  world->singleton<engine::Assets>().add_texture("pic", img);
  world->singleton<engine::Assets>().add_texture("nf", img);
  engine::load_scene_text(*world, scene(state.range(0) != 0, static_cast<int>(state.range(1))), "bench");
  world->frame(0.02f);
  // 1: the window shown and scrolling; 2: the ray cast every frame, icons and title drawn.
  if (state.range(0) == 1) {
    s.input->feed_mouse_button(0, true);
    world->frame(0.02f);
    s.input->feed_mouse_button(0, false);
    for (int i = 0; i < 200; ++i) world->frame(0.02f);
  }
  float wheel = 1.0f;
  for (auto _ : state) {
    s.input->feed_scroll(wheel = -wheel);
    world->frame(0.02f);
  }
}
BENCHMARK(BM_LookAtFrame)->ArgsProduct({{0, 1, 2}, {200, 2000}})->ArgNames({"interaction", "colliders"});

}  // namespace
