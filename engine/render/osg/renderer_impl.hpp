#pragma once
// Internals of the OSG backend, shared by its source files. Every entry mirrors one model object and is
// compared with it each frame; entries whose object is gone are released and their GL objects flushed.
#include "engine/assets/image.hpp"
#include "engine/core/value.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/render/osg/shaders.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/resolution_governor.hpp"
#include "engine/render/skinned.hpp"

#include <osg/Camera>
#include <osg/GLExtensions>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Texture2D>
#include <osg/Uniform>
#include <osgViewer/Viewer>

#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

// Whether a backend entry's weak pointer still names the model object given: no address reuse can fool it.
template <class A, class B>
bool same_object(const std::weak_ptr<A>& entry, const std::shared_ptr<B>& model) {
  return !entry.owner_before(model) && !model.owner_before(entry);
}

osg::Geometry* build_geometry(const Mesh& mesh);
// Takes the whole geometry over: returned as it is, or released once cut.
std::vector<osg::ref_ptr<osg::Geometry>> tiles_of(osg::ref_ptr<osg::Geometry> whole);
// Terrain tiles at each level of detail, each drawn while the eye (in the mesh's frame) is in its range.
std::vector<osg::ref_ptr<osg::Geometry>> terrain_tiles_of(osg::ref_ptr<osg::Geometry> whole,
                                                          const std::shared_ptr<const osg::Vec3f>& eye);

// Copies a render target's texture to the processor right after its camera has drawn.
struct ReadBack : osg::Camera::DrawCallback {
  osg::ref_ptr<osg::Texture2D> texture;
  mutable std::vector<std::uint8_t> pixels;
  mutable bool fresh = false;
  void operator()(osg::RenderInfo& info) const override;
};

// What a render target is built from; a change rebuilds the target and its camera.
struct TargetShape {
  int width = 0;
  int height = 0;
  int depth_bits = 0;
  int samples = 0;
  ColorFormat format = ColorFormat::rgba8;
  bool operator==(const TargetShape&) const = default;
  static TargetShape of(const RenderTexture& rt) {
    return {rt.width, rt.height, rt.depth_bits, rt.anti_aliasing, rt.format};
  }
};

struct CameraEntry {
  osg::ref_ptr<osg::Camera> camera;
  osg::ref_ptr<ReadBack> read_back;
  std::weak_ptr<RenderTexture> target;
  TargetShape shape;
  bool has_skybox = false;
  bool silhouettes = false;
  bool simple_lighting = false;
  std::int64_t seen = 0;
};

// Static renderers of one material, layer and shadow flags are drawn as one geometry, in world space.
struct BatchKey {
  const Material* material = nullptr;
  int layer = 0;
  bool cast_shadows = true;
  bool receive_shadows = true;
  bool operator==(const BatchKey&) const = default;
};

struct BatchKeyHash {
  std::size_t operator()(const BatchKey& k) const {
    const std::size_t flags =
        (static_cast<std::size_t>(k.layer) << 2) | (k.cast_shadows ? 2u : 0u) | (k.receive_shadows ? 1u : 0u);
    return std::hash<const Material*>()(k.material) ^ (flags * 0x9e3779b97f4a7c15ull);
  }
};

struct StaticBatch {
  std::shared_ptr<Material> material;
  osg::ref_ptr<osg::MatrixTransform> node;  // under the world root: the engine frame, no transform of its own
  osg::ref_ptr<osg::Geode> geode;
  std::unordered_set<ComponentHandle> members;
  bool uv_metres = false;  // built with uvs and tangents in metres, as the material asked
  bool dirty = true;
};

// A skinned renderer's blend shapes on its own geometry (osg_blend_shapes.cpp): per slot the shape whose
// deltas are bound there, per shape its arrays, made when first drawn.
struct ShapeSlots {
  osg::ref_ptr<osg::Geometry> geometry;
  osg::ref_ptr<osg::Uniform> weights;  // u_shape_weights
  std::vector<osg::ref_ptr<osg::Vec3Array>> deltas, normals;
  std::array<int, max_drawn_shapes> drawn{-1, -1, -1, -1};
};

// None for a mesh without blend shapes.
std::unique_ptr<ShapeSlots> make_shape_slots(const Mesh& mesh, osg::Geometry& g);
void pose_shapes(const SkinnedMeshRenderer& r, const Mesh& mesh, ShapeSlots& s);
void bind(ShapeSlots& s, const Mesh& mesh, unsigned slot, int shape);

