#pragma once
// The sea: drifting normal-map tiling, and a planar reflection rendered by a mirror camera that
// follows the main camera with an oblique near plane on the water.
#include "engine/assets/curve.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <memory>

namespace town {

class ocean_handler : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<ocean_handler>& t);

  engine::ComponentRef<engine::Camera> main_camera;
  std::uint32_t cam_layers = 0;
  bool reflection_state = true;
  engine::Curve reflet_fct_of_ambient;
  std::string shader_base;  // shader names; empty picks the ocean's own
  std::string shader_top;
  std::shared_ptr<engine::RenderTexture> RT;
  int render_texture_size = 512;
  float m_ClipPlaneOffset = 0.0f;
  float tile_x_base = 1.2f;
  float tile_y_base = 1.2f;
  float size_factor = 0.5f;
  float speed_factor = 0.01f;

  void on_start() override;
  void on_update() override;
  void on_late_update() override;
  void on_destroyed() override;

  void set_ocean_mirror(bool s);
  void enable_item();
  void disable_item();

  engine::SceneObject* mirror_object() const { return mirror_cam_GO.get(); }
  engine::Camera* mirror() const { return mirror_camera.get(); }
  engine::Material* material() const { return ocean_material.get(); }

 private:
  bool create_mirror(engine::Camera& source);
  void mirror_on();
  void mirror_off();
  void place_mirror(const engine::Camera& source, engine::Camera& mirror_cam);

  engine::ObjectRef mirror_cam_GO;
  engine::ComponentRef<engine::Camera> mirror_camera;
  std::shared_ptr<engine::Material> ocean_material;
  engine::Vec2 offset{0.0f};
  float cpt = 0.0f;
  float PIPI = 6.2831855f;
  float demi_size = 0.25f;
};

// On the mirror camera: a mirrored view turns the winding of every triangle, so its rendering
// culls the other faces.
class draw_cam_to_texture : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<draw_cam_to_texture>&) {}
  void on_created() override;
  void on_destroyed() override;
};

}  // namespace town
