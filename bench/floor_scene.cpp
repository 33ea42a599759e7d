/*
 * Loads the harbour, opens an offscreen GL context and rebuilds the world's picture as an OSG
 * scene to be drawn frame after frame. Floor's constructor copies meshes, poses, particles, lights
 * and camera matrices as they stand, so the world must have run its frames first and a context
 * must be current. Renderers hang under root_, those that cast shadows also under casters_, and
 * the cameras placed under scene_ draw these groups. Defaults sit in scene_'s state, and materials
 * and per-object overrides replace them further down. Programs, images, render targets, materials
 * and shared meshes are cached, so objects using the same one share it.
 */
#include "bench/floor_scene.hpp"

#include "bench/floor_geometry.hpp"
#include "bench/harbour.hpp"
#include "bench/pass_counts.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/shader_files.hpp"
#include "engine/render/skinned.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <glm/gtc/type_ptr.hpp>
#include <osg/BlendFunc>
#include <osg/CullFace>
#include <osg/Depth>
#include <osg/FrontFace>
#include <osg/PolygonOffset>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace bench_floor {
namespace {

using namespace engine;

using bench_harbour::height;
using bench_harbour::width;
constexpr int shadow_size = 1024;
// A directional light's map covers 80 by 80 units, so one of its 1024 texels spans about 0.08.
constexpr float shadow_half_extent = 40.0f;
constexpr float shadow_depth = 300.0f;
constexpr int screen_samples = 4;
// program() binds the shader attributes to these locations and geometry_of() fills the arrays at
// them, so both must use the same pair.
constexpr unsigned bone_index_attribute = 6;
constexpr unsigned bone_weight_attribute = 7;
// Must equal the size of the u_bones array in caster_vertex.
constexpr unsigned most_bones = 64;

// Texture units by property name, the same for every shader; the shadow map takes the next one.
const char* const units[] = {"_MainTex", "_BumpMap", "_ReflMap", "_ConditionTex",
                             "_Grass",   "_Sand",    "_Rock",    "_MapTex"};
// Must match the length of `units`: it bounds the lookups and also gives the shadow map its unit,
// 8.
constexpr int unit_count = 8;
constexpr int shadow_unit = unit_count;

// Gives -1 for a property without a unit, which properties() takes as a texture to leave out.
int unit_of(const std::string& property) {
  for (int i = 0; i < unit_count; ++i) {
    if (property == units[i]) return i;
  }
  return -1;
}

// The engine's frame (left-handed, y up) to GL's: the scene under a root that swaps y and z, the cameras'
// matrices with z flipped, so that the picture and every triangle's screen winding are the engine's.
const Mat4 swap_yz(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
// Its own inverse, as is swap_yz, so applying either twice gives the original frame back;
// add_camera() depends on that.
const Mat4 flip_z(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
// glm stores columns for column vectors and OSG stores rows for row vectors, so the sixteen floats
// lie in the same order and need no transpose. Products, however, are written the other way round:
// glm's P * V is OSG's V * P.
osg::Matrixf to_osg(const Mat4& m) { return osg::Matrixf(glm::value_ptr(m)); }
// The same swap as root_ applies, for values that go into uniforms or camera matrices without
// passing under it: (1, 2, 3) becomes (1, 3, 2).
osg::Vec3f point(Vec3 p) { return {p.x, p.z, p.y}; }
osg::Vec4f color(Vec4 c) { return {c.x, c.y, c.z, c.w}; }

const char* const plain_vertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
const char* const magenta_fragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n";
// Casters and silhouettes follow their bones, so that a walking figure's shadow walks with it.
const char* const caster_vertex = R"(#version 120
#pragma import_defines(SKINNED)
#ifdef SKINNED
uniform mat4 u_bones[64];
attribute vec4 a_bone_index;
attribute vec4 a_bone_weight;
#endif
void main() {
  vec4 v = gl_Vertex;
#ifdef SKINNED
  v = (u_bones[int(a_bone_index.x)] * a_bone_weight.x + u_bones[int(a_bone_index.y)] * a_bone_weight.y +
       u_bones[int(a_bone_index.z)] * a_bone_weight.z + u_bones[int(a_bone_index.w)] * a_bone_weight.w) * v;
#endif
  gl_Position = gl_ModelViewProjectionMatrix * v;
}
)";
// The shadow camera attaches only a depth texture, so the colour written here does not matter.
const char* const white_fragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
// The colour is black and only the alpha of _Color counts, so a see-through object keeps its own
// opacity in the silhouette.
const char* const silhouette_fragment =
    "#version 120\nuniform vec4 _Color;\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 0.0, _Color.a); }\n";
// Edge smoothing: each pixel blended along the contrast edge that crosses it, found from its neighbours' luminance.
const char* const smoothing_vertex = R"(#version 120
varying vec2 v_uv;
void main() {
  v_uv = gl_Vertex.xy * 0.5 + 0.5;
  gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
)";
const char* const smoothing_fragment = R"(#version 120
uniform sampler2D u_frame;
uniform vec2 u_texel;
varying vec2 v_uv;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 at(vec2 uv) { return texture2D(u_frame, uv).rgb; }
void main() {
  vec3 m = at(v_uv);
  float l_nw = luma(at(v_uv + vec2(-1.0, -1.0) * u_texel));
  float l_ne = luma(at(v_uv + vec2(1.0, -1.0) * u_texel));
  float l_sw = luma(at(v_uv + vec2(-1.0, 1.0) * u_texel));
  float l_se = luma(at(v_uv + vec2(1.0, 1.0) * u_texel));
  float l_m = luma(m);
  float low = min(l_m, min(min(l_nw, l_ne), min(l_sw, l_se)));
  float high = max(l_m, max(max(l_nw, l_ne), max(l_sw, l_se)));
  if (high - low < max(0.0312, high * 0.125)) {
    gl_FragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((l_nw + l_ne) - (l_sw + l_se)), (l_nw + l_sw) - (l_ne + l_se));
  float reduce = max((l_nw + l_ne + l_sw + l_se) * (0.25 * 0.125), 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * u_texel;
  vec3 a = 0.5 * (at(v_uv + dir * (1.0 / 3.0 - 0.5)) + at(v_uv + dir * (2.0 / 3.0 - 0.5)));
  vec3 b = a * 0.5 + 0.25 * (at(v_uv - dir * 0.5) + at(v_uv + dir * 0.5));
  float l_b = luma(b);
  gl_FragColor = vec4((l_b < low || l_b > high) ? a : b, 1.0);
}
)";
const char* const hud_vertex =
    "#version 120\nvarying vec2 uv;\n"
    "void main() { uv = gl_MultiTexCoord0.xy; gl_Position = ftransform(); }\n";
// The factor scales the texture's alpha to 0.7, so the quads show only when blending is on, as
// build_hud() sets it.
const char* const hud_fragment =
    "#version 120\nuniform sampler2D tex;\nvarying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(tex, uv) * vec4(1.0, 1.0, 1.0, 0.7); }\n";

osg::Program* program(const std::string& vertex, const std::string& fragment) {
  auto* p = new osg::Program;
  p->addShader(new osg::Shader(osg::Shader::VERTEX, vertex));
  p->addShader(new osg::Shader(osg::Shader::FRAGMENT, fragment));
  // Locations take effect when the program is linked, so they are set here for each program; one
  // that lacks these attributes is not affected.
  p->addBindAttribLocation("a_bone_index", bone_index_attribute);
  p->addBindAttribLocation("a_bone_weight", bone_weight_attribute);
  return p;
}

// One texel with repeat wrapping gives the same colour at whatever uv a shader samples.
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

// No image is attached; OSG allocates the storage from the size and format when a camera renders
// into the texture.
osg::Texture2D* screen_texture(const char* name, int w, int h) {
  auto* t = new osg::Texture2D;
  t->setName(name);
  t->setTextureSize(w, h);
  t->setInternalFormat(GL_RGBA8);
  t->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
  t->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
  // Samples just past the border repeat the edge texel instead of bringing in the opposite side of
  // the picture; the smoothing shader takes such samples.
  t->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
  t->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
  return t;
}

// A screen pass over the main view, in window pixels or clip space.
osg::Camera* overlay_camera(int order, const osg::Matrix& projection) {
  auto* cam = new osg::Camera;
  cam->setName(bench_passes::overlay_name);
  // An absolute frame keeps the parent camera's matrices out, so the projection given is the whole
  // transform.
  cam->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
  cam->setRenderOrder(osg::Camera::POST_RENDER, order);
  // Nothing is cleared, so the pass draws over what is already on the window.
  cam->setClearMask(0);
  cam->setViewport(0, 0, width, height);
  cam->setProjectionMatrix(projection);
  cam->setViewMatrix(osg::Matrix::identity());
  osg::StateSet* s = cam->getOrCreateStateSet();
  s->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
  s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
  return cam;
}

// The player copies some render targets to the processor after their camera drew (the glare's coverage).
struct ReadBack : osg::Camera::DrawCallback {
  osg::ref_ptr<osg::Texture2D> texture;
  // Mutable because the callback operator is const; the buffer is kept between frames, so its
  // memory is reused.
  mutable std::vector<std::uint8_t> pixels;
  void operator()(osg::RenderInfo& info) const override {
    osg::Texture::TextureObject* object = texture->getTextureObject(info.getContextID());
    // The texture has no GL object in this context until OSG has first applied it, and then there
    // is nothing to copy.
    if (!object) return;
    // Four bytes a pixel even for a half-float target, since the read below asks GL to convert to
    // unsigned bytes.
    pixels.resize(static_cast<std::size_t>(texture->getTextureWidth()) * texture->getTextureHeight() * 4);
    // Goes through OSG's state so that its record of the active unit stays right for the raw GL
    // calls that follow.
    info.getState()->setActiveTextureUnit(0);
    glBindTexture(GL_TEXTURE_2D, object->id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reading into client memory makes the processor wait until the drawing into this texture is
    // done, so that cost falls within the frame.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // OSG skips binds it believes are already in place. This marks unit 0 as changed from outside,
    // so the next texture wanted there is really bound.
    info.getState()->haveAppliedTextureAttribute(0, osg::StateAttribute::TEXTURE);
  }
};

// Needs a current context, as the renderer's name comes from the driver; when GL gives no name the
// answer is false.
bool software_rasteriser() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
         renderer.find("swrast") != std::string::npos;
}

// build_renderers() skips what this accepts and build_batches() takes it, so a renderer is drawn
// by one of them and not both. Per-object properties rule merging out because a batch has a single
// state for its members.
bool merges(const MeshRenderer& r, const Mesh* mesh) {
  return mesh && r.material && r.game_object().is_static && r.properties.empty();
}

bool uv_metres(const Material& m) {
  const auto it = m.floats.find("_UVMetres");
  return it != m.floats.end() && it->second > 0.5f;
}

}  // namespace

bool load_harbour(World& world) {
  town::register_all_types();
  world.log.set_stderr(false);
  const std::filesystem::path content = TOWN_CONTENT_DIR;
  world.singleton<Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  install_services(world, ServiceOptions{});
  if (!load_zone(world, "harbour")) return false;
  // The frames must run before a Floor is built, because it copies poses, particles and the
  // created render textures as it finds them.
  for (int i = 0; i < 3 + settle_frames; ++i) world.frame(bench_harbour::frame_time);
  return true;
}

// The renderer's name can be read only once a context exists, so a multisampled one is opened
// first. On a software rasteriser it is closed and replaced by one without multisampling, and
// `smoothed` records that edges are to be smoothed by a screen pass instead.
bool OffscreenContext::open() {
  if (!open_with(screen_samples)) return false;
  if (!software_rasteriser()) return true;
  close();
  smoothed = true;
  return open_with(0);
}

bool OffscreenContext::open_with(int wanted) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Tries the wanted sample count and then none, so a driver that refuses multisampling still gets
  // a context.
  for (int s : {wanted, 0}) {
    // SDL reads these attributes when it creates the window and the context, so they come first.
    // The compatibility profile is needed for the built-in matrices, gl_Vertex and the quads used
    // by the shaders and geometries here.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s);
    window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (window && (gl = SDL_GL_CreateContext(window))) {
      SDL_GL_MakeCurrent(window, gl);
      // Without waiting for the display, a frame's time is not rounded up to its refresh.
      SDL_GL_SetSwapInterval(0);
      GLint made = 0;  // what the driver made, not what was asked
      glGetIntegerv(GL_SAMPLES, &made);
      samples = made;
      return true;
    }
    // The window was made with the attributes of this attempt, so it goes before the next one sets
    // others.
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
  }
  return false;
}