struct RendererEntry {
  osg::ref_ptr<osg::MatrixTransform> node;
  osg::ref_ptr<osg::Geode> geode;
  const Mesh* mesh = nullptr;
  std::weak_ptr<Mesh> own_mesh;
  std::uint32_t transform_version = ~0u;
  bool in_casters = false;
  PropertyBlock block;  // as last applied, with `receive_shadows`
  bool receive_shadows = true;
  bool block_applied = false;
  bool merged = false;  // drawn by the batch of `batch`, its own node hidden
  BatchKey batch;
  std::int64_t seen = 0;
  osg::ref_ptr<osg::Uniform> bones;    // skinned renderers: their bone matrices, on their own geometry
  std::unique_ptr<ShapeSlots> shapes;  // skinned renderers with blend shapes
  bool skinned = false;
  // Terrains: the main camera's eye in the terrain's own frame, which picks each tile's level of detail.
  std::shared_ptr<osg::Vec3f> lod_eye;
};

// One particle system's quads, rewritten in place each frame from the model's live particles.
struct ParticleEntry {
  osg::ref_ptr<osg::Geode> geode;
  osg::ref_ptr<osg::Geometry> geometry;
  std::size_t capacity = 0;  // particles the arrays hold room for
  // Alpha-blended systems draw back to front: each live particle's depth and index, sized with the arrays.
  std::vector<std::pair<float, std::uint32_t>> order;
  std::int64_t seen = 0;
};

struct MaterialEntry {
  std::weak_ptr<Material> material;
  osg::ref_ptr<osg::StateSet> state;
  Material drawn;  // the fields as last applied
  bool applied = false;
  std::int64_t synced = -1;  // the frame it was last compared in
};

struct TextureEntry {
  osg::ref_ptr<osg::Texture2D> texture;
  std::weak_ptr<const Image> image;
  std::uint32_t version = ~0u;
};

struct RenderTextureEntry {
  std::weak_ptr<RenderTexture> target;
  osg::ref_ptr<osg::Texture2D> texture;
  TargetShape shape;
  bool built = false;
};

// The frame that screen cameras draw into while anti-aliasing is on, resolved onto the window: multisampled
// (`color`), or on a software rasteriser single-sampled (`texture`) and smoothed along its edges.
struct ScreenBuffer {
  GLuint fbo = 0;
  GLuint color = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
  int samples = 0;  // the anti-aliasing in effect
  GLuint texture = 0;
  // Below scale 1 the smoothing pass writes at the frame's own size here, and a linear blit scales the result up:
  // smoothing each pixel of the window instead would cost as much as a good part of the 3D view.
  GLuint smoothed_fbo = 0;
  GLuint smoothed_color = 0;
};

struct OsgRenderer::Impl {
  explicit Impl(int width, int height);
  ~Impl();

  // Frame.
  void render(World& world);
  void begin_draw(osg::RenderInfo& info);
  void draw_overlay(osg::RenderInfo& info);
  void sync_render_scale(World& world);
  void sync_screen_buffer(World& world);
  void check_device();
  void make_screen_buffer(osg::GLExtensions& gl, int samples);
  void finish_screen_buffer(osg::GLExtensions& gl, const ScreenBuffer& made);
  void delete_screen_buffer();
  // Edge smoothing in place of multisampling (osg_smoothing.cpp).
  GLuint smoothing_program(World& world, osg::GLExtensions& gl);
  void make_smoothed_buffer(osg::GLExtensions& gl, int samples, int w, int h);
  void draw_smoothed(osg::State& state);
  void forget_gl_state(osg::State& state);
  void release_gone();

  // Scene (osg_scene.cpp).
  void sync_settings(World& world);
  void sync_lights(World& world);
  void set_light(int index, const Light& l);
  void ensure_shadow_camera();
  void sync_renderers(World& world);
  void sync_block(World& world, const MeshRenderer& r, RendererEntry& e);
  osg::Uniform* skin_uniforms(World& world, const SkinnedMeshRenderer& r, const Mesh& mesh, osg::Geometry& g);
  void pose_bones(const SkinnedMeshRenderer& r, osg::Uniform& bones);
  std::vector<Mat4> bone_scratch;  // reused every frame
  void sync_guides(World& world);
  // Particles (osg_particles.cpp).
  void sync_particles(World& world);

  void set_caster(RendererEntry& e, bool casts);

  // Static batches (osg_static.cpp).
  static bool mergeable(const MeshRenderer& r, const Mesh* mesh);
  void join_batch(const MeshRenderer& r, RendererEntry& e, bool changed);
  void leave_batch(const ComponentHandle& h, RendererEntry& e);
  void sync_batches(World& world);
  void build_batch(StaticBatch& b);

