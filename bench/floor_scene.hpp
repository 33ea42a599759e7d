#pragma once
// The floor under the player's frame: a bare OpenSceneGraph program that draws the harbour's content (meshes,
// transforms, textures, GLSL and uniforms, read from the harbour loaded headless) with the player's passes and
// shaders: the shadow map with the casters' depth shader, the ocean's mirror with the simple lighting, the 2 x 2
// occlusion camera with the unlit silhouettes, the main view, on a software rasteriser the edge smoothing, and a
// HUD. It shares no drawing code with the engine's renderer: only the harbour's data is taken from the engine.
#include "engine/scene/world.hpp"

#include <SDL.h>
#include <osg/Camera>
#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/Program>
#include <osg/Texture2D>
#include <osgViewer/Viewer>

#include <map>
#include <string>

namespace bench_floor {

enum Pass : unsigned { mirror = 1, shadow = 2, occlusion = 4, hud = 8, every_pass = 15 };

// Frames the harbour runs before the floor is made of it, and the player before it is compared with the floor:
// long enough for the fires' particles to fill their pools and the walkers to set out.
inline constexpr int settle_frames = 120;

// The harbour as the player loads it, without a picture, after its start frames and `settle_frames`: the floor
// reads its content from it.
bool load_harbour(engine::World& world);

// An offscreen SDL window with a GL compatibility context, as a bare program would make one: multisampled, or
// on a software rasteriser single-sampled, its screen then smoothed as the player smooths it there.
struct OffscreenContext {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  int samples = 0;
  bool smoothed = false;

  bool open();
  void close();
  ~OffscreenContext() { close(); }

 private:
  bool open_with(int wanted);
};

// The HUD stands in for the player's GUI, which draws its texts as a quad per glyph: as many draws, and glyph-sized
// quads to make up as many triangles.
struct FloorOptions {
  unsigned passes = every_pass;
  bool smoothed = false;
  int hud_draws = 1;
  int hud_triangles = 2;
};

class Floor {
 public:
  // Needs its context current, now and for every frame.
  Floor(engine::World& world, const FloorOptions& options);
  // Drawn and waited for (glFinish); the caller swaps.
  void frame();
  osg::Camera& master() { return *viewer_->getCamera(); }

 private:
  void build_root_state();
  void add_lights(osg::StateSet& s);
  void build_renderers();
  void add_renderer(const engine::MeshRenderer& r);
  void build_batches();
  void build_particles();
  void build_skybox();
  void build_shadow();
  void build_cameras();
  void add_camera(const engine::Camera& c, int order);
  void build_smoothing();
  void build_hud();
  osg::Program* shader(const std::string& name);
  osg::Texture2D* image(const std::string& name);
  osg::Texture2D* target(const engine::RenderTexture& rt);
  void properties(osg::StateSet& s, const std::map<std::string, engine::Vec4>& colors,
                  const std::map<std::string, float>& floats,
                  const std::map<std::string, engine::TextureRef>& textures);
  osg::StateSet* material(const std::shared_ptr<engine::Material>& m);

  engine::World& world_;
  FloorOptions options_;
  osg::ref_ptr<osgViewer::Viewer> viewer_;
  osg::ref_ptr<osg::Group> scene_;
  osg::ref_ptr<osg::MatrixTransform> root_;
  osg::ref_ptr<osg::MatrixTransform> casters_;
  osg::ref_ptr<osg::Group> skybox_;
  osg::ref_ptr<osg::Texture2D> white_;
  osg::ref_ptr<osg::Texture2D> screen_;  // the single-sampled screen, smoothed onto the window
  const engine::Light* sun_ = nullptr;
  std::map<std::string, osg::ref_ptr<osg::Program>> programs_;
  std::map<std::string, osg::ref_ptr<osg::Texture2D>> images_;
  std::map<const engine::RenderTexture*, osg::ref_ptr<osg::Texture2D>> targets_;
  std::map<const engine::Material*, osg::ref_ptr<osg::StateSet>> materials_;
  std::map<const engine::Mesh*, std::vector<osg::ref_ptr<osg::Geometry>>> shared_;
};

}  // namespace bench_floor