void OffscreenContext::close() {
  // The context goes before the window it was created for. The pointers are cleared at the end, so
  // a second call does nothing.
  if (gl) SDL_GL_DeleteContext(gl);
  if (window) SDL_DestroyWindow(window);
  if (gl || window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  gl = nullptr;
  window = nullptr;
}

// The order of the steps matters. build_root_state() makes white_ and, through add_lights(), picks
// sun_, which build_shadow() needs. The skybox and the smoothing screen must exist before
// build_cameras(), since add_camera() looks at skybox_ and screen_ to decide what to draw and
// where. scene_ itself gets only cameras as children, so geometry is drawn only through them.
Floor::Floor(World& world, const FloorOptions& options) : world_(world), options_(options) {
  viewer_ = new osgViewer::Viewer;
  // Culling and drawing stay on the calling thread, where the GL context is current.
  viewer_->setThreadingModel(osgViewer::Viewer::SingleThreaded);
  // Pinning the thread would pin the rasteriser's workers started after it.
  viewer_->setUseConfigureAffinity(false);
  // The viewer draws into the context that is already current instead of opening a window of its
  // own.
  viewer_->setUpViewerAsEmbeddedInWindow(0, 0, width, height);
  osg::Camera* master = viewer_->getCamera();
  master->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  master->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  // The master camera only clears the window and walks the nested cameras, which do their own
  // culling with their own matrices.
  master->setCullingMode(osg::CullSettings::NO_CULLING);
  scene_ = new osg::Group;
  root_ = new osg::MatrixTransform(to_osg(swap_yz));
  // A second root over the same nodes, holding only the shadow casters, so the shadow camera does
  // not visit the rest.
  casters_ = new osg::MatrixTransform(to_osg(swap_yz));
  build_root_state();
  build_renderers();
  build_batches();
  build_particles();
  build_skybox();
  if (options_.passes & shadow) build_shadow();
  if (options_.smoothed) build_smoothing();
  build_cameras();
  if (options_.passes & hud) build_hud();
  viewer_->setSceneData(scene_);
  viewer_->realize();
}

void Floor::frame() {
  viewer_->frame();
  // Waits for GL to finish, so that time measured around this call includes the drawing and not
  // just its submission.
  glFinish();
}

void Floor::build_root_state() {
  osg::StateSet* s = scene_->getOrCreateStateSet();
  // Engine triangles are wound clockwise when seen from the front, while GL takes
  // counter-clockwise as front by default.
  s->setAttributeAndModes(new osg::FrontFace(osg::FrontFace::CLOCKWISE));
  s->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK));
  s->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
  white_ = solid(255, 255, 255);
  // A shader may sample a unit its material leaves unset. White leaves a multiplied colour
  // unchanged, and in unit 1, the _BumpMap, the bytes 128, 128, 255 decode to a normal pointing
  // almost exactly along z.
  for (int i = 0; i < unit_count; ++i) s->setTextureAttribute(i, i == 1 ? solid(128, 128, 255) : white_.get());
  // These uniforms are defaults: a material's value for the same name sits lower in the graph and
  // replaces them.
  s->addUniform(new osg::Uniform("_Color", osg::Vec4f(1, 1, 1, 1)));
  s->addUniform(new osg::Uniform("_Tint", osg::Vec4f(1, 1, 1, 1)));
  s->addUniform(new osg::Uniform("_FogTint", osg::Vec4f(0.5f, 0.5f, 0.5f, 1)));
  s->addUniform(new osg::Uniform("_Refl_mix_factor", 0.5f));
  s->addUniform(new osg::Uniform("_BumpScale", 0.0f));
  s->addUniform(new osg::Uniform("_UVMetres", 0.0f));
  s->addUniform(new osg::Uniform("u_receive_shadows", 1.0f));
  for (int i = 0; i < unit_count; ++i) {
    s->addUniform(new osg::Uniform(units[i], i));
    // Scale in x and y, offset in z and w: (1, 1, 0, 0) leaves uvs as they are.
    s->addUniform(new osg::Uniform((std::string(units[i]) + "_ST").c_str(), osg::Vec4f(1, 1, 0, 0)));
  }
  s->addUniform(new osg::Uniform("u_shadow_map", shadow_unit));
  const RenderSettings& r = world_.singleton<RenderSettings>();
  s->addUniform(new osg::Uniform("u_ambient", color(r.ambient_light)));
  s->addUniform(new osg::Uniform("u_fog_color", color(r.fog_color)));
  // A mode of -1 tells the shaders that fog is off, so no separate switch is needed.
  const float fog_mode = r.fog ? static_cast<float>(static_cast<int>(r.fog_mode)) : -1.0f;
  s->addUniform(
      new osg::Uniform("u_fog_params", osg::Vec4f(r.fog_start_distance, r.fog_end_distance, r.fog_density, fog_mode)));
  add_lights(*s);
}

