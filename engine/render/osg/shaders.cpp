#include "engine/render/osg/shaders.hpp"

#include "engine/render/shader_files.hpp"
#include "engine/scene/world.hpp"

#include <osg/Notify>
#include <osg/Shader>

#include <sstream>

namespace engine {
namespace {

const char* const texture_names[] = {"_MainTex", "_BumpMap", "_ReflMap", "_ConditionTex", "_Grass",
                                     "_Sand",    "_Rock",    "_MapTex",  nullptr};

// Built in, so that they draw whatever the shader files hold.
const char* const vertex_plain = R"(#version 120
void main() { gl_Position = ftransform(); }
)";
const char* const fragment_fallback = R"(#version 120
void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";
// Casters follow their bones too, so a walking toon's shadow walks with it.
const char* const vertex_caster = R"(#version 120
#pragma import_defines(SKINNED, BLEND_SHAPES)
#ifdef SKINNED
uniform mat4 u_bones[64];
attribute vec4 a_bone_index;
attribute vec4 a_bone_weight;
#endif
#ifdef BLEND_SHAPES
uniform vec4 u_shape_weights;
attribute vec3 a_shape_delta0;
attribute vec3 a_shape_delta1;
attribute vec3 a_shape_delta2;
attribute vec3 a_shape_delta3;
#endif
void main() {
  vec4 v = gl_Vertex;
#ifdef BLEND_SHAPES
  v.xyz += u_shape_weights.x * a_shape_delta0 + u_shape_weights.y * a_shape_delta1 +
           u_shape_weights.z * a_shape_delta2 + u_shape_weights.w * a_shape_delta3;
#endif
#ifdef SKINNED
  v = (u_bones[int(a_bone_index.x)] * a_bone_weight.x + u_bones[int(a_bone_index.y)] * a_bone_weight.y +
       u_bones[int(a_bone_index.z)] * a_bone_weight.z + u_bones[int(a_bone_index.w)] * a_bone_weight.w) * v;
#endif
  gl_Position = gl_ModelViewProjectionMatrix * v;
}
)";
const char* const fragment_caster = R"(#version 120
void main() { gl_FragColor = vec4(1.0); }
)";

// Black, with the material's colour alpha, so that a see-through occluder still lets part of the background show.
const char* const fragment_silhouette = R"(#version 120
uniform vec4 _Color;
void main() { gl_FragColor = vec4(0.0, 0.0, 0.0, _Color.a); }
)";

osg::Program* make_program(const std::string& name, const std::string& vertex, const std::string& fragment) {
  auto* p = new osg::Program;
  p->setName(name);
  p->addShader(new osg::Shader(osg::Shader::VERTEX, vertex));
  p->addShader(new osg::Shader(osg::Shader::FRAGMENT, fragment));
  p->addBindAttribLocation("a_bone_index", skin_index_attribute);
  p->addBindAttribLocation("a_bone_weight", skin_weight_attribute);
  for (unsigned i = 0; i < max_drawn_shapes; ++i) {
    p->addBindAttribLocation("a_shape_delta" + std::to_string(i), shape_delta_attributes[i]);
    p->addBindAttribLocation("a_shape_normal" + std::to_string(i), shape_normal_attributes[i]);
  }
  return p;
}

// The first line of what the driver said about the stage that failed, else about the link.
std::string build_error(const osg::Program& p, osg::State& state) {
  std::string log;
  for (unsigned i = 0; i < p.getNumShaders() && log.empty(); ++i) {
    if (const osg::Shader::PerContextShader* pcs = p.getShader(i)->getPCS(state)) pcs->getInfoLog(log);
  }
  if (log.empty()) p.getGlProgramInfoLog(state.getContextID(), log);
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line) && line.find_first_not_of(" \t\r") == std::string::npos) {
  }
  return line.empty() ? "no log" : line;
}

// Compiles and links now, so that a program that fails is known before anything draws with it. The driver's
// full report is left out of the process's output: the log line names the shader and the first error.
bool builds(osg::Program& p, osg::State& state) {
  const osg::NotifySeverity level = osg::getNotifyLevel();
  osg::setNotifyLevel(osg::FATAL);
  p.compileGLObjects(state);
  osg::setNotifyLevel(level);
  const osg::Program::PerContextProgram* pcp = p.getPCP(state);
  return pcp && pcp->isLinked();
}

}  // namespace

int texture_unit(const std::string& property) {
  for (int i = 0; texture_names[i]; ++i) {
    if (property == texture_names[i]) return i;
  }
  return -1;
}

const char* const* texture_properties() { return texture_names; }

osg::Program* ShaderLibrary::get(World& world, osg::State& state, const std::string& name) {
  auto it = programs_.find(name);
  if (it != programs_.end()) return it->second.get();
  osg::Program* p = build(world, state, name);
  programs_[name] = p;
  return p;
}

osg::Program* ShaderLibrary::build(World& world, osg::State& state, const std::string& name) {
  ShaderInfo* info = world.singleton<ShaderList>().find(world, name);
  if (!info || !info->readable || info->vertex.empty()) return fallback();
  osg::ref_ptr<osg::Program> p = make_program(name, info->vertex, info->fragment);
  if (builds(*p, state)) return p.release();
  world.log.linef("shader \"{}\" does not build ({}): drawn with the fallback shader", name, build_error(*p, state));
  info->builds = false;
  return fallback();
}

osg::Program* ShaderLibrary::fallback() {
  if (!fallback_) fallback_ = make_program(fallback_shader, vertex_plain, fragment_fallback);
  return fallback_.get();
}

osg::Program* ShaderLibrary::shadow_caster() {
  if (!caster_) caster_ = make_program("shadow_caster", vertex_caster, fragment_caster);
  return caster_.get();
}

osg::Program* ShaderLibrary::silhouette() {
  if (!silhouette_) silhouette_ = make_program("silhouette", vertex_caster, fragment_silhouette);
  return silhouette_.get();
}

}  // namespace engine
