#pragma once
// The render model: plain data that components set and tests read. The OpenSceneGraph backend
// mirrors it into pixels when a window or an offscreen context exists; headless runs keep only this.
#include "engine/assets/mesh.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class RenderTexture;

struct TextureRef {
  std::string name;                       // an image asset ("textures/sand.png") or a render texture's name
  std::shared_ptr<RenderTexture> render;  // set when the texture is a render target
  Vec2 scale{1.0f};
  Vec2 offset{0.0f};
  bool operator==(const TextureRef& o) const {
    return name == o.name && render == o.render && scale == o.scale && offset == o.offset;
  }
};

// Named shaders, as the world's shader list (shader_files.hpp) gives them. A name it does not know falls back
// visibly.
struct Shader {
  std::string name;
  static bool exists(World& world, const std::string& name);
  // Known, its files read, and not found unable to build on this device.
  static bool is_supported(World& world, const std::string& name);
};

// A material: a shader and named properties ("_Color", "_MainTex", "_Refl_mix_factor", ...). Fields may be
// written directly or through the setters: the backend compares every field with what it drew last.
class Material {
 public:
  Material() = default;
  explicit Material(std::string shader_name) : shader(std::move(shader_name)) {}

  std::string name;
  std::string shader = "standard";
  std::map<std::string, Vec4> colors;
  std::map<std::string, float> floats;
  std::map<std::string, TextureRef> textures;

  void set_color(const std::string& property, Vec4 c);
  Vec4 get_color(const std::string& property) const;
  void set_float(const std::string& property, float v);
  float get_float(const std::string& property) const;
  void set_texture(const std::string& property, TextureRef t);
  const TextureRef* get_texture(const std::string& property) const;
  void set_texture_scale(const std::string& property, Vec2 s);
  void set_texture_offset(const std::string& property, Vec2 o);
  // Set on the material, or one its shader declares.
  bool has_property(World& world, const std::string& property) const;
};

// Per-renderer overrides that leave the shared material untouched.
struct PropertyBlock {
  std::map<std::string, Vec4> colors;
  std::map<std::string, float> floats;
  std::map<std::string, TextureRef> textures;
  bool empty() const { return colors.empty() && floats.empty() && textures.empty(); }
};

enum class ColorFormat { rgba8, rgba_half, depth };

// A render target. The backend compares its fields every frame and rebuilds the target when they change.
class RenderTexture {
 public:
  std::string name;
  int width = 256;
  int height = 256;
  int depth_bits = 16;
  ColorFormat format = ColorFormat::rgba8;
  int anti_aliasing = 0;  // multisamples of its own; the screen's setting does not apply to render textures
  bool created = false;
  bool read_back = true;  // copy the pixels to the processor after each render
  // Filled by the backend after each render into this texture: RGBA8, bottom row first.
  std::vector<std::uint8_t> pixels;

  // False (with a log line through the caller) for a size of zero or below. A side above the world's
  // `RenderSettings::max_render_texture_size` is brought down to it, with one log line naming the texture.
  bool create(World& world);
  void release();
  Vec4 pixel(int x, int y) const;
};

enum class LightType { directional, point, spot };
enum class ShadowMode { none, hard, soft };
enum class CameraClear { skybox, solid_color, depth, nothing };
constexpr std::array<std::string_view, 3> enum_names(LightType) { return {"directional", "point", "spot"}; }
constexpr std::array<std::string_view, 3> enum_names(ShadowMode) { return {"none", "hard", "soft"}; }
constexpr std::array<std::string_view, 4> enum_names(CameraClear) {
  return {"skybox", "solid_color", "depth", "nothing"};
}

class Camera : public Component {
 public:
  static void describe(TypeBuilder<Camera>& t);

  float field_of_view = 60.0f;  // vertical, degrees
  float aspect = 0.0f;          // 0: the screen's
  bool orthographic = false;
  float orthographic_size = 5.0f;
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000.0f;
  std::uint32_t culling_mask = 0xffffffffu;
  CameraClear clear_flags = CameraClear::skybox;
  Vec4 background_color{0.19f, 0.30f, 0.47f, 1.0f};
  float depth = 0.0f;
  bool main = false;  // the scene's main camera (the observer's)
  std::shared_ptr<RenderTexture> target_texture;
  // Explicit matrices replace the ones built from the transform and the fields above.
  bool use_explicit_view = false;
  Mat4 explicit_view{1.0f};
  bool use_explicit_projection = false;
  Mat4 explicit_projection{1.0f};
  bool invert_culling = false;  // mirrored renders flip the winding of front faces
  // Every object drawn as a dark silhouette that keeps its colour's alpha, unlit and untextured: what an occlusion
  // test looks for, at a fraction of the lit shaders' vertex work, and no occluder can pass for the background.
  bool silhouettes = false;
  // Surfaces lit by the first light alone (the first directional one, when any), without the shadow map or normal maps:
  // for a view that is blurred before it is seen, such as a reflection broken up by waves.
  bool simple_lighting = false;