// The first four lights, the first directional one in front: the mirror's simple lighting uses that one alone.
void Floor::add_lights(osg::StateSet& s) {
  std::vector<const Light*> kept;
  const bool shadows = (options_.passes & shadow) && world_.singleton<RenderSettings>().shadows_enabled;
  for (const ComponentHandle& h : world_.singleton<RenderRegistry>().lights) {
    auto* l = static_cast<const Light*>(h.get());
    // Lights past the fourth are ignored because the uniform arrays below have four elements.
    if (!l || kept.size() == 4) continue;
    const bool casts = l->shadows != ShadowMode::none && l->shadow_strength > 0.0f && l->type != LightType::point;
    // The first kept light that can cast becomes the one with a shadow map. Point lights are left
    // out, since a single flat map cannot cover all directions around them.
    if (casts && shadows && !sun_) sun_ = l;
    kept.push_back(l);
  }
  const auto directional =
      std::find_if(kept.begin(), kept.end(), [](const Light* l) { return l->type == LightType::directional; });
  // Moves the directional light to the front and keeps the others in order: point, spot,
  // directional becomes directional, point, spot.
  if (directional != kept.end()) std::rotate(kept.begin(), directional, directional + 1);
  auto* pos = new osg::Uniform(osg::Uniform::FLOAT_VEC4, "u_light_pos", 4);
  auto* colour = new osg::Uniform(osg::Uniform::FLOAT_VEC4, "u_light_color", 4);
  auto* spot = new osg::Uniform(osg::Uniform::FLOAT_VEC4, "u_light_spot", 4);
  auto* range = new osg::Uniform(osg::Uniform::FLOAT, "u_light_range", 4);
  // Looked up after the rotation, so it is the light's place in the uniform arrays; -1 means no
  // light has a shadow.
  int shadowed = -1;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Light& l = *kept[i];
    const SceneObject& o = l.game_object();
    const osg::Vec3f forward = point(o.forward());
    const auto n = static_cast<unsigned>(i);
    const bool directional_light = l.type == LightType::directional;
    // The fourth component tells the two kinds apart: 0 for a direction towards the light, 1 for a
    // position.
    pos->setElement(n, directional_light ? osg::Vec4f(-forward, 0.0f) : osg::Vec4f(point(o.position()), 1.0f));
    const Vec4 c = l.color * l.intensity;
    colour->setElement(n, osg::Vec4f(c.x, c.y, c.z, 1.0f));
    // The cosine of half the cone's angle: a spot of 60 degrees gives cos 30 = 0.866. Other lights
    // get -2, which is below any cosine, so a cone test against it always passes.
    const float cone = l.type == LightType::spot ? std::cos(glm::radians(l.spot_angle * 0.5f)) : -2.0f;
    spot->setElement(n, osg::Vec4f(forward, cone));
    range->setElement(n, l.range);
    if (&l == sun_) shadowed = static_cast<int>(i);
  }
  for (osg::Uniform* u : {pos, colour, spot, range}) s.addUniform(u);
  s.addUniform(new osg::Uniform("u_light_count", static_cast<int>(kept.size())));
  s.addUniform(new osg::Uniform("u_shadow_light", shadowed));
  s.addUniform(new osg::Uniform("u_shadow_strength", sun_ ? std::min(sun_->shadow_strength, 1.0f) : 0.0f));
}

