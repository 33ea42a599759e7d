/*
 * Keeps what the backend remembers between frames, so that a scene object, material or texture
 * seen again finds the OSG object already made for it. The maps at the end of the struct are keyed
 * by handle, name or address. Materials, images and render targets are held by weak pointers, so
 * these caches do not prolong their lives, while the OSG side is held by counting references. The
 * methods are spread over several source files and work on these shared maps.
 */
#pragma once
// Internals of the OSG backend, shared by its source files.
#include "engine/assets/image.hpp"
#include "engine/render/osg_renderer.hpp"
#include "engine/render/osg_shaders.hpp"
#include "engine/render/render_model.hpp"

#include <osg/Camera>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Texture2D>
#include <osg/Uniform>

#include <set>
#include <osgViewer/Viewer>

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Copies a render target's texture to the processor right after its camera has drawn.
struct ReadBack : osg::Camera::DrawCallback {
  osg::ref_ptr<osg::Texture2D> texture;
  // Mutable because OSG calls the draw callback through a const operator, which still has to store
  // its result.
  mutable std::vector<std::uint8_t> pixels;
  mutable bool fresh = false;
  void operator()(osg::RenderInfo& info) const override;
};

struct CameraEntry {
  osg::ref_ptr<osg::Camera> camera;
  osg::ref_ptr<ReadBack> read_back;
  const RenderTexture* target = nullptr;
  std::uint32_t target_version = 0;
  int samples = 0;
  bool has_skybox = false;
  std::int64_t seen = 0;
};

struct RendererEntry {
  osg::ref_ptr<osg::MatrixTransform> node;
  osg::ref_ptr<osg::Geode> geode;
  const Mesh* mesh = nullptr;
  std::uint32_t mesh_version = 0;
  std::uint32_t transform_version = ~0u;
  bool in_casters = false;
  bool block_applied = false;
  std::int64_t seen = 0;
};

// The map's key is a plain address, which a new material can be given after the old one dies. The
// weak pointer tells the two apart, and material_state then starts a fresh state set.
struct MaterialEntry {
  std::weak_ptr<Material> material;
  osg::ref_ptr<osg::StateSet> state;
  std::uint32_t version = ~0u;
  std::string shader;
};

// The texture object outlives the image it was filled from. Once that image has gone, sync_images
// asks for the name again and the same object takes the new pixels.
struct TextureEntry {
  osg::ref_ptr<osg::Texture2D> texture;
  std::weak_ptr<const Image> image;
  std::uint32_t version = ~0u;
};

struct RenderTextureEntry {
  std::weak_ptr<RenderTexture> target;
  osg::ref_ptr<osg::Texture2D> texture;
  std::uint32_t version = ~0u;
};

struct OsgRenderer::Impl {
  explicit Impl(int width, int height);
  ~Impl();

  // Frame.
  void render(World& world);
  void draw_overlay(osg::RenderInfo& info);

  // Scene (osg_scene.cpp).
  void sync_settings(World& world);
  void sync_lights(World& world);
  void ensure_shadow_camera();
  void sync_renderers(World& world);
  void sync_guides(World& world);

  // Cameras (osg_cameras.cpp).
  void sync_cameras(World& world);
  CameraEntry make_camera(World& world, const Camera& c);
  void update_camera(World& world, const Camera& c, CameraEntry& e, int order);
  void sync_read_back(const Camera& c, CameraEntry& e);
  void copy_read_backs();

  // Resources (osg_resources.cpp).
  osg::Geometry* geometry(const Mesh& mesh, bool shared);
  osg::Texture2D* image_texture(World& world, const std::string& name);
  osg::Texture2D* render_texture(const std::shared_ptr<RenderTexture>& rt);
  // Gives null for a null material. The state set belongs to the cache and can be replaced when a
  // property is removed, so callers compare the pointer again, as sync_batches does.
  osg::StateSet* material_state(World& world, const std::shared_ptr<Material>& m);
  void apply_properties(World& world, osg::StateSet& s, const std::map<std::string, Vec4>& colors,
                        const std::map<std::string, float>& floats, const std::map<std::string, TextureRef>& textures);
  void apply_texture(World& world, osg::StateSet& s, const std::string& property, const TextureRef& t);

  ShaderLibrary shaders;
  osg::ref_ptr<osgViewer::Viewer> viewer;
  // Its state is handed to the shader library when a material's program is set, so it must exist
  // before the first material is applied.
  osg::ref_ptr<osg::GraphicsContext> context;
  osg::ref_ptr<osg::Group> cameras_root;
  osg::ref_ptr<osg::MatrixTransform> world_root;
  // A static batch that casts shadows hangs under both this root and world_root, as one shared
  // node.
  osg::ref_ptr<osg::MatrixTransform> caster_root;
  osg::ref_ptr<osg::Group> skybox;
  osg::ref_ptr<osg::Geode> guide_geode;
  osg::ref_ptr<osg::Geometry> guide_lines;
  osg::ref_ptr<osg::Texture2D> white;
  osg::ref_ptr<osg::Texture2D> flat_normal;

  std::unordered_map<ComponentHandle, CameraEntry> cameras;
  std::unordered_map<ComponentHandle, RendererEntry> renderers;
  std::unordered_map<const Material*, MaterialEntry> materials;
  std::set<std::string> unknown_shaders;  // each one logged once
  std::unordered_map<std::string, TextureEntry> textures;
  std::unordered_map<const RenderTexture*, RenderTextureEntry> render_textures;
  // Keyed by address with no version beside it: geometry() returns the first build for as long as
  // the entry stays.
  std::unordered_map<const Mesh*, osg::ref_ptr<osg::Geometry>> shared_geometry;
  std::vector<std::pair<float, const Camera*>> camera_order;
  std::unordered_map<ComponentHandle, std::uint32_t> skipped_cameras;  // logged once per target version

  // Scene-wide uniforms.
  osg::ref_ptr<osg::Uniform> ambient, fog_color, fog_params, light_count, light_pos, light_color, light_spot,
      light_range, shadow_light, shadow_strength, shadow_matrix;
  osg::ref_ptr<osg::Camera> shadow_camera;
  osg::ref_ptr<osg::Texture2D> shadow_map;

  int width;
  int height;
  // Also the stamp that limits material comparison to once a frame; if it stood still, later edits
  // to a material would go unnoticed.
  std::int64_t frame = 0;
  std::function<void()> overlay;
  bool want_frame = false;
  std::int64_t grabbed_frame = -1;
  FramePixels screen;
};

}  // namespace engine
