// The floor under the harbour's frame: a bare OpenSceneGraph program drawing the same content (meshes,
// transforms, textures, GLSL and uniforms, taken from the harbour loaded headless) with the same passes as the
// player (shadow map, the ocean's mirror, the 2 x 2 occlusion camera, the main view into a 4x multisampled
// screen, a HUD quad), in its own offscreen context of the same size, each frame ended by a buffer swap. On a
// software rasteriser the screen is smoothed as the player smooths it there: the main view into a single-sampled
// texture, drawn onto the window by the same edge-smoothing pass.
// BM_HarbourFrame over BM_OsgFloorFrame is what the engine's way of drawing costs beyond OSG's own.
// The argument switches passes off, for a per-pass breakdown of the floor. BM_HarbourOverFloor draws both in
// one process, in alternating blocks of frames, so that the other work on a shared machine weighs on both alike.
#include "bench/blocks.hpp"
#include "bench/harbour.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/render/osg/frame.hpp"
#include "engine/render/osg/shaders.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/shader_files.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <osg/BlendFunc>
#include <osg/CullFace>
#include <osg/Depth>
#include <osg/FrontFace>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/PolygonOffset>
#include <osg/Texture2D>
#include <osgViewer/Viewer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace {

using namespace engine;

using bench_harbour::frame_time;
using bench_harbour::height;
using bench_harbour::width;
constexpr int shadow_size = 1024;
constexpr int screen_samples = 4;

// The harbour's passes, and the HUD quad.
enum FloorPass : unsigned { mirror = 1, shadow = 2, occlusion = 4, hud = 8, every_pass = 15 };

const char* const units[] = {"_MainTex", "_BumpMap", "_ReflMap", "_ConditionTex", "_Grass", "_Sand", "_Rock"};
constexpr int shadow_unit = 7;

int unit_of(const std::string& property) {
  for (int i = 0; i < 7; ++i) {
    if (property == units[i]) return i;
  }
  return -1;
}

const char* const plain_vertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
const char* const white_fragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
const char* const hud_vertex =
    "#version 120\nvarying vec2 uv;\n"
    "void main() { uv = gl_MultiTexCoord0.xy; gl_Position = ftransform(); }\n";
const char* const hud_fragment =
    "#version 120\nuniform sampler2D tex;\nvarying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(tex, uv) * vec4(1.0, 1.0, 1.0, 0.7); }\n";

osg::Program* program(const std::string& vertex, const std::string& fragment) {
  auto* p = new osg::Program;
  p->addShader(new osg::Shader(osg::Shader::VERTEX, vertex));
  p->addShader(new osg::Shader(osg::Shader::FRAGMENT, fragment));
  return p;
}

template <class A, class V>
A* array_of(const std::vector<V>& src) {
  auto* a = new A(static_cast<unsigned>(src.size()));
  if (!src.empty()) std::memcpy(static_cast<void*>(&(*a)[0]), src.data(), src.size() * sizeof(V));
  return a;
}

osg::Geometry* geometry_of(const Mesh& mesh) {
  auto* g = new osg::Geometry;
  g->setUseDisplayList(false);
  g->setUseVertexBufferObjects(true);
  g->setVertexArray(array_of<osg::Vec3Array>(mesh.vertices));
  if (mesh.normals.size() == mesh.vertices.size()) {
    g->setNormalArray(array_of<osg::Vec3Array>(mesh.normals), osg::Array::BIND_PER_VERTEX);
  }
  if (mesh.uv.size() == mesh.vertices.size()) {
    g->setTexCoordArray(0, array_of<osg::Vec2Array>(mesh.uv), osg::Array::BIND_PER_VERTEX);
  }
  if (!mesh.colors.empty() && mesh.colors.size() == mesh.vertices.size()) {
    g->setColorArray(array_of<osg::Vec4Array>(mesh.colors), osg::Array::BIND_PER_VERTEX);
  } else {
    auto* c = new osg::Vec4Array;
    c->push_back(osg::Vec4(1, 1, 1, 1));
    g->setColorArray(c, osg::Array::BIND_OVERALL);
  }
  g->addPrimitiveSet(new osg::DrawElementsUInt(GL_TRIANGLES, mesh.triangles.begin(), mesh.triangles.end()));
  return g;
}

