/*
 * Animates an ocean surface and gives it a planar reflection. on_start() takes the surface's
 * material and source camera, and create_mirror() builds a child camera that renders into a
 * texture read by that material. Each update moves the waves and sets the reflection's strength,
 * and the late update places the mirror camera again. mirror_on() and mirror_off() change the
 * camera object, the shader and reflection_state together, so the three must not be set
 * separately.
 */
#include "town/environment/ocean_handler.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <cmath>

namespace town {
namespace {

const std::string bump_map = "_BumpMap";
const std::string refl_mix_factor = "_Refl_mix_factor";

// Copies the source's view settings as a starting point. create_mirror() then overrides the depth,
// culling mask and target texture, which must differ for the mirror.
void copy_settings(engine::Camera& to, const engine::Camera& from) {
  to.field_of_view = from.field_of_view;
  to.aspect = from.aspect;
  to.orthographic = from.orthographic;
  to.orthographic_size = from.orthographic_size;
  to.near_clip_plane = from.near_clip_plane;
  to.far_clip_plane = from.far_clip_plane;
  to.culling_mask = from.culling_mask;
  to.clear_flags = from.clear_flags;
  to.background_color = from.background_color;
  to.depth = from.depth;
  to.target_texture = from.target_texture;
  to.use_explicit_view = from.use_explicit_view;
  to.explicit_view = from.explicit_view;
  to.use_explicit_projection = from.use_explicit_projection;
  to.explicit_projection = from.explicit_projection;
  to.invert_culling = from.invert_culling;
}

// Reflection through the plane (a, b, c, d) with a unit normal.
engine::Mat4 reflection_matrix(engine::Vec4 l) {
  // Example: the plane y = 2 is (0, 1, 0, -2). Then r[1][1] is -1 and r[3][1] is 4, so a point at
  // y = 5 lands at -5 + 4 = -1, as far below the plane as it was above.
  const float a = l.x, b = l.y, c = l.z, d = l.w;
  engine::Mat4 r(1.0f);  // glm is column-major: r[column][row]
  r[0][0] = 1.0f - 2.0f * a * a;
  r[1][0] = -2.0f * a * b;
  r[2][0] = -2.0f * a * c;
  r[3][0] = -2.0f * a * d;
  r[0][1] = -2.0f * a * b;
  r[1][1] = 1.0f - 2.0f * b * b;
  r[2][1] = -2.0f * b * c;
  r[3][1] = -2.0f * b * d;
  r[0][2] = -2.0f * a * c;
  r[1][2] = -2.0f * b * c;
  r[2][2] = 1.0f - 2.0f * c * c;
  r[3][2] = -2.0f * c * d;
  return r;
}

}  // namespace

void ocean_handler::describe(engine::TypeBuilder<ocean_handler>& t) {
  t.field("main_camera", &ocean_handler::main_camera)
      .field("cam_layers", &ocean_handler::cam_layers)
      .field("reflection_state", &ocean_handler::reflection_state)
      .field("reflet_fct_of_ambient", &ocean_handler::reflet_fct_of_ambient)
      .field("shader_base", &ocean_handler::shader_base)
      .field("shader_top", &ocean_handler::shader_top)
      .field("render_texture_size", &ocean_handler::render_texture_size)
      .field("m_ClipPlaneOffset", &ocean_handler::m_ClipPlaneOffset)
      .field("tile_x_base", &ocean_handler::tile_x_base)
      .field("tile_y_base", &ocean_handler::tile_y_base)
      .field("size_factor", &ocean_handler::size_factor)
      .field("speed_factor", &ocean_handler::speed_factor)
      .handler<&ocean_handler::set_ocean_mirror>(msg::set_ocean_mirror)
      .handler<&ocean_handler::enable_item>(msg::enable_item)
      .handler<&ocean_handler::disable_item>(msg::disable_item);
}

void ocean_handler::on_start() {
  if (shader_base.empty()) shader_base = "my_shaders/ocean_spec_fresnel";
  if (shader_top.empty()) shader_top = "my_shaders/ocean_spec_reflect";
  engine::World& w = world();
  auto* renderer = game_object().get_component<engine::MeshRenderer>();
  if (!renderer) {
    w.log.linef("ocean_handler on \"{}\": no mesh renderer on the surface; the ocean stays still",
                game_object().path());
    return;
  }
  renderer->instance_material();
  // Read after instance_material(), so that later shader and texture changes go to the material
  // the renderer holds from then on.
  ocean_material = renderer->material;
  offset = engine::Vec2(0.0f);
  cpt = 0.0f;
  // One full turn in radians, the period at which on_update() wraps cpt.
  PIPI = 6.2831855f;
  demi_size = size_factor * 0.5f;
  // A camera set in the scene takes precedence; the world's main camera is only the fallback.
  if (!main_camera.get()) {
    if (engine::Camera* m = engine::Camera::main_camera(w)) main_camera.handle = m->handle();
  }
  engine::Camera* source = main_camera.get();
  if (!source) {
    w.log.linef("ocean_handler on \"{}\": no main camera to mirror; no reflection", game_object().path());
    // Stops on_late_update() from looking for a mirror. The material is already set, so the waves
    // still move.
    reflection_state = false;
    return;
  }
  if (!create_mirror(*source)) return;
  if (reflection_state) {
    mirror_on();
  } else {
    mirror_off();
  }
}

bool ocean_handler::create_mirror(engine::Camera& source) {
  engine::World& w = world();
  engine::SceneObject& go = w.create_object("Mirror_cam", &game_object());
  mirror_cam_GO = go.ref();
  engine::Camera& cam = go.add_component<engine::Camera>();
  copy_settings(cam, source);
  cam.depth = -1.0f;
  cam.culling_mask = cam_layers;
  cam.main = false;
  // The waves break the reflection up: shadows, normal maps and the fires' light would not show in it.
  cam.simple_lighting = true;
  mirror_camera.handle = cam.handle();
  // Must follow the camera and copy_settings(): its on_created() looks the camera up on this
  // object and sets invert_culling, which the copy would overwrite.
  go.add_component<draw_cam_to_texture>();

  RT = std::make_shared<engine::RenderTexture>();
  RT->name = "MIRROR_RT" + game_object().name;
  RT->width = RT->height = render_texture_size;
  RT->depth_bits = 16;
  RT->format = engine::ColorFormat::rgba8;
  RT->read_back = false;  // only the ocean's shader samples the reflection
  if (!RT->create(w)) {
    w.log.linef("ocean_handler on \"{}\": render_texture_size {} cannot make a texture; no reflection",
                game_object().path(), render_texture_size);
    // Undoes the half-built mirror, so a later enable_item() finds no mirror camera and takes the
    // mirror_off() path.
    w.destroy_immediate(go);
    RT.reset();
    reflection_state = false;
    return false;
  }
  cam.target_texture = RT;
  ocean_material->set_texture("_ReflMap", engine::TextureRef{RT->name, RT});
  return true;
}

void ocean_handler::mirror_on() {
  if (engine::SceneObject* go = mirror_cam_GO.get()) go->set_active(true);
  if (ocean_material) ocean_material->shader = shader_top;
  reflection_state = true;
}

void ocean_handler::mirror_off() {
  if (engine::SceneObject* go = mirror_cam_GO.get()) go->set_active(false);
  if (ocean_material) ocean_material->shader = shader_base;
  reflection_state = false;
}

void ocean_handler::set_ocean_mirror(bool s) {
  if (s) {
    // Goes through enable_item() and not straight to mirror_on(), so the checks for a mirror
    // camera and a supported shader apply.
    enable_item();
  } else {
    mirror_off();
  }
}

void ocean_handler::enable_item() {
  // Without a mirror camera there is nothing to show in the reflection shader.
  if (mirror_cam_GO.get() && engine::Shader::is_supported(world(), shader_top)) {
    mirror_on();
  } else {
    mirror_off();
  }
}

void ocean_handler::disable_item() { mirror_off(); }

void ocean_handler::on_update() {
  if (!ocean_material) return;
  // The point runs round a circle, and each component stays between its tile base and that base
  // plus size_factor. With tile_x_base 10 and size_factor 2, x is 12 at cpt = 0 and 10 half a turn
  // later. The result is used as the scale of the bump map.
  offset = engine::Vec2(tile_x_base + demi_size + std::cos(cpt) * demi_size,
                        tile_y_base + demi_size + std::sin(cpt) * demi_size);
  ocean_material->set_texture_scale(bump_map, offset);
  // Wrapping at a full turn causes no jump, since sine and cosine repeat there, and it keeps cpt
  // small enough for float steps to stay accurate.
  cpt = std::fmod(cpt + speed_factor * world().time.delta_time, PIPI);
  // The mix factor matters only while the reflecting shader is in use.
  if (ocean_material->shader != shader_top) return;
  const engine::Vec4 amb = world().singleton<engine::RenderSettings>().ambient_light;
  // Brightness with weights that add up to 1, so a grey ambient of 0.5 reads the curve at 0.5.
  const float y = 0.299f * amb.x + 0.587f * amb.y + 0.114f * amb.z;
  ocean_material->set_float(refl_mix_factor, reflet_fct_of_ambient.evaluate(y));
}

// Done in the late step so that camera movement made during the normal updates is already in the
// pose being mirrored.
void ocean_handler::on_late_update() {
  if (!reflection_state) return;
  const engine::Camera* source = main_camera.get();
  engine::Camera* mirror_cam = mirror_camera.get();
  if (source && mirror_cam) place_mirror(*source, *mirror_cam);
}

void ocean_handler::place_mirror(const engine::Camera& source, engine::Camera& mirror_cam) {
  const engine::SceneObject& surface = game_object();
  const engine::Vec3 p = surface.position();
  const engine::Vec3 n = surface.up();
  // m_ClipPlaneOffset shifts the mirror plane along the normal. For a level surface at y = 2 and
  // an offset of 0.1 the plane is y = 2.1, and an eye at y = 5 is reflected to -0.8.
  const engine::Mat4 r = reflection_matrix(engine::Vec4(n, -glm::dot(n, p) - m_ClipPlaneOffset));
  const engine::SceneObject& eye = source.game_object();
  const engine::Vec3 q = engine::Vec3(r * engine::Vec4(eye.position(), 1.0f));

  // The rightmost matrix acts first: the world is reflected, then seen from the source camera. A
  // reflection reverses triangle winding, which is why the mirror camera needs invert_culling.
  const engine::Mat4 view = source.view_matrix() * r;
  const engine::Vec3 o = p + n * m_ClipPlaneOffset;
  // The plane's point and normal are moved into view space. The point has w = 1 to pick up the
  // translation, the normal w = 0 to ignore it.
  const engine::Vec3 cp = engine::Vec3(view * engine::Vec4(o, 1.0f));
  engine::Vec3 cn = engine::Vec3(view * engine::Vec4(n, 0.0f));
  const float len = glm::length(cn);
  // A normal of almost no length becomes zero, which avoids a division by a tiny number.
  cn = len > 1e-5f ? cn / len : engine::Vec3(0.0f);
  const engine::Vec4 clip(cn, -glm::dot(cp, cn));

  mirror_cam.use_explicit_view = true;
  mirror_cam.explicit_view = view;
  mirror_cam.use_explicit_projection = true;
  // The surface serves as the near plane, so geometry below the water does not appear in the
  // reflection.
  mirror_cam.explicit_projection = source.oblique_projection(clip);
  const engine::Vec3 e = eye.euler_angles();
  // The object takes the reflected eye position and the source's yaw and roll, with pitch set to
  // zero. The full reflected view is in the explicit matrix.
  mirror_cam.game_object().set_position_and_rotation(q, engine::euler(0.0f, e.y, e.z));
}

void ocean_handler::on_destroyed() {
  // The camera that renders into RT goes first, and only then is the texture released.
  if (engine::SceneObject* go = mirror_cam_GO.get()) world().destroy_immediate(*go);
  if (RT) RT->release();
  RT.reset();
}

// Reverses face culling for a camera whose view is mirrored. Without this, front faces would be
// culled and back faces drawn.
void draw_cam_to_texture::on_created() {
  if (auto* cam = game_object().get_component<engine::Camera>()) cam->invert_culling = true;
}

void draw_cam_to_texture::on_destroyed() {
  if (auto* cam = game_object().get_component<engine::Camera>()) cam->invert_culling = false;
}

}  // namespace town
