#pragma once
// GLSL 1.20 programs for the named shaders, run in a compatibility context.
#include <osg/Program>
#include <osg/ref_ptr>

#include <map>
#include <string>

namespace engine {

// Texture units are fixed per property name, the same for every shader.
inline constexpr int shadow_map_unit = 7;
// -1 for a texture property no shader samples.
int texture_unit(const std::string& property);
const char* const* texture_properties();  // null-terminated list, in unit order

class ShaderLibrary {
 public:
  // The program of a named shader; a name no shader has gets the fallback's.
  osg::Program* get(const std::string& name);
  osg::Program* skybox() { return get("skybox"); }
  osg::Program* shadow_caster();

 private:
  std::map<std::string, osg::ref_ptr<osg::Program>> programs_;
  osg::ref_ptr<osg::Program> caster_;
};

}  // namespace engine
