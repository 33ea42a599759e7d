#pragma once
// An observer whose camera carries the map, the compass and the crosshair, with tags around the town.
#include "engine/assets/assets.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/map/crosshair.hpp"
#include "town/map/gui_3d.hpp"
#include "town/map/map_tags.hpp"

#include <fmt/format.h>

namespace town::testing {

// The observer stands at (100, 1, -40); the tags' parent is authored at (40, 5, 60). With the default
// map_scale of 0.3 the map shows 600 world units, so "near" (10 units east, 5 north of the observer)
// lies on it and "far" (400 units east) does not.
inline std::string map_scene(const std::string& carte_components) {
  return fmt::format(R"({{"objects": [
    {{"name": "observer", "position": [100, 1, -40], "children": [
      {{"name": "cam", "position": [0, 0.7, 0], "components": [{{"type": "Camera", "main": true}}], "children": [
        {{"name": "gui", "components": [{{"type": "GUI_3D_handler", "compas": "/observer/cam/gui/compas",
          "crosshair": "/observer/cam/gui/crosshair", "carte": "/observer/cam/gui/carte", "active_map_pos": [0, 0, 0.75],
          "idle_map_pos": [0, -0.7, 0.1], "map_tags": "/tags", "zeucam": "/observer/cam"}}],
         "children": [
          {{"name": "compas", "active": false}},
          {{"name": "crosshair", "scale": [0.5, 0.5, 0.5], "components": [{{"type": "crosshair_handler"}}]}},
          {{"name": "carte", "active": false, "position": [0, -0.7, 0.1], "components": [{}]}}]}}]}}]}},
    {{"name": "tags", "position": [40, 5, 60], "children": [
      {{"name": "near", "position": [70, 3, -95], "components": [{{"type": "map_tag_orienter_toward_cam_and_zoomer", "map_size": 4}}]}},
      {{"name": "far", "position": [460, 2, -100], "components": [{{"type": "map_tag_orienter_toward_cam_and_zoomer", "map_size": 4}}]}}]}}
  ]}})",
                     carte_components);
}

inline const std::string map_renderer =
    R"({"type": "MeshRenderer", "mesh": "unit_plane", "material_name": "town_map"})";

class MapWorld : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    engine::Mesh plane;
    plane.vertices = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
    plane.uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    plane.triangles = {0, 1, 2, 0, 2, 3};
    plane.recalculate_normals();
    plane.recalculate_bounds();
    world->singleton<engine::Assets>().add_mesh("unit_plane", plane);
    auto m = std::make_shared<engine::Material>("map");
    m->set_texture("_MapTex", {"textures/map.png"});
    world->singleton<engine::MaterialLibrary>().add("town_map", m);
    load(map_scene(map_renderer));
  }

  GUI_3D_handler& handler() { return comp<GUI_3D_handler>("/observer/cam/gui"); }
  engine::SceneObject& map() { return at("/observer/cam/gui/carte"); }
  engine::SceneObject& crosshair() { return at("/observer/cam/gui/crosshair"); }
  engine::SceneObject& compass() { return at("/observer/cam/gui/compas"); }
  void look_down(float degrees) { at("/observer/cam").set_local_rotation(engine::euler(degrees, 0, 0)); }
  // Frames until the map is shown, or -1 within the limit.
  int frames_until_map(int limit) {
    for (int i = 1; i <= limit; ++i) {
      frames(1);
      if (map().active_self()) return i;
    }
    return -1;
  }
};

}  // namespace town::testing