osg::Program* Floor::shader(const std::string& name) {
  auto& p = programs_[name];
  if (p) return p.get();
  const ShaderInfo* info = world_.singleton<ShaderList>().find(world_, name);
  p = info && info->readable && !info->vertex.empty() ? program(info->vertex, info->fragment)
                                                      : program(plain_vertex, magenta_fragment);
  return p.get();
}

osg::Texture2D* Floor::image(const std::string& name) {
  auto& t = images_[name];
  if (t) return t.get();
  // Stored in the cache through the reference before loading, so a texture that fails to load
  // stays without an image and is not tried again.
  t = new osg::Texture2D;
  t->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
  t->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
  t->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
  t->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
  if (auto img = world_.singleton<Assets>().texture(name, world_.log)) {
    auto* i = new osg::Image;
    i->allocateImage(img->width, img->height, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    // Relies on the asset holding tightly packed rows of four bytes a pixel, the size allocated
    // just above.
    std::memcpy(i->data(), img->rgba.data(), img->rgba.size());
    t->setImage(i);
  }
  return t.get();
}

// Keyed by the render texture's address, so the camera that draws into it, the read-back and the
// materials that sample it get the same GL texture.
osg::Texture2D* Floor::target(const RenderTexture& rt) {
  auto& t = targets_[&rt];
  if (t) return t.get();
  const bool half = rt.format == ColorFormat::rgba_half;
  t = screen_texture("", std::max(rt.width, 1), std::max(rt.height, 1));
  t->setInternalFormat(half ? GL_RGBA16F_ARB : GL_RGBA8);
  t->setSourceFormat(GL_RGBA);
  t->setSourceType(half ? GL_FLOAT : GL_UNSIGNED_BYTE);
  return t.get();
}

void Floor::properties(osg::StateSet& s, const std::map<std::string, Vec4>& colors,
                       const std::map<std::string, float>& floats, const std::map<std::string, TextureRef>& textures) {
  for (const auto& [name, c] : colors) s.addUniform(new osg::Uniform(name.c_str(), color(c)));
  for (const auto& [name, f] : floats) s.addUniform(new osg::Uniform(name.c_str(), f));
  for (const auto& [name, t] : textures) {
    const int unit = unit_of(name);
    // Without a unit the texture cannot be bound, so its scale and offset are skipped too.
    if (unit < 0) continue;
    // A render target takes precedence over an image name. With neither, the unit keeps the
    // texture inherited from above.
    if (t.render) {
      s.setTextureAttribute(unit, target(*t.render));
    } else if (!t.name.empty()) {
      s.setTextureAttribute(unit, image(t.name));
    }
    s.addUniform(new osg::Uniform((name + "_ST").c_str(), osg::Vec4f(t.scale.x, t.scale.y, t.offset.x, t.offset.y)));
  }
}

// Glare adds light; a see-through colour or an alpha-blended shader blends; everything else is opaque.
osg::StateSet* Floor::material(const std::shared_ptr<Material>& m) {
  // Without a material the node gets no state of its own and draws with what it inherits.
  if (!m) return nullptr;
  // One state set per material lets OSG group the draws that use it instead of switching state
  // between them.
  auto& s = materials_[m.get()];
  if (s) return s.get();
  s = new osg::StateSet;
  s->setAttributeAndModes(shader(m->shader));
  properties(*s, m->colors, m->floats, m->textures);
  const ShaderInfo* info = world_.singleton<ShaderList>().find(world_, m->shader);
  const bool additive = info && info->additive;
  const auto c = m->colors.find("_Color");
  // A _Color with alpha 0.5 makes the material faded even if its shader does not ask for blending.
  // Additive wins over both, so the two blend functions never compete.
  const bool faded = !additive && ((info && info->alpha) || (c != m->colors.end() && c->second.w < 1.0f));
  if (additive || faded) {
    s->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA));
    // Depth is tested but not written, so opaque things hide blended surfaces while those do not
    // cut each other out.
    s->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false));
    // This bin is drawn after the opaque one and sorted from back to front, as blending needs.
    s->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
  }
  return s.get();
}