osg::Texture2D* solid(unsigned char r, unsigned char g, unsigned char b) {
  auto* image = new osg::Image;
  image->allocateImage(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);
  unsigned char* p = image->data();
  p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  auto* t = new osg::Texture2D(image);
  t->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
  t->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
  return t;
}

// The harbour as the player loads it, without a picture: the floor reads its content from this model.
bool load_harbour(World& world) {
  town::register_all_types();
  world.log.set_stderr(false);
  const std::filesystem::path content = TOWN_CONTENT_DIR;
  world.singleton<Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  install_services(world, ServiceOptions{});
  if (!load_zone(world, "harbour")) return false;
  for (int i = 0; i < 3; ++i) world.frame(frame_time);
  return true;
}

bool software_rasteriser() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
         renderer.find("swrast") != std::string::npos;
}

// An offscreen SDL window with a GL compatibility context, as a bare program would make one: multisampled, or
// on a software rasteriser single-sampled with the screen smoothed.
struct OffscreenContext {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  int samples = 0;
  bool smoothed = false;

  bool open() {
    if (!open_with(screen_samples)) return false;
    if (!software_rasteriser()) return true;
    close();
    smoothed = true;
    return open_with(0);
  }
  bool open_with(int wanted) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    for (int s : {wanted, 0}) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s > 0 ? 1 : 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s);
      window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_OPENGL);
      if (window && (gl = SDL_GL_CreateContext(window))) {
        SDL_GL_MakeCurrent(window, gl);
        SDL_GL_SetSwapInterval(0);
        // What the driver made, not what was asked.
        GLint made = 0;
        glGetIntegerv(GL_SAMPLES, &made);
        samples = made;
        return true;
      }
      if (window) SDL_DestroyWindow(window);
      window = nullptr;
    }
    return false;
  }
  void close() {
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    gl = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  ~OffscreenContext() { close(); }
};

class Floor {
 public:
  Floor(World& world, unsigned passes, bool smoothed) : world_(world), passes_(passes) {
    viewer_ = new osgViewer::Viewer;
    viewer_->setThreadingModel(osgViewer::Viewer::SingleThreaded);
    viewer_->setUseConfigureAffinity(false);
    viewer_->setUpViewerAsEmbeddedInWindow(0, 0, width, height);
    osg::Camera* master = viewer_->getCamera();
    master->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    master->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    master->setCullingMode(osg::CullSettings::NO_CULLING);
    scene_ = new osg::Group;
    root_ = new osg::MatrixTransform(osg_frame::world_root());
    casters_ = new osg::MatrixTransform(osg_frame::world_root());
    if (smoothed) build_smoothing();
    build_root_state();
    build_renderers();
    build_skybox();
    if (passes_ & shadow) build_shadow();
    build_cameras();
    if (passes_ & hud) build_hud();
    viewer_->setSceneData(scene_);
    viewer_->realize();
  }
  void frame() { viewer_->frame(); }

