/*
 * Holds the model side of rendering: components, materials and render textures as plain data,
 * without graphics calls. Cameras, lights and mesh renderers enter their handles in the world's
 * RenderRegistry when enabled and take them out when disabled, so its lists hold what may be
 * drawn. HandleList keeps those lists in the order of enabling, on which the choice of the main
 * camera rests. Materials are shared by pointer until instance_material gives a renderer its own
 * copy.
 */
#include "engine/render/render_model.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/physics/terrain.hpp"
#include "engine/render/material_files.hpp"
#include "engine/render/shader_files.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {
namespace {

// Zero gives 0, not 1: for a clip plane without tilt in x or y, oblique_projection then aims at
// the middle of the far plane instead of a corner.
float sign_of(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

}  // namespace

// position_ maps a component's slot index to its place in slots_, or to none. A handle with index
// 5 in an empty list grows position_ to six entries. Adding a handle that is already listed
// changes nothing; one that was removed comes back at the end.
void HandleList::add(ComponentHandle h) {
  if (h.index >= position_.size()) position_.resize(h.index + 1, none);
  std::size_t& at = position_[h.index];
  if (at != none && slots_[at] == h) return;
  // A handle of an earlier occupant of the slot that was never removed leaves its place as a gap.
  if (at != none) slots_[at] = ComponentHandle{}, ++gaps_;
  // The place is taken before push_back, while the size still equals the index of the new element.
  at = slots_.size();
  slots_.push_back(h);
}

// A stale handle does no harm to a newer occupant of its slot: the comparison fails and the newer
// one stays listed.
void HandleList::remove(ComponentHandle h) {
  if (h.index >= position_.size()) return;
  std::size_t& at = position_[h.index];
  if (at == none || !(slots_[at] == h)) return;
  // An empty handle is left instead of erasing, so the places of the others in position_ stay
  // right without a pass over the list.
  slots_[at] = ComponentHandle{};
  at = none;
  // With 4 places the third gap (3 > 2) triggers the clean-up, so its cost is spread over many
  // removals. It shifts entries: places in slots_ noted earlier do not outlast this call.
  if (++gaps_ > slots_.size() / 2) close_gaps();
}

// Keeps the order of the remaining handles. Only their places need rewriting, since remove has
// already set those of the removed ones to none.
void HandleList::close_gaps() {
  std::erase(slots_, ComponentHandle{});
  for (std::size_t i = 0; i < slots_.size(); ++i) position_[slots_[i].index] = i;
  gaps_ = 0;
}

bool Shader::exists(World& world, const std::string& name) {
  return world.singleton<ShaderList>().find(world, name) != nullptr;
}

// Stricter than exists: a shader that is found but cannot be read or does not build exists without
// being supported.
bool Shader::is_supported(World& world, const std::string& name) {
  const ShaderInfo* s = world.singleton<ShaderList>().find(world, name);
  return s && s->readable && s->builds;
}

void Material::set_color(const std::string& property, Vec4 c) { colors[property] = c; }

// An unset property reads as transparent black, just like one set to that; has_property tells them
// apart when the shader does not declare it either.
Vec4 Material::get_color(const std::string& property) const {
  auto it = colors.find(property);
  return it == colors.end() ? Vec4(0.0f) : it->second;
}

void Material::set_float(const std::string& property, float v) { floats[property] = v; }

float Material::get_float(const std::string& property) const {
  auto it = floats.find(property);
  return it == floats.end() ? 0.0f : it->second;
}

// A slot scaled by 2 stays at 2 when it gets a texture with scale 1. The scale and offset in t
// count only when the property has no entry yet.
void Material::set_texture(const std::string& property, TextureRef t) {
  // Scale and offset belong to the material's slot, not to the texture given.
  if (auto it = textures.find(property); it != textures.end()) {
    t.scale = it->second.scale;
    t.offset = it->second.offset;
  }
  textures[property] = std::move(t);
}

// Points into this material, so it must not be kept longer than the material.
const TextureRef* Material::get_texture(const std::string& property) const {
  auto it = textures.find(property);
  return it == textures.end() ? nullptr : &it->second;
}

// Creates the entry if there is none, so the scale may be set before the texture; set_texture then
// keeps it.
void Material::set_texture_scale(const std::string& property, Vec2 s) { textures[property].scale = s; }

void Material::set_texture_offset(const std::string& property, Vec2 o) { textures[property].offset = o; }

// A value set on the material counts even if its shader does not declare the property. If the
// shader is not found, only such values count.
bool Material::has_property(World& world, const std::string& property) const {
  if (colors.contains(property) || floats.contains(property) || textures.contains(property)) return true;
  const ShaderInfo* info = world.singleton<ShaderList>().find(world, shader);
  return info && std::find(info->properties.begin(), info->properties.end(), property) != info->properties.end();
}

// The pixels are allocated by the first read-back, so a texture only the graphics side samples costs none here.
bool RenderTexture::create(World& world) {
  if (width <= 0 || height <= 0) return false;
  // At least 1, so a setting of zero or less cannot bring the size down to nothing.
  const int cap = std::max(world.singleton<RenderSettings>().max_render_texture_size, 1);
  if (width > cap || height > cap) {
    world.log.linef("render texture \"{}\": {} x {} is above the largest size {}; made {} x {}", name, width, height,
                    cap, std::min(width, cap), std::min(height, cap));
    // Each side is cut on its own, after the log line has shown the size asked for. With a cap of
    // 2048, 4096 x 1024 becomes 2048 x 1024, so the aspect ratio may change.
    width = std::min(width, cap);
    height = std::min(height, cap);
  }
  created = true;
  return true;
}

// The swap gives the memory back, where clear would keep the capacity. Width and height stay, so
// create can be called again.
void RenderTexture::release() {
  created = false;
  std::vector<std::uint8_t>().swap(pixels);
}

Vec4 RenderTexture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Vec4(0.0f);
  // Four bytes per pixel, row after row: at width 4, pixel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
  // The cast comes first so that the product is not computed in int.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  // Before the first read-back pixels is empty, and every position reads as transparent black.
  if (i + 3 >= pixels.size()) return Vec4(0.0f);
  return Vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.0f;
}