void Floor::build_renderers() {
  for (const ComponentHandle& h : world_.singleton<RenderRegistry>().renderers) {
    auto* r = static_cast<const MeshRenderer*>(h.get());
    const Mesh* mesh = r ? r->resolved_mesh() : nullptr;
    // Skinned renderers are always added one by one, even when merges() would accept them, because
    // merging would lose their pose.
    if (!mesh || (!dynamic_cast<const SkinnedMeshRenderer*>(r) && merges(*r, mesh))) continue;
    add_renderer(*r);
  }
}

void Floor::add_renderer(const MeshRenderer& r) {
  const Mesh& mesh = *r.resolved_mesh();
  const SceneObject& o = r.game_object();
  auto* geode = new osg::Geode;
  auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&r);
  // A skinned renderer whose mesh has neither bones nor blend shapes falls through and is tiled
  // like a plain one.
  if (skinned && (mesh.skinned() || !mesh.blend_shapes.empty())) {
    // Posed as the model stands when the floor is built.
    osg::Geometry* g = geometry_of(mesh, bone_index_attribute, bone_weight_attribute);
    // The shader's array has room for 64 bones; a mesh with more is drawn without the define, in
    // the pose its vertices are stored in.
    if (mesh.skinned() && mesh.bind_poses.size() <= most_bones) {
      std::vector<Mat4> bones;
      skinned->bone_matrices(bones);
      auto* u = new osg::Uniform(osg::Uniform::FLOAT_MAT4, "u_bones", most_bones);
      // Slots past the last bone get the identity, so the whole uniform array is defined.
      for (unsigned i = 0; i < most_bones; ++i) u->setElement(i, i < bones.size() ? to_osg(bones[i]) : osg::Matrixf());
      // Turns on the SKINNED branch of shaders that import the define, among them caster_vertex,
      // so shadows and silhouettes take the same pose.
      g->getOrCreateStateSet()->setDefine("SKINNED");
      g->getOrCreateStateSet()->addUniform(u);
    }
    geode->addDrawable(g);
  } else if (dynamic_cast<const TerrainRenderer*>(&r)) {
    const Camera* main = Camera::main_camera(world_);
    // The camera's position is brought into the mesh's frame because the distance callbacks
    // compare it with bounds in that frame. Without a main camera the distances are taken from the
    // mesh's origin.
    const Vec3 eye =
        main ? Vec3(glm::inverse(o.local_to_world()) * Vec4(main->game_object().position(), 1.0f)) : Vec3(0);
    for (const auto& tile : terrain_tiles_of(geometry_of(mesh, 0, 0), osg::Vec3f(eye.x, eye.y, eye.z))) {
      geode->addDrawable(tile);
    }
  } else if (&mesh != r.own_mesh.get()) {
    // An asset mesh is uploaded once for every renderer that draws it.
    auto& tiles = shared_[&mesh];
    // Cut only for the first renderer that uses the mesh; later ones reuse the same drawables
    // under their own matrices.
    if (tiles.empty()) tiles = tiles_of(geometry_of(mesh, 0, 0));
    for (const auto& tile : tiles) geode->addDrawable(tile);
  } else {
    // A mesh the renderer owns itself is not cached, as its tiles serve this renderer alone.
    for (const auto& tile : tiles_of(geometry_of(mesh, 0, 0))) geode->addDrawable(tile);
  }
  if (!r.properties.empty() || !r.receive_shadows) {
    // Set on the geode, below the node that carries the material, so the object's own values
    // replace the material's.
    osg::StateSet* block = geode->getOrCreateStateSet();
    properties(*block, r.properties.colors, r.properties.floats, r.properties.textures);
    block->addUniform(new osg::Uniform("u_receive_shadows", r.receive_shadows ? 1.0f : 0.0f));
  }
  auto* node = new osg::MatrixTransform(to_osg(o.local_to_world()));
  node->addChild(geode);
  // One bit per layer, tested against a camera's culling mask: layer 3 gives 8, which a mask
  // without that bit skips.
  node->setNodeMask(1u << o.layer());
  node->setStateSet(material(r.material));
  root_->addChild(node);
  // The same node hangs under both roots, so its matrix and buffers are shared and not copied for
  // the shadow pass.
  if (r.cast_shadows) casters_->addChild(node);
}