 private:
  void build_root_state() {
    osg::StateSet* s = scene_->getOrCreateStateSet();
    s->setAttributeAndModes(new osg::FrontFace(osg::FrontFace::CLOCKWISE));
    s->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK));
    s->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    white_ = solid(255, 255, 255);
    for (int i = 0; i < 7; ++i) s->setTextureAttribute(i, i == 1 ? solid(128, 128, 255) : white_.get());
    s->addUniform(new osg::Uniform("_Color", osg::Vec4f(1, 1, 1, 1)));
    s->addUniform(new osg::Uniform("_Tint", osg::Vec4f(1, 1, 1, 1)));
    s->addUniform(new osg::Uniform("_FogTint", osg::Vec4f(0.5f, 0.5f, 0.5f, 1)));
    s->addUniform(new osg::Uniform("_Refl_mix_factor", 0.5f));
    s->addUniform(new osg::Uniform("_BumpScale", 0.0f));
    s->addUniform(new osg::Uniform("_UVMetres", 0.0f));
    s->addUniform(new osg::Uniform("u_receive_shadows", 1.0f));
    for (int i = 0; i < 7; ++i) {
      s->addUniform(new osg::Uniform(units[i], i));
      s->addUniform(new osg::Uniform((std::string(units[i]) + "_ST").c_str(), osg::Vec4f(1, 1, 0, 0)));
    }
    s->addUniform(new osg::Uniform("u_shadow_map", shadow_unit));
    const RenderSettings& r = world_.singleton<RenderSettings>();
    s->addUniform(new osg::Uniform("u_ambient", osg_frame::color(r.ambient_light)));
    s->addUniform(new osg::Uniform("u_fog_color", osg_frame::color(r.fog_color)));
    const float fog_mode = r.fog ? static_cast<float>(static_cast<int>(r.fog_mode)) : -1.0f;
    s->addUniform(new osg::Uniform("u_fog_params",
                                   osg::Vec4f(r.fog_start_distance, r.fog_end_distance, r.fog_density, fog_mode)));
    add_lights(*s);
  }

  void add_lights(osg::StateSet& s) {
    auto* pos = new osg::Uniform(osg::Uniform::FLOAT_VEC4, "u_light_pos", 4);
    auto* color = new osg::Uniform(osg::Uniform::FLOAT_VEC4, "u_light_color", 4);
    auto* spot = new osg::Uniform(osg::Uniform::FLOAT_VEC4, "u_light_spot", 4);
    auto* range = new osg::Uniform(osg::Uniform::FLOAT, "u_light_range", 4);
    int n = 0;
    for (const ComponentHandle& h : world_.singleton<RenderRegistry>().lights) {
      auto* l = static_cast<const Light*>(h.get());
      if (!l || n == 4) continue;
      const SceneObject& o = l->game_object();
      const osg::Vec3f forward = osg_frame::direction(o.forward());
      const bool directional = l->type == LightType::directional;
      pos->setElement(n, directional ? osg::Vec4f(-forward, 0.0f) : osg::Vec4f(osg_frame::point(o.position()), 1));
      const Vec4 c = l->color * l->intensity;
      color->setElement(n, osg::Vec4f(c.x, c.y, c.z, 1.0f));
      const float cone = l->type == LightType::spot ? std::cos(glm::radians(l->spot_angle * 0.5f)) : -2.0f;
      spot->setElement(n, osg::Vec4f(forward, cone));
      range->setElement(n, l->range);
      const bool casts = l->shadows != ShadowMode::none && l->shadow_strength > 0.0f && directional;
      if (casts && !sun_) {
        sun_ = l;
        shadow_index_ = n;
      }
      ++n;
    }
    for (osg::Uniform* u : {pos, color, spot, range}) s.addUniform(u);
    s.addUniform(new osg::Uniform("u_light_count", n));
    const bool shadowed = (passes_ & shadow) && sun_;
    s.addUniform(new osg::Uniform("u_shadow_light", shadowed ? shadow_index_ : -1));
    s.addUniform(new osg::Uniform("u_shadow_strength", shadowed ? std::min(sun_->shadow_strength, 1.0f) : 0.0f));
  }

  osg::Program* shader(const std::string& name) {
    auto& p = programs_[name];
    if (p) return p.get();
    const ShaderInfo* info = world_.singleton<ShaderList>().find(world_, name);
    p = info && !info->vertex.empty() ? program(info->vertex, info->fragment) : program(plain_vertex, white_fragment);
    return p.get();
  }

  osg::Texture2D* image(const std::string& name) {
    auto& t = images_[name];
    if (t) return t.get();
    t = new osg::Texture2D;
    t->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    t->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    t->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
    t->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    if (auto img = world_.singleton<Assets>().texture(name, world_.log)) {
      auto* i = new osg::Image;
      i->allocateImage(img->width, img->height, 1, GL_RGBA, GL_UNSIGNED_BYTE);
      std::memcpy(i->data(), img->rgba.data(), img->rgba.size());
      t->setImage(i);
    }
    return t.get();
  }

  osg::Texture2D* target(const RenderTexture& rt) {
    auto& t = targets_[&rt];
    if (t) return t.get();
    t = new osg::Texture2D;
    t->setTextureSize(rt.width, rt.height);
    t->setInternalFormat(rt.format == ColorFormat::rgba_half ? GL_RGBA16F_ARB : GL_RGBA8);
    t->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    t->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    t->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    t->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
    return t.get();
  }

  void properties(osg::StateSet& s, const std::map<std::string, Vec4>& colors,
                  const std::map<std::string, float>& floats, const std::map<std::string, TextureRef>& textures) {
    for (const auto& [name, c] : colors) s.addUniform(new osg::Uniform(name.c_str(), osg_frame::color(c)));
    for (const auto& [name, f] : floats) s.addUniform(new osg::Uniform(name.c_str(), f));
    for (const auto& [name, t] : textures) {
      const int unit = unit_of(name);
      if (unit < 0) continue;
      if (t.render) {
        s.setTextureAttribute(unit, target(*t.render));
      } else if (!t.name.empty()) {
        s.setTextureAttribute(unit, image(t.name));
      }
      s.addUniform(new osg::Uniform((name + "_ST").c_str(), osg::Vec4f(t.scale.x, t.scale.y, t.offset.x, t.offset.y)));
    }
  }

  osg::StateSet* material(const std::shared_ptr<Material>& m) {
    if (!m) return nullptr;
    auto& s = materials_[m.get()];
    if (s) return s.get();
    s = new osg::StateSet;
    s->setAttributeAndModes(shader(m->shader));
    properties(*s, m->colors, m->floats, m->textures);
    const ShaderInfo* info = world_.singleton<ShaderList>().find(world_, m->shader);
    const bool additive = info && info->additive;
    const auto c = m->colors.find("_Color");
    if (additive || (c != m->colors.end() && c->second.w < 1.0f)) {
      s->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA));
      s->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false));
      s->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    }
    return s.get();
  }

  void build_renderers() {
    for (const ComponentHandle& h : world_.singleton<RenderRegistry>().renderers) {
      auto* r = static_cast<const MeshRenderer*>(h.get());
      const Mesh* mesh = r ? r->resolved_mesh() : nullptr;
      if (!mesh) continue;
      auto& g = geometry_[mesh];
      if (!g) g = geometry_of(*mesh);
      auto* geode = new osg::Geode;
      geode->addDrawable(g);
      if (!r->properties.empty() || !r->receive_shadows) {
        osg::StateSet* block = geode->getOrCreateStateSet();
        properties(*block, r->properties.colors, r->properties.floats, r->properties.textures);
        block->addUniform(new osg::Uniform("u_receive_shadows", r->receive_shadows ? 1.0f : 0.0f));
      }
      const SceneObject& o = r->game_object();
      auto* node = new osg::MatrixTransform(osg_frame::to_osg(o.local_to_world()));
      node->addChild(geode);
      node->setNodeMask(1u << o.layer());
      node->setStateSet(material(r->material));
      root_->addChild(node);
      if (r->cast_shadows) casters_->addChild(node);
    }
  }

  void build_skybox() {
    const auto& sky = world_.singleton<RenderSettings>().skybox;
    if (!sky) return;
    skybox_ = new osg::Geode;
    osg::Geometry* cube = geometry_of(make_cube(2.0f));
    skybox_->addDrawable(cube);
    skybox_->setCullingActive(false);
    cube->setCullingActive(false);
    osg::StateSet* s = skybox_->getOrCreateStateSet();
    s->setAttributeAndModes(shader("skybox"));
    s->setAttributeAndModes(new osg::Depth(osg::Depth::LEQUAL, 0.0, 1.0, false));
    s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    s->setRenderBinDetails(-1, "RenderBin");
    auto* holder = new osg::Group;
    holder->addChild(skybox_);
    holder->setStateSet(material(sky));
    skybox_holder_ = holder;
  }

  // One depth map for the sun, focused 20 units ahead of the main camera, as the player's.
  void build_shadow() {
    const Camera* main = Camera::main_camera(world_);
    if (!sun_ || !main) return;
    auto* map = new osg::Texture2D;
    map->setTextureSize(shadow_size, shadow_size);
    map->setInternalFormat(GL_DEPTH_COMPONENT24);
    map->setSourceFormat(GL_DEPTH_COMPONENT);
    map->setSourceType(GL_FLOAT);
    map->setShadowComparison(true);
    map->setShadowCompareFunc(osg::Texture::LEQUAL);
    map->setShadowTextureMode(osg::Texture::LUMINANCE);
    map->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    map->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    map->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_BORDER);
    map->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_BORDER);
    map->setBorderColor(osg::Vec4(1, 1, 1, 1));
    auto* cam = new osg::Camera;
    cam->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    cam->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    cam->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    cam->setCullingMode(osg::CullSettings::VIEW_FRUSTUM_CULLING);
    cam->setRenderOrder(osg::Camera::PRE_RENDER, -1000);
    cam->setViewport(0, 0, shadow_size, shadow_size);
    cam->setClearMask(GL_DEPTH_BUFFER_BIT);
    cam->attach(osg::Camera::DEPTH_BUFFER, map);
    cam->addChild(casters_);
    osg::StateSet* s = cam->getOrCreateStateSet();
    const auto forced = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
    s->setAttributeAndModes(program(plain_vertex, white_fragment), forced);
    s->setAttributeAndModes(new osg::PolygonOffset(2.0f, 4.0f), forced);
    s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    const osg::Vec3f dir = osg_frame::direction(sun_->game_object().forward());
    const osg::Vec3f focus = osg_frame::point(main->game_object().position() + main->game_object().forward() * 20.0f);
    const osg::Vec3f up = std::abs(dir.z()) > 0.9f ? osg::Vec3f(0, 1, 0) : osg::Vec3f(0, 0, 1);
    const osg::Matrixf view = osg::Matrixf::lookAt(focus - dir * 150.0f, focus, up);
    const osg::Matrixf projection = osg::Matrixf::ortho(-40, 40, -40, 40, 0, 300);
    cam->setViewMatrix(view);
    cam->setProjectionMatrix(projection);
    const osg::Matrixf bias = osg::Matrixf::translate(1, 1, 1) * osg::Matrixf::scale(0.5f, 0.5f, 0.5f);
    osg::StateSet* root = scene_->getOrCreateStateSet();
    root->addUniform(new osg::Uniform("u_shadow_matrix", view * projection * bias));
    root->setTextureAttribute(shadow_unit, map);
    scene_->addChild(cam);
  }

  bool wanted(const Camera& c) const {
    if (!c.target_texture) return true;
    const bool is_occlusion = c.target_texture->width == 2 && c.target_texture->height == 2;
    return (passes_ & (is_occlusion ? occlusion : mirror)) != 0;
  }

  void build_cameras() {
    int order = 0;
    for (const ComponentHandle& h : world_.singleton<RenderRegistry>().cameras) {
      auto* c = static_cast<const Camera*>(h.get());
      if (c && wanted(*c)) add_camera(*c, order++);
    }
  }

  void add_camera(const Camera& c, int order) {
    auto* cam = new osg::Camera;
    cam->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    cam->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    cam->setCullingMode(osg::CullSettings::VIEW_FRUSTUM_CULLING);
    const bool sky = c.clear_flags == CameraClear::skybox && skybox_holder_;
    if (sky) cam->addChild(skybox_holder_);
    cam->addChild(root_);
    const bool clears = c.clear_flags == CameraClear::skybox || c.clear_flags == CameraClear::solid_color;
    cam->setClearMask(clears ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    cam->setClearColor(osg_frame::color(c.background_color));
    cam->setCullMask(c.culling_mask);
    const osg::Matrixf view = osg_frame::view(c.view_matrix());
    cam->setViewMatrix(view);
    cam->setProjectionMatrix(osg_frame::projection(c.projection_matrix()));
    int w = width, h = height;
    if (const auto& rt = c.target_texture) {
      w = rt->width;
      h = rt->height;
      cam->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
      cam->setRenderOrder(osg::Camera::PRE_RENDER, order);
      cam->attach(osg::Camera::COLOR_BUFFER, target(*rt));
      cam->attach(osg::Camera::DEPTH_BUFFER, rt->depth_bits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16);
    } else if (screen_) {
      // Drawn into the single-sampled screen texture that the smoothing pass puts on the window.
      cam->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
      cam->setRenderOrder(osg::Camera::PRE_RENDER, 1000 + order);
      cam->attach(osg::Camera::COLOR_BUFFER, screen_.get());
      cam->attach(osg::Camera::DEPTH_BUFFER, GL_DEPTH_COMPONENT24);
    } else {
      cam->setRenderOrder(osg::Camera::POST_RENDER, order);
    }
    cam->setViewport(0, 0, w, h);
    osg::StateSet* s = cam->getOrCreateStateSet();
    s->addUniform(new osg::Uniform("u_view_inverse", osg::Matrixf::inverse(view)));
    s->addUniform(new osg::Uniform("u_viewport", osg::Vec2f(static_cast<float>(w), static_cast<float>(h))));
    const auto face = c.invert_culling ? osg::FrontFace::COUNTER_CLOCKWISE : osg::FrontFace::CLOCKWISE;
    s->setAttributeAndModes(new osg::FrontFace(face), osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
    scene_->addChild(cam);
  }

  // The screen texture and the full-screen pass that smooths it onto the window, before the HUD.
  void build_smoothing() {
    screen_ = new osg::Texture2D;
    screen_->setTextureSize(width, height);
    screen_->setInternalFormat(GL_RGBA8);
    screen_->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    screen_->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    screen_->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    screen_->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
    auto* cam = new osg::Camera;
    cam->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    cam->setRenderOrder(osg::Camera::POST_RENDER, 999);
    cam->setClearMask(0);
    cam->setViewport(0, 0, width, height);
    cam->setProjectionMatrix(osg::Matrix::identity());
    cam->setViewMatrix(osg::Matrix::identity());
    auto* quad = osg::createTexturedQuadGeometry(osg::Vec3(-1, -1, 0), osg::Vec3(2, 0, 0), osg::Vec3(0, 2, 0));
    auto* geode = new osg::Geode;
    geode->addDrawable(quad);
    osg::StateSet* s = geode->getOrCreateStateSet();
    s->setAttributeAndModes(program(screen_smoothing_vertex(), screen_smoothing_fragment()));
    s->setTextureAttribute(0, screen_.get());
    s->addUniform(new osg::Uniform("u_frame", 0));
    s->addUniform(new osg::Uniform("u_texel", osg::Vec2f(1.0f / width, 1.0f / height)));
    s->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    cam->addChild(geode);
    scene_->addChild(cam);
  }

  // A blended, textured quad over a corner of the screen, where the player's HUD draws its texts.
  void build_hud() {
    auto* cam = new osg::Camera;
    cam->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    cam->setRenderOrder(osg::Camera::POST_RENDER, 1000);
    cam->setClearMask(0);
    cam->setViewport(0, 0, width, height);
    cam->setProjectionMatrix(osg::Matrix::ortho2D(0, width, 0, height));
    cam->setViewMatrix(osg::Matrix::identity());
    auto* quad = osg::createTexturedQuadGeometry(osg::Vec3(20, 20, 0), osg::Vec3(400, 0, 0), osg::Vec3(0, 60, 0));
    auto* geode = new osg::Geode;
    geode->addDrawable(quad);
    osg::StateSet* s = geode->getOrCreateStateSet();
    s->setAttributeAndModes(program(hud_vertex, hud_fragment));
    s->setTextureAttribute(0, white_.get());
    s->addUniform(new osg::Uniform("tex", 0));
    s->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    s->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    cam->addChild(geode);
    scene_->addChild(cam);
  }

  World& world_;
  unsigned passes_;
  osg::ref_ptr<osgViewer::Viewer> viewer_;
  osg::ref_ptr<osg::Group> scene_;
  osg::ref_ptr<osg::MatrixTransform> root_;
  osg::ref_ptr<osg::MatrixTransform> casters_;
  osg::ref_ptr<osg::Geode> skybox_;
  osg::ref_ptr<osg::Group> skybox_holder_;
  osg::ref_ptr<osg::Texture2D> white_;
  osg::ref_ptr<osg::Texture2D> screen_;  // the single-sampled screen, smoothed onto the window
  const Light* sun_ = nullptr;
  int shadow_index_ = -1;
  std::map<std::string, osg::ref_ptr<osg::Program>> programs_;
  std::map<std::string, osg::ref_ptr<osg::Texture2D>> images_;
  std::map<const RenderTexture*, osg::ref_ptr<osg::Texture2D>> targets_;
  std::map<const Material*, osg::ref_ptr<osg::StateSet>> materials_;
  std::map<const Mesh*, osg::ref_ptr<osg::Geometry>> geometry_;
};

void BM_OsgFloorFrame(benchmark::State& state) {
  World world;
  if (!load_harbour(world)) {
    state.SkipWithError("the harbour zone does not load");
    return;
  }
  OffscreenContext context;
  if (!context.open()) {
    state.SkipWithError("no GL context");
    return;
  }
  Floor floor(world, static_cast<unsigned>(state.range(0)), context.smoothed);
  for (int i = 0; i < 3; ++i) {
    floor.frame();
    SDL_GL_SwapWindow(context.window);
  }
  for (auto _ : state) {
    floor.frame();
    SDL_GL_SwapWindow(context.window);
  }
  state.counters["samples"] = context.samples;
  state.counters["smoothed"] = context.smoothed;
  state.counters["renderers"] = static_cast<double>(world.singleton<RenderRegistry>().renderers.size());
}
// The harbour as the player draws it, every pass on, against the floor, in one process: each in its own context,
// made current in turn. The medians of the blocks' ratios resist bursts of other work.
void BM_HarbourOverFloor(benchmark::State& state) {
  World harbour;
  if (!bench_harbour::open(harbour, state, static_cast<unsigned>(state.range(0)))) return;
  SDL_Window* harbour_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext harbour_context = SDL_GL_GetCurrentContext();
  World model;
  OffscreenContext context;
  if (!load_harbour(model) || !context.open()) {
    state.SkipWithError("no floor");
    return;
  }
  Floor floor(model, every_pass, context.smoothed);
  const auto floor_frame = [&] {
    floor.frame();
    SDL_GL_SwapWindow(context.window);
  };
  for (int i = 0; i < 3; ++i) floor_frame();
  constexpr int frames = 4;
  bench_blocks::Alternation blocks;  // the floor's side first, so that the ratios are the harbour over it
  for (auto _ : state) {
    SDL_GL_MakeCurrent(harbour_window, harbour_context);
    const bench_blocks::Block harbour_block = bench_blocks::time_block(0, frames, [&] { harbour.frame(frame_time); });
    SDL_GL_MakeCurrent(context.window, context.gl);
    blocks.add(bench_blocks::time_block(0, frames, floor_frame), harbour_block);
  }
  SDL_GL_MakeCurrent(harbour_window, harbour_context);
  if (blocks.empty()) return;
  const double n = static_cast<double>(state.iterations()) * frames;
  const bench_blocks::Block& floor_sum = blocks.sum[0];
  const bench_blocks::Block& harbour_sum = blocks.sum[1];
  state.counters["harbour_ms"] = harbour_sum.wall / n * 1e3;
  state.counters["floor_ms"] = floor_sum.wall / n * 1e3;
  state.counters["ratio"] = harbour_sum.wall / floor_sum.wall;
  state.counters["median_ratio"] = bench_blocks::median(blocks.wall_ratios);
  state.counters["harbour_cpu_ms"] = harbour_sum.cpu / n * 1e3;
  state.counters["floor_cpu_ms"] = floor_sum.cpu / n * 1e3;
  state.counters["cpu_median_ratio"] = bench_blocks::median(blocks.cpu_ratios);
}
// The harbour with every pass, and with the occlusion camera never enabled: the floor, the same in both, takes
// the drift of the machine's load out of the comparison between the two.
BENCHMARK(BM_HarbourOverFloor)
    ->ArgName("harbour_passes")
    ->Arg(bench_harbour::all)
    ->Arg(bench_harbour::all & ~bench_harbour::occlusion)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(20.0);

// Every pass; then without the mirror, the shadow map, the occlusion camera, the HUD; then the main view alone.
BENCHMARK(BM_OsgFloorFrame)
    ->ArgName("passes")
    ->Arg(every_pass)
    ->Arg(every_pass & ~mirror)
    ->Arg(every_pass & ~shadow)
    ->Arg(every_pass & ~occlusion)
    ->Arg(every_pass & ~hud)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