// The explicit matrices and target_texture are not fields, so they are set from code.
void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("field_of_view", &Camera::field_of_view)
      .field("aspect", &Camera::aspect)
      .field("orthographic", &Camera::orthographic)
      .field("orthographic_size", &Camera::orthographic_size)
      .field("near_clip_plane", &Camera::near_clip_plane)
      .field("far_clip_plane", &Camera::far_clip_plane)
      .field("culling_mask", &Camera::culling_mask)
      .field("clear_flags", &Camera::clear_flags)
      .field("background_color", &Camera::background_color)
      .field("depth", &Camera::depth)
      .field("main", &Camera::main)
      .field("invert_culling", &Camera::invert_culling)
      .field("silhouettes", &Camera::silhouettes)
      .field("simple_lighting", &Camera::simple_lighting);
}

// The camera's own aspect wins, then the shape of its target texture, then the screen's. A screen
// without height gives 1 instead of a division by zero.
float Camera::effective_aspect() const {
  if (aspect > 0.0f) return aspect;
  if (target_texture && target_texture->width > 0 && target_texture->height > 0) {
    return static_cast<float>(target_texture->width) / static_cast<float>(target_texture->height);
  }
  const Screen& s = world().singleton<Screen>();
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

Mat4 Camera::view_matrix() const {
  if (use_explicit_view) return explicit_view;
  const SceneObject& o = game_object();
  // Built from position and rotation only: a scale on the object or its parents must not stretch
  // the view.
  const Mat4 world = glm::translate(Mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
  return glm::inverse(world);
}

// orthographic_size is half the height: 5 at an aspect of 2 shows 20 by 10 units. LH puts positive
// z ahead of the camera, and NO gives the depth range from -1 to 1 that oblique_projection counts
// on.
Mat4 Camera::projection_matrix() const {
  if (use_explicit_projection) return explicit_projection;
  const float a = effective_aspect();
  if (orthographic) {
    const float h = orthographic_size;
    return glm::orthoLH_NO(-h * a, h * a, -h, h, near_clip_plane, far_clip_plane);
  }
  return glm::perspectiveLH_NO(glm::radians(field_of_view), a, near_clip_plane, far_clip_plane);
}

// The near plane becomes the clip plane and the far plane is tilted through the frustum corner
// opposite to it, which keeps depth precision where it can (the oblique near-plane technique).
// Clip-space depth runs from -w to w, so the formula holds for our left-handed camera space too.
Mat4 Camera::oblique_projection(Vec4 clip_plane) const {
  Mat4 m = projection_matrix();
  // The corner is taken back from clip space with w = 1, so the changed matrix still gives it w =
  // 1. The clip plane has to be in camera space, like q.
  const Vec4 q = glm::inverse(m) * Vec4(sign_of(clip_plane.x), sign_of(clip_plane.y), 1.0f, 1.0f);
  // Scales the plane so that its product with q is 2. The division needs a q that does not lie on
  // the plane.
  const Vec4 c = clip_plane * (2.0f / glm::dot(clip_plane, q));
  // Replaces only the depth row, so the picture does not shift on the screen. Depth plus w is now
  // the product of c and the point: 0 on the clip plane, so z = -w, the near limit; 2 at q, so z =
  // 1 = w, the far limit.
  for (int col = 0; col < 4; ++col) m[col][2] = c[col] - m[col][3];
  return m;
}

// x and y run from 0 to 1 across the view: a clip.x of -w gives 0, and w gives 1. z is the
// distance along the view axis in world units, negative behind the camera, where a perspective
// view also mirrors x and y.
Vec3 Camera::world_to_viewport(Vec3 p) const {
  const Vec4 eye = view_matrix() * Vec4(p, 1.0f);
  const Vec4 clip = projection_matrix() * eye;
  // In perspective, w is 0 for points in the camera's own plane, which have no place on the
  // screen; the middle stands in for it.
  if (clip.w == 0.0f) return {0.5f, 0.5f, eye.z};
  return {(clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f, eye.z};
}

// The first enabled camera marked main wins, and without one the first enabled camera. Turning a
// camera off and on moves it to the end of the list and may change the choice.
Camera* Camera::main_camera(World& world) {
  const RenderRegistry* r = world.find_singleton<RenderRegistry>();
  if (!r) return nullptr;
  Camera* first = nullptr;
  for (const ComponentHandle& h : r->cameras) {
    // The cast relies on this list holding only cameras, as Camera::on_enabled is what fills it.
    auto* c = static_cast<Camera*>(h.get());
    if (!c || !c->is_active_and_enabled()) continue;
    if (c->main) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::on_enabled() { world().singleton<RenderRegistry>().cameras.add(handle()); }
void Camera::on_disabled() { world().singleton<RenderRegistry>().cameras.remove(handle()); }

void Light::describe(TypeBuilder<Light>& t) {
  // The field is called "light_type" though the member is type; scene data has to use the field's
  // name.
  t.field("light_type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spot_angle", &Light::spot_angle)
      .field("shadows", &Light::shadows)
      .field("shadow_strength", &Light::shadow_strength);
}

void Light::on_enabled() { world().singleton<RenderRegistry>().lights.add(handle()); }
void Light::on_disabled() { world().singleton<RenderRegistry>().lights.remove(handle()); }

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .field("material_name", &MeshRenderer::material_name)
      .field("cast_shadows", &MeshRenderer::cast_shadows)
      .field("receive_shadows", &MeshRenderer::receive_shadows);
}

// A mesh set from code goes before the named asset. The name is looked up at each call, so a
// changed `mesh` counts from the next one.
const Mesh* MeshRenderer::resolved_mesh() const {
  if (own_mesh) return own_mesh.get();
  if (mesh.empty()) return nullptr;
  return world().singleton<Assets>().load_mesh(mesh, world().log);
}

Material& MeshRenderer::instance_material() {
  // Assigning another material makes the old copy stale, and the new one is copied at the next
  // call. Otherwise the same copy comes back, so earlier changes to it are kept.
  if (!instance_ || material != instance_) {
    instance_ = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
    // Has to come before material is replaced, since the new name is made from the old material's.
    instance_->name = (material ? material->name : std::string("Default")) + " (Instance)";
    material = instance_;
  }
  return *instance_;
}

void MeshRenderer::on_enabled() {
  // Fields are read before the object is enabled, so the name is known here.
  if (!material && !material_name.empty()) material = load_material(world(), material_name);
  world().singleton<RenderRegistry>().renderers.add(handle());
}

void MeshRenderer::on_disabled() { world().singleton<RenderRegistry>().renderers.remove(handle()); }

void TerrainRenderer::describe(TypeBuilder<TerrainRenderer>& t) {
  // A pointer to an inherited member has the type of the base class, so the casts are needed to
  // describe it as a field of TerrainRenderer.
  t.field("material_name", static_cast<std::string TerrainRenderer::*>(&MeshRenderer::material_name))
      .field("cast_shadows", static_cast<bool TerrainRenderer::*>(&MeshRenderer::cast_shadows))
      .field("receive_shadows", static_cast<bool TerrainRenderer::*>(&MeshRenderer::receive_shadows));
}

// The mesh is built only while own_mesh is empty, so enabling again reuses it; to follow a changed
// height map, own_mesh has to be cleared first.
void TerrainRenderer::on_enabled() {
  if (!own_mesh) {
    const Terrain* terrain = game_object().get_component<Terrain>();
    const HeightMap* map = terrain ? terrain->data() : nullptr;
    if (map) {
      own_mesh = std::make_shared<Mesh>(terrain_mesh(*map, terrain->size, drawn_stride(map->resolution)));
    } else {
      world().log.linef("TerrainRenderer on \"{}\": no terrain with a height map; nothing drawn", game_object().path());
    }
  }
  // Runs last, so the renderer is listed with its mesh already in place. It is listed without a
  // height map too.
  MeshRenderer::on_enabled();
}

// The caller shares the stored material, so a change to it shows wherever it is used.
std::shared_ptr<Material> MaterialLibrary::find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

// A second add under the same name replaces the entry, while renderers that hold the old material
// keep it.
void MaterialLibrary::add(const std::string& name, std::shared_ptr<Material> m) {
  if (m && m->name.empty()) m->name = name;
  materials_[name] = std::move(m);
}

}  // namespace engine