// Still renderers of one material, layer and shadow flags drawn as one world-space geometry, as the player draws
// them: members in the order of their handles.
void Floor::build_batches() {
  struct Batch {
    // Handles are kept beside the members only for the sorting below.
    std::vector<std::pair<ComponentHandle, Member>> members;
    std::shared_ptr<Material> material;
    int layer;
    bool casts, receives;
  };
  std::vector<Batch> batches;
  for (const ComponentHandle& h : world_.singleton<RenderRegistry>().renderers) {
    auto* r = static_cast<const MeshRenderer*>(h.get());
    const Mesh* mesh = r ? r->resolved_mesh() : nullptr;
    // The counterpart of the test in build_renderers(): what that one skips for merging is taken
    // here.
    if (!mesh || dynamic_cast<const SkinnedMeshRenderer*>(r) || !merges(*r, mesh)) continue;
    const int layer = r->game_object().layer();
    auto b = std::find_if(batches.begin(), batches.end(), [&](const Batch& x) {
      // Materials are compared by pointer, so two equal but separate ones make two batches.
      return x.material == r->material && x.layer == layer && x.casts == r->cast_shadows &&
             x.receives == r->receive_shadows;
    });
    if (b == batches.end()) b = batches.insert(b, Batch{{}, r->material, layer, r->cast_shadows, r->receive_shadows});
    b->members.emplace_back(h, Member{mesh, r->game_object().local_to_world()});
  }
  for (Batch& b : batches) {
    std::sort(b.members.begin(), b.members.end(), [](const auto& x, const auto& y) {
      // Orders by index and then by generation, so the merged vertices do not depend on the
      // registry's order.
      return x.first.index != y.first.index ? x.first.index < y.first.index : x.first.generation < y.first.generation;
    });
    std::vector<Member> members;
    for (const auto& m : b.members) members.push_back(m.second);
    const bool metres = uv_metres(*b.material);
    auto* geode = new osg::Geode;
    // Merging comes before cutting, so a tile may hold triangles of several objects that stand
    // close together.
    for (const auto& tile : tiles_of(merged(members, metres))) geode->addDrawable(tile);
    osg::StateSet* s = geode->getOrCreateStateSet();
    s->addUniform(new osg::Uniform("u_receive_shadows", b.receives ? 1.0f : 0.0f));
    // 2 says that uvs and tangents in metres are already in the vertices. Set below the material,
    // it replaces the value the material itself has for _UVMetres.
    s->addUniform(new osg::Uniform("_UVMetres", metres ? 2.0f : 0.0f));
    // The identity matrix, because merged() has already put the vertices in world space.
    auto* node = new osg::MatrixTransform;
    node->addChild(geode);
    node->setNodeMask(1u << b.layer);
    node->setStateSet(material(b.material));
    root_->addChild(node);
    if (b.casts) casters_->addChild(node);
  }
}

void Floor::build_particles() {
  const Camera* main = Camera::main_camera(world_);
  // Used when there is no main camera: the quads then face along the engine's default axes.
  Eye eye{Vec3(0.0f), vec_forward, vec_right, vec_up};
  if (main) {
    const SceneObject& o = main->game_object();
    eye = {o.position(), o.forward(), o.right(), o.up()};
  }
  for (const ComponentHandle& h : world_.singleton<RenderRegistry>().particles) {
    auto* p = static_cast<const ParticleSystem*>(h.get());
    if (!p || p->live_count() == 0) continue;
    auto* geode = new osg::Geode;
    // The corners are fixed in world space here, so the quads face the main camera as it stood
    // when the floor was built, and other cameras see the same quads.
    geode->addDrawable(particle_quads(*p, eye));
    geode->setCullingActive(false);
    geode->setNodeMask(1u << p->game_object().layer());
    // Particles go only under root_, not casters_, so they throw no shadows.
    geode->setStateSet(material(p->material()));
    root_->addChild(geode);
  }
}

// After the opaque scene and before the see-through one, at the far plane: shaded only where nothing covers it.
void Floor::build_skybox() {
  const auto& sky = world_.singleton<RenderSettings>().skybox;
  if (!sky) return;
  auto* geode = new osg::Geode;
  osg::Geometry* cube = geometry_of(make_cube(2.0f), 0, 0);
  geode->addDrawable(cube);
  geode->setCullingActive(false);
  // Switched off on the cube as well as above it, since a test of its bounds at any level could
  // drop a sky that should fill the view.
  cube->setCullingActive(false);
  osg::StateSet* s = geode->getOrCreateStateSet();
  s->setAttributeAndModes(shader("skybox"));
  // The cleared depth is 1.0, so a sky drawn at exactly that depth passes LEQUAL and would fail
  // LESS.
  s->setAttributeAndModes(new osg::Depth(osg::Depth::LEQUAL, 0.0, 1.0, false));
  // The cube is seen from inside, where its faces would be culled as back faces.
  s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
  // Bin 5 falls between OSG's opaque bin, 0, and its transparent bin, 10.
  s->setRenderBinDetails(5, "RenderBin");
  skybox_ = new osg::Group;
  skybox_->setCullingActive(false);
  skybox_->addChild(geode);
  // The material sits on the group and the skybox program on the geode below it, so the program
  // set there replaces the one from the material's shader.
  skybox_->setStateSet(material(sky));
}

