// A frame with the carried map shown among 200 or 2,000 scenery objects, with 20 tags on the map turning toward the
// camera, against the same scene whose holder has no map components (the baseline).
#include "engine/assets/assets.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

namespace {

// Each scenery entry ends in a comma because the "o" object follows it, so zero objects still
// gives valid JSON. Rows hold 50 objects: number 123 lands at x = 23, z = 2.
std::string map_scene(bool with_map, int objects) {
  std::string scenery, tags;
  for (int i = 0; i < objects; ++i)
    scenery += fmt::format(R"({{"name": "s{}", "position": [{}, 0, {}]}},)", i, i % 50, i / 50);
  for (int i = 0; i < 20; ++i) {
    // Five columns and four rows, 20 apart: tag 7 gets x = 2 * 20 - 40 = 0 and z = 1 * 20 - 40 =
    // -20. The comma goes before every tag but the first, since the list closes right after the
    // last.
    tags += fmt::format(
        R"({}{{"name": "t{}", "position": [{}, 0, {}], "components": [{{"type": "map_tag_orienter_toward_cam_and_zoomer", "map_size": 4}}]}})",
        i ? "," : "", i, (i % 5) * 20 - 40, (i / 5) * 20 - 40);
  }
  // The paths must match the names nested in the scene below. The text carries its own trailing
  // comma because "children" follows, so the empty baseline also leaves valid JSON.
  const std::string handler = with_map ? R"("components": [{"type": "GUI_3D_handler", "compas": "/o/cam/gui/compas",
      "crosshair": "/o/cam/gui/crosshair", "carte": "/o/cam/gui/carte", "map_scale": 0.1, "active_map_pos": [0, 0, 0.75],
      "map_tags": "/tags", "zeucam": "/o/cam"}],)"
                                       : "";
  return fmt::format(R"({{"objects": [{}
    {{"name": "o", "children": [{{"name": "cam", "components": [{{"type": "Camera", "main": true}}], "rotation": [80, 0, 0],
      "children": [{{"name": "gui", {} "children": [{{"name": "compas"}}, {{"name": "crosshair"}},
        {{"name": "carte", "active": false, "components": [{{"type": "MeshRenderer", "mesh": "plane", "material_name": "m"}}]}}]}}]}}]}},
    {{"name": "tags", "children": [{}]}}]}})",
                     scenery, handler, tags);
}

void BM_MapShownFrame(benchmark::State& state) {
  town::register_all_types();
  auto world = std::make_unique<engine::World>();
  world->log.set_stderr(false);
  engine::install_services(*world, {});
  engine::Mesh plane;
  plane.vertices = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
  plane.triangles = {0, 1, 2, 0, 2, 3};
  // The name given here and the material's "m" are the ones that the carte's MeshRenderer asks
  // for; both are registered before the scene is loaded.
  world->singleton<engine::Assets>().add_mesh("plane", plane);
  auto m = std::make_shared<engine::Material>("map");
  m->set_texture("_MapTex", {"map"});
  world->singleton<engine::MaterialLibrary>().add("m", m);
  engine::load_scene_text(*world, map_scene(state.range(0) != 0, static_cast<int>(state.range(1))), "bench");
  // Past the four seconds of standing and the slide.
  for (int i = 0; i < 500; ++i) world->frame(0.02f);
  // The untimed frames above cover 500 * 0.02 = 10 simulated seconds.
  for (auto _ : state) world->frame(0.02f);
}
// Four runs: compare map 0 with map 1 at the same scenery count.
BENCHMARK(BM_MapShownFrame)->ArgsProduct({{0, 1}, {200, 2000}})->ArgNames({"map", "scenery"});

}  // namespace
