/*
 * Builds a small orthographic camera on its own object at start, gives the camera's texture to the
 * near flare's material, and turns the object towards the sun on late updates while the glare is
 * on. The object must be the child of an object with a camera; the flares are placed from its
 * position. One switch, set_sun_flare_mode, keeps both flares and the camera in the same state,
 * and destruction gives back the camera and the texture.
 */
#include "town/environment/sun_flare_occlusion_handler.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

namespace town {

void sun_flare_occlusion_handler::describe(engine::TypeBuilder<sun_flare_occlusion_handler>& t) {
  t.field("sun", &sun_flare_occlusion_handler::sun)
      .field("sun_flare_near_distance", &sun_flare_occlusion_handler::sun_flare_near_distance)
      .field("sun_flare_far_distance", &sun_flare_occlusion_handler::sun_flare_far_distance)
      .field("flare_near", &sun_flare_occlusion_handler::flare_near)
      .field("flare_far", &sun_flare_occlusion_handler::flare_far)
      .field("camera_layer_mask", &sun_flare_occlusion_handler::camera_layer_mask)
      .field("sun_flare_status", &sun_flare_occlusion_handler::sun_flare_status)
      .handler<&sun_flare_occlusion_handler::set_sun_flare_mode>(msg::set_sun_flare_mode);
}

void sun_flare_occlusion_handler::on_start() {
  engine::SceneObject& self = game_object();
  engine::SceneObject* parent = self.parent();
  // Without a camera on the parent nothing is created: flare_camera and RT stay empty, which the
  // later methods test for, and on_late_update still places the flares.
  if (!parent || !parent->get_component<engine::Camera>()) {
    world().log.linef(
        "sun_flare_occlusion_handler on \"{}\": there is no camera on the parent object\n"
        "The flare camera is therefore not relevant",
        self.path());
    return;
  }
  engine::Camera& cam = self.add_component<engine::Camera>();
  cam.orthographic = true;
  cam.orthographic_size = 0.0005f;
  cam.aspect = 1.0f;
  cam.culling_mask = camera_layer_mask;
  cam.depth = -10.0f;
  cam.clear_flags = engine::CameraClear::solid_color;
  cam.background_color = bk_color;
  cam.silhouettes = true;
  flare_camera.handle = cam.handle();

  RT = std::make_shared<engine::RenderTexture>();
  RT->name = "ONTHEFLY_CREATED_RENDERTEX";
  RT->width = RT->height = 2;
  RT->depth_bits = 16;
  RT->format = engine::ColorFormat::rgba8;
  RT->read_back = false;  // the flare's shader samples it; nothing reads it on the processor
  RT->create(world());
  cam.target_texture = RT;

  if (engine::SceneObject* near_flare = flare_near.get()) {
    if (auto* r = near_flare->get_component_in_children<engine::MeshRenderer>(true)) {
      r->instance_material().set_texture("_ConditionTex", engine::TextureRef{RT->name, RT});
    }
  }
  // Applied last, so that the camera just created follows the state saved in the scene as the
  // flares do.
  set_sun_flare_mode(sun_flare_status);
}

void sun_flare_occlusion_handler::set_sun_flare_mode(bool s) {
  sun_flare_status = s;
  if (engine::SceneObject* far_flare = flare_far.get()) far_flare->set_active(s);
  if (engine::SceneObject* near_flare = flare_near.get()) near_flare->set_active(s);
  if (engine::Camera* cam = flare_camera.get()) cam->set_enabled(s);
}

void sun_flare_occlusion_handler::on_late_update() {
  if (!sun_flare_status) return;
  const engine::SceneObject* light = sun.get();
  if (!light) return;
  engine::SceneObject& self = game_object();
  // The light's forward points away from the sun, so its opposite faces the sun: light falling
  // along (0, 0, 1) turns the object to (0, 0, -1).
  self.set_rotation(engine::look_rotation(-light->forward()));
  const engine::Vec3 p = self.position();
  const engine::Vec3 f = self.forward();
  if (engine::SceneObject* far_flare = flare_far.get()) far_flare->set_position(p + f * sun_flare_far_distance);
  if (engine::SceneObject* near_flare = flare_near.get()) near_flare->set_position(p + f * sun_flare_near_distance);
}

void sun_flare_occlusion_handler::on_destroyed() {
  // The camera goes first, while RT is still held, so the texture is released after the camera
  // that draws into it.
  if (engine::Camera* cam = flare_camera.get()) world().destroy_immediate(*cam);
  if (RT) RT->release();
  RT.reset();
}

}  // namespace town