// One depth map for the sun, focused ahead of the main camera, drawn before every camera.
void Floor::build_shadow() {
  const Camera* main = Camera::main_camera(world_);
  // Without a casting light no camera or map is made, and add_lights() has then already set
  // u_shadow_light to -1.
  if (!sun_) return;
  auto* map = new osg::Texture2D;
  map->setTextureSize(shadow_size, shadow_size);
  map->setInternalFormat(GL_DEPTH_COMPONENT24);
  map->setSourceFormat(GL_DEPTH_COMPONENT);
  map->setSourceType(GL_FLOAT);
  // Sampling gives the result of the depth comparison instead of the depth, and linear filtering
  // blends neighbouring results into softer edges.
  map->setShadowComparison(true);
  map->setShadowCompareFunc(osg::Texture::LEQUAL);
  map->setShadowTextureMode(osg::Texture::LUMINANCE);
  map->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
  map->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
  map->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_BORDER);
  map->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_BORDER);
  // Outside the map the border gives the farthest depth, so places it does not cover compare as
  // lit.
  map->setBorderColor(osg::Vec4(1, 1, 1, 1));
  auto* cam = new osg::Camera;
  cam->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
  cam->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  cam->setCullingMode(osg::CullSettings::VIEW_FRUSTUM_CULLING);
  cam->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
  // Far below the orders that add_camera() hands out from 0 upwards, so the map is ready before
  // the mirror or another view samples it.
  cam->setRenderOrder(osg::Camera::PRE_RENDER, -1000);
  cam->setViewport(0, 0, shadow_size, shadow_size);
  cam->setClearMask(GL_DEPTH_BUFFER_BIT);
  cam->attach(osg::Camera::DEPTH_BUFFER, map);
  cam->addChild(casters_);
  osg::StateSet* s = cam->getOrCreateStateSet();
  const auto forced = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
  // The override makes the caster program win over the program that each material sets further
  // down.
  s->setAttributeAndModes(program(caster_vertex, white_fragment), forced);
  // Pushes the stored depth slightly away from the light, more on steep slopes, so that surfaces
  // do not shadow themselves through rounding.
  s->setAttributeAndModes(new osg::PolygonOffset(2.0f, 4.0f), forced);
  s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
  const SceneObject& light = sun_->game_object();
  const osg::Vec3f dir = point(light.forward());
  // The focus lies 20 units ahead of the main camera, so more of the map falls on what it sees
  // than on what is behind it.
  const osg::Vec3f focus =
      main ? point(main->game_object().position() + main->game_object().forward() * (shadow_half_extent * 0.5f))
           : osg::Vec3f();
  // lookAt needs an up vector that is not parallel to the view. z is up in this frame, so a light
  // shining nearly straight down, such as (0, 0, -1), takes y instead.
  const osg::Vec3f up = std::abs(dir.z()) > 0.9f ? osg::Vec3f(0, 1, 0) : osg::Vec3f(0, 0, 1);
  osg::Matrixf view, projection;
  if (sun_->type == LightType::directional) {
    // The view starts 150 units back from the focus and reaches 300 deep, so casters up to 150
    // units on either side of it are caught.
    view = osg::Matrixf::lookAt(focus - dir * (shadow_depth * 0.5f), focus, up);
    const float e = shadow_half_extent;
    projection = osg::Matrixf::ortho(-e, e, -e, e, 0.0f, shadow_depth);
  } else {
    const osg::Vec3f p = point(light.position());
    view = osg::Matrixf::lookAt(p, p + dir, up);
    // The far plane is at least 0.2, so it stays beyond the near plane at 0.1 even for a light
    // with a tiny range.
    projection = osg::Matrixf::perspective(sun_->spot_angle, 1.0f, 0.1f, std::max(sun_->range, 0.2f));
  }
  cam->setViewMatrix(view);
  cam->setProjectionMatrix(projection);
  // Maps clip coordinates from -1..1 to the texture's 0..1: -1 gives 0 and 1 gives 1. OSG applies
  // the left factor first, so the shift comes before the halving.
  const osg::Matrixf bias = osg::Matrixf::translate(1, 1, 1) * osg::Matrixf::scale(0.5f, 0.5f, 0.5f);
  osg::StateSet* root = scene_->getOrCreateStateSet();
  // Set on the scene's root, so every camera's shaders get the same matrix; it takes positions in
  // the swapped world frame.
  root->addUniform(new osg::Uniform("u_shadow_matrix", view * projection * bias));
  root->setTextureAttribute(shadow_unit, map);
  scene_->addChild(cam);
}

// Render-to-texture cameras first, then by depth; a camera whose texture was not made is not drawn.
void Floor::build_cameras() {
  std::vector<const Camera*> order;
  for (const ComponentHandle& h : world_.singleton<RenderRegistry>().cameras) {
    auto* c = static_cast<const Camera*>(h.get());
    if (!c) continue;
    if (const auto& rt = c->target_texture; rt && (!rt->created || rt->width <= 0 || rt->height <= 0)) continue;
    if (c->target_texture) {
      // The occlusion camera is recognised by its target of 2 by 2 pixels; other cameras with a
      // target count as the mirror pass.
      const bool is_occlusion = c->target_texture->width == 2 && c->target_texture->height == 2;
      if (!(options_.passes & (is_occlusion ? occlusion : mirror))) continue;
    }
    order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(), [](const Camera* a, const Camera* b) {
    // Cameras with a target go first whatever their depth, since the views after them may sample
    // those textures. The stable sort keeps the registry's order for equal depths.
    const bool ta = a->target_texture != nullptr, tb = b->target_texture != nullptr;
    return ta != tb ? ta : a->depth < b->depth;
  });
  for (std::size_t i = 0; i < order.size(); ++i) add_camera(*order[i], static_cast<int>(i));
}