  float effective_aspect() const;
  Mat4 view_matrix() const;
  Mat4 projection_matrix() const;
  // A projection whose near plane is the given camera-space plane (x, y, z, w): planar reflections clip with it.
  Mat4 oblique_projection(Vec4 clip_plane_camera_space) const;
  Vec3 world_to_viewport(Vec3 p) const;  // x, y in [0, 1] from the bottom left; z the distance
  // The main camera of the world: the first enabled camera marked main, else the first enabled one.
  static Camera* main_camera(World& world);

  void on_enabled() override;
  void on_disabled() override;
};

class Light : public Component {
 public:
  static void describe(TypeBuilder<Light>& t);

  LightType type = LightType::directional;
  Vec4 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  float spot_angle = 30.0f;
  ShadowMode shadows = ShadowMode::none;
  float shadow_strength = 1.0f;

  void on_enabled() override;
  void on_disabled() override;
};

// A mesh drawn with a material. The mesh is an asset name or a mesh owned by the renderer; the backend uploads a
// mesh once per mesh object, so new geometry comes as a new `own_mesh`, not by editing the one drawn.
class MeshRenderer : public Component {
 public:
  static void describe(TypeBuilder<MeshRenderer>& t);

  std::string mesh;                    // asset name, or empty with `own_mesh` set
  std::shared_ptr<Mesh> own_mesh;      // procedural or per-renderer geometry
  std::shared_ptr<Material> material;  // shared between renderers that name the same material asset
  std::string material_name;           // the material asset this renderer was given
  PropertyBlock properties;
  bool cast_shadows = true;
  bool receive_shadows = true;

  const Mesh* resolved_mesh() const;
  // The renderer's own copy of its material, made on first use, as a per-renderer instance.
  Material& instance_material();

  void on_enabled() override;
  void on_disabled() override;

 private:
  std::shared_ptr<Material> instance_;
};

// Draws the `Terrain` on the same object: its surface becomes the renderer's own mesh when it is enabled.
class TerrainRenderer : public MeshRenderer {
 public:
  static void describe(TypeBuilder<TerrainRenderer>& t);

  void on_enabled() override;
};

// Handles in the order they were added, each once. Adding and removing take constant time whatever the count: a
// removed handle leaves a null one in its place (which walkers skip, as they skip destroyed components) until the
// gaps outnumber the handles and the list closes them up. Positions are kept by component slot, so that objects
// shown and hidden again and again (walkers far from the camera) allocate nothing once the slots are known.
class HandleList {
 public:
  void add(ComponentHandle h);
  void remove(ComponentHandle h);
  std::size_t size() const { return slots_.size() - gaps_; }
  std::vector<ComponentHandle>::const_iterator begin() const { return slots_.begin(); }
  std::vector<ComponentHandle>::const_iterator end() const { return slots_.end(); }

 private:
  void close_gaps();

  static constexpr std::size_t none = ~std::size_t{0};
  std::vector<ComponentHandle> slots_;
  std::vector<std::size_t> position_;  // by component slot: its place in slots_, or none
  std::size_t gaps_ = 0;
};

// The render components that are enabled on active objects, in the order they became so: the
// backend walks these instead of every object.
struct RenderRegistry {
  HandleList cameras;
  HandleList lights;
  HandleList renderers;
  HandleList particles;
};

enum class FogMode { linear, exponential, exponential_squared };

// Scene-wide render settings, one per world. Written directly; the backend reads them every frame.
struct RenderSettings {
  bool fog = false;
  Vec4 fog_color{0.5f, 0.5f, 0.5f, 1.0f};
  FogMode fog_mode = FogMode::linear;
  float fog_start_distance = 0.0f;
  float fog_end_distance = 300.0f;
  float fog_density = 0.01f;
  Vec4 ambient_light{0.2f, 0.2f, 0.2f, 1.0f};
  std::shared_ptr<Material> skybox;
  int anti_aliasing = 4;  // the screen's multisamples: 0 (off), 2, 4, 8; takes effect on the next frame
  bool shadows_enabled = true;
  int max_render_texture_size = 4096;  // the largest side a render texture is made with
  // In a window on screen the 3D view is drawn at a share of the window's size (0.5 to 1) chosen to hold this
  // many frames a second, and scaled up to it; 0 keeps the share at 1. Offscreen it stays 1, so pictures repeat.
  float target_frame_rate = 60.0f;
  // A share to draw at, on screen or not (clamped to 0.5 to 1), in place of the chosen one; 0: none.
  float render_scale = 0.0f;
};

// Materials by name, shared by every renderer that names them.
class MaterialLibrary {
 public:
  std::shared_ptr<Material> find(const std::string& name) const;
  void add(const std::string& name, std::shared_ptr<Material> m);

 private:
  std::map<std::string, std::shared_ptr<Material>> materials_;
};

}  // namespace engine