  // Cameras (osg_cameras.cpp).
  void sync_cameras(World& world);
  CameraEntry make_camera(World& world, const Camera& c);
  void update_camera(World& world, const Camera& c, CameraEntry& e, int order);
  void sync_read_back(const Camera& c, CameraEntry& e);
  void sync_silhouettes(const Camera& c, CameraEntry& e);
  void sync_simple_lighting(const Camera& c, CameraEntry& e);
  void copy_read_backs();

  // Resources (osg_resources.cpp).
  // The mesh's drawables added to the geode: uploaded once per mesh asset when shared.
  void add_mesh(osg::Geode& geode, const Mesh& mesh, bool shared, const RendererEntry& e);
  void place_lod_eye(World& world, const SceneObject& o, osg::Vec3f& eye);
  osg::Texture2D* image_texture(World& world, const std::string& name);
  void sync_images(World& world);
  osg::Texture2D* render_texture(const std::shared_ptr<RenderTexture>& rt);
  osg::StateSet* material_state(World& world, const std::shared_ptr<Material>& m);
  void apply_material(World& world, MaterialEntry& e, const Material& m);
  void apply_properties(World& world, osg::StateSet& s, const std::map<std::string, Vec4>& colors,
                        const std::map<std::string, float>& floats, const std::map<std::string, TextureRef>& textures);
  void apply_texture(World& world, osg::StateSet& s, const std::string& property, const TextureRef& t);

  ShaderLibrary shaders;
  osg::ref_ptr<osgViewer::Viewer> viewer;
  osg::ref_ptr<osg::GraphicsContext> context;
  osg::ref_ptr<osg::Group> cameras_root;
  osg::ref_ptr<osg::MatrixTransform> world_root;
  osg::ref_ptr<osg::MatrixTransform> caster_root;
  osg::ref_ptr<osg::Group> skybox;
  osg::ref_ptr<osg::Geode> guide_geode;
  osg::ref_ptr<osg::Geometry> guide_lines;
  osg::ref_ptr<osg::Texture2D> white;
  osg::ref_ptr<osg::Texture2D> flat_normal;

  std::unordered_map<ComponentHandle, CameraEntry> cameras;
  std::unordered_map<ComponentHandle, RendererEntry> renderers;
  std::unordered_map<ComponentHandle, ParticleEntry> particle_systems;
  std::unordered_map<const Material*, MaterialEntry> materials;
  std::set<std::string> unknown_shaders;  // each one logged once
  std::unordered_map<std::string, TextureEntry> textures;
  std::unordered_map<const RenderTexture*, RenderTextureEntry> render_textures;
  std::unordered_map<const Mesh*, std::vector<osg::ref_ptr<osg::Geometry>>> shared_geometry;
  std::unordered_map<BatchKey, StaticBatch, BatchKeyHash> batches;
  std::vector<std::pair<float, const Camera*>> camera_order;
  // Cameras skipped for a texture that was not created, with the size logged: one line per size.
  std::unordered_map<ComponentHandle, std::pair<int, int>> skipped_cameras;
  bool release_pending = false;  // something mirrored went away: sweep the entries whose model object is gone
  // GL objects were released: delete them in the next two draws, after the last frame's draw lists let go of them.
  int flush_frames = 0;

  // Scene-wide uniforms.
  osg::ref_ptr<osg::Uniform> ambient, fog_color, fog_params, light_count, light_pos, light_color, light_spot,
      light_range, shadow_light, shadow_strength, shadow_matrix, shadow_offset;
  osg::ref_ptr<osg::Camera> shadow_camera;
  osg::ref_ptr<osg::Texture2D> shadow_map;

  ScreenBuffer screen_buffer;
  int max_samples = -1;  // the device's, asked once
  // Of image textures. A software rasteriser takes several times as long per frame with it: off there.
  float anisotropy = 8.0f;
  bool device_checked = false;
  bool software = false;  // a software rasteriser: anti-aliasing by edge smoothing unless told otherwise
  bool multisample_on_software = false;
  GLuint smoothing = 0;
  GLint smoothing_texel = -1;  // the pass's `u_texel`, found once with the program
  bool smoothing_built = false;
  int logged_samples = 0;  // the anti-aliasing last found unavailable, logged once
  int width;
  int height;
  // Dynamic resolution: the screen cameras draw at view_width x view_height, the window's size times the scale
  // in effect, which the smoothing pass scales up to the window.
  ResolutionGovernor governor;
  bool on_screen = false;
  std::chrono::steady_clock::time_point last_render{};  // of the frame before, while governing
  float view_scale = 1.0f;
  int view_width;
  int view_height;
  std::int64_t frame = 0;
  std::function<void()> overlay;
  bool want_frame = false;
  std::int64_t grabbed_frame = -1;
  FramePixels screen;
};

}  // namespace engine
