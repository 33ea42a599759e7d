#pragma once
// The map and the compass that the observer carries in front of its camera: the compass shows while
// it looks down, the map once it has also stood still for a while, and both stay north-up.
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <memory>

namespace town {

class GUI_3D_handler : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<GUI_3D_handler>& t);

  // The map texture spans this many world units on x and z.
  static constexpr float world_span = 2000.0f;

  bool enable_compas = true;
  engine::ObjectRef compas;
  engine::ObjectRef crosshair;
  bool enable_carte = true;
  engine::ObjectRef carte;
  float map_scale = 0.3f;
  float map_size = 4.0f;
  engine::Vec3 active_map_pos{0.0f};
  engine::Vec3 idle_map_pos{0.0f};
  float map_appear_speed = 1.0f;
  engine::ObjectRef map_tags;
  engine::ObjectRef zeucam;
  float angle_trig = 70.0f;
  float time_to_pop_map = 4.0f;
  float pos_capture_delay = 0.5f;

  void on_start() override;
  void on_update() override;
  void on_late_update() override;

  bool is_map_on() const { return map_on; }
  float standing_time() const { return cpt; }
  float tags_scale() const { return tmp; }
  engine::Vec2 texture_offset() const { return tex_offset; }

 private:
  void prepare_map();
  void scale_map_mesh(engine::MeshRenderer& renderer);
  void attach_tags(engine::SceneObject& map);
  void count_standing(const engine::SceneObject& cam, float pitch, float dt);
  void set_crosshair(bool on);
  void show_map(engine::SceneObject& map, float dt);
  void hide_map(engine::SceneObject& map, float dt);
  void reactivate_tags();

  std::shared_ptr<engine::Material> map_material;
  engine::Vec2 tex_offset{0.0f};
  engine::Vec2 tex_scale{1.0f};
  engine::Vec3 cam_last_pos{0.0f};
  bool map_on = false;
  float cpt = 0.0f;
  float pos_capture_timer = 0.0f;
  engine::Vec3 tags_pos_in_world{0.0f};
  float tmp = 0.0f;
  bool tags_attached = false;
};

}  // namespace town