void Floor::add_camera(const Camera& c, int order) {
  auto* cam = new osg::Camera;
  cam->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
  cam->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  cam->setCullingMode(osg::CullSettings::VIEW_FRUSTUM_CULLING);
  if (c.clear_flags == CameraClear::skybox && skybox_) cam->addChild(skybox_);
  cam->addChild(root_);
  const bool clears = c.clear_flags == CameraClear::skybox || c.clear_flags == CameraClear::solid_color;
  // The remaining clear mode clears nothing and draws over what the earlier cameras left.
  cam->setClearMask(clears                                ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT
                    : c.clear_flags == CameraClear::depth ? GL_DEPTH_BUFFER_BIT
                                                          : 0);
  cam->setClearColor(color(c.background_color));
  cam->setCullMask(c.culling_mask);
  // Vertices arrive from root_ with y and z swapped; swap_yz undoes that, the engine's view
  // applies, and flip_z turns the result to GL's view down negative z. The projection below starts
  // with flip_z again, so the two cancel and the product equals the engine's projection times its
  // view.
  const osg::Matrixf view = to_osg(flip_z * c.view_matrix() * swap_yz);
  cam->setViewMatrix(view);
  cam->setProjectionMatrix(to_osg(c.projection_matrix() * flip_z));
  int w = width, h = height;
  if (const auto& rt = c.target_texture) {
    w = rt->width;
    h = rt->height;
    cam->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    cam->setRenderOrder(osg::Camera::PRE_RENDER, order);
    // The sample count comes from the render texture, with negative values taken as 0, which means
    // no multisampling.
    cam->attach(osg::Camera::COLOR_BUFFER, target(*rt), 0, 0, false, std::max(rt->anti_aliasing, 0), 0);
    cam->attach(osg::Camera::DEPTH_BUFFER, rt->depth_bits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16);
    if (rt->read_back) {
      auto* read = new ReadBack;
      read->texture = target(*rt);
      cam->setPostDrawCallback(read);
    }
  } else if (screen_) {
    // Into the single-sampled screen that the smoothing pass puts on the window.
    cam->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    // Starting at 1000 puts these after the cameras with textures of their own, whose orders count
    // up from 0: the third camera in the list gets 1002.
    cam->setRenderOrder(osg::Camera::PRE_RENDER, 1000 + order);
    cam->attach(osg::Camera::COLOR_BUFFER, screen_.get());
    cam->attach(osg::Camera::DEPTH_BUFFER, GL_DEPTH_COMPONENT24);
  } else {
    // Drawn straight onto the window, after the master camera has cleared it.
    cam->setRenderOrder(osg::Camera::POST_RENDER, order);
  }
  cam->setViewport(0, 0, w, h);
  osg::StateSet* s = cam->getOrCreateStateSet();
  s->addUniform(new osg::Uniform("u_view_inverse", osg::Matrixf::inverse(view)));
  s->addUniform(new osg::Uniform("u_viewport", osg::Vec2f(static_cast<float>(w), static_cast<float>(h))));
  const auto forced = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
  // A mirrored view reverses the winding on screen, so such a camera must take the other direction
  // as front, or it would show the insides of objects.
  s->setAttributeAndModes(
      new osg::FrontFace(c.invert_culling ? osg::FrontFace::COUNTER_CLOCKWISE : osg::FrontFace::CLOCKWISE), forced);
  // The occlusion camera's occluders unlit, black; the mirror with the sun alone, no shadow or normal map.
  if (c.silhouettes) s->setAttributeAndModes(program(caster_vertex, silhouette_fragment), forced);
  if (c.simple_lighting) s->setDefine("SIMPLE_LIGHTING", forced);
  scene_->addChild(cam);
}

void Floor::build_smoothing() {
  // A non-null screen_ is what sends the window cameras into this texture, so it has to be set
  // before build_cameras() runs.
  screen_ = screen_texture(bench_passes::screen_name, width, height);
  // Order 999 puts the smoothed picture on the window before the HUD at 1000, so the HUD is not
  // smoothed.
  osg::Camera* cam = overlay_camera(999, osg::Matrix::identity());
  // The corners run from -1 to 1, the whole of clip space, and smoothing_vertex passes them on
  // without a matrix.
  auto* quad = osg::createTexturedQuadGeometry(osg::Vec3(-1, -1, 0), osg::Vec3(2, 0, 0), osg::Vec3(0, 2, 0));
  auto* geode = new osg::Geode;
  geode->addDrawable(quad);
  osg::StateSet* s = geode->getOrCreateStateSet();
  s->setAttributeAndModes(program(smoothing_vertex, smoothing_fragment));
  s->setTextureAttribute(0, screen_.get());
  s->addUniform(new osg::Uniform("u_frame", 0));
  s->addUniform(new osg::Uniform("u_texel", osg::Vec2f(1.0f / width, 1.0f / height)));
  cam->addChild(geode);
  scene_->addChild(cam);
}

// Blended, textured glyph-sized quads in lines along the bottom of the screen and a panel, in as many draws and
// triangles as the GUI's.
void Floor::build_hud() {
  osg::Camera* cam = overlay_camera(1000, osg::Matrix::ortho2D(0, width, 0, height));
  auto* geode = new osg::Geode;
  const int draws = std::max(options_.hud_draws, 1);
  // Two triangles make a quad: 1200 triangles in 3 draws give 200 quads each. The division drops
  // remainders, and a draw has at least one quad.
  const int per_draw = std::max(options_.hud_triangles / 2 / draws, 1);
  constexpr float glyph_w = 8.0f, glyph_h = 14.0f;
  constexpr int per_line = 120;
  int glyph = 0;
  for (int d = 0; d < draws; ++d) {
    auto* corners = new osg::Vec3Array;
    auto* uv = new osg::Vec2Array;
    const auto quad = [&](float x, float y, float w, float h) {
      for (const osg::Vec2f& c : {osg::Vec2f(0, 0), osg::Vec2f(1, 0), osg::Vec2f(1, 1), osg::Vec2f(0, 1)}) {
        corners->push_back(osg::Vec3(x + c.x() * w, y + c.y() * h, 0.0f));
        uv->push_back(c);
      }
    };
    // The first draw opens with a panel the size of the help box the harbour opens with.
    if (d == 0) quad(350.0f, 264.0f, 580.0f, 256.0f);
    // The panel counts as one of the first draw's quads, so each draw ends up with the same
    // number. `glyph` runs on across draws, so a new draw continues the line.
    for (int q = d == 0 ? 1 : 0; q < per_draw; ++q, ++glyph) {
      // Cells are 10 wide and 18 high with 120 to a line: glyph 125 is column 5 of the second
      // line, at x = 70 and y = 38.
      quad(20.0f + static_cast<float>(glyph % per_line) * (glyph_w + 2.0f),
           20.0f + static_cast<float>(glyph / per_line) * (glyph_h + 4.0f), glyph_w, glyph_h);
    }
    auto* g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(corners);
    g->setTexCoordArray(0, uv);
    g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, static_cast<GLsizei>(corners->size())));
    geode->addDrawable(g);
  }
  osg::StateSet* s = geode->getOrCreateStateSet();
  s->setAttributeAndModes(program(hud_vertex, hud_fragment));
  // White texels with the shader's alpha of 0.7 make see-through white boxes; they cost the
  // sampling and blending of text without needing a font.
  s->setTextureAttribute(0, white_.get());
  s->addUniform(new osg::Uniform("tex", 0));
  s->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
  cam->addChild(geode);
  scene_->addChild(cam);
}

}  // namespace bench_floor
