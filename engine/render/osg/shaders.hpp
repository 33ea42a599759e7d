#pragma once
// GLSL 1.20 programs for the named shaders of the world's shader list, run in a compatibility context.
#include <osg/Program>
#include <osg/State>
#include <osg/ref_ptr>

#include <map>
#include <string>

namespace engine {

class World;

// Texture units are fixed per property name, the same for every shader; the shadow map takes the unit after the
// last property's.
inline constexpr int shadow_map_unit = 8;
// Skinned vertices carry their bone indices and weights in these attributes; the surface shaders hold
// this many bone matrices.
inline constexpr unsigned skin_index_attribute = 6;
inline constexpr unsigned skin_weight_attribute = 7;
inline constexpr unsigned max_skin_bones = 64;
// The heaviest blend shapes of a skinned renderer, at most this many, ride in vertex attributes: their
// position and normal deltas in these, their weights (0 to 1) in the vec4 uniform `u_shape_weights`.
// The indices avoid those that some drivers alias to the fixed arrays the shaders read (0, 2, 3, 8, 9).
inline constexpr unsigned max_drawn_shapes = 4;
inline constexpr unsigned shape_delta_attributes[max_drawn_shapes] = {10, 11, 12, 13};
inline constexpr unsigned shape_normal_attributes[max_drawn_shapes] = {14, 15, 4, 5};
// -1 for a texture property no shader samples.
int texture_unit(const std::string& property);
const char* const* texture_properties();  // null-terminated list, in unit order

// The screen's edge smoothing (GLSL 1.20): a full-screen pass over the single-sampled frame in `u_frame`, one
// pixel being `u_texel` in its texture coordinates; the vertex stage takes the quad's corners in clip space.
const char* screen_smoothing_vertex();
const char* screen_smoothing_fragment();

class ShaderLibrary {
 public:
  // The program of a named shader, built on first use. A name the list lacks, a file that could not be read
  // or GLSL that does not build gets the fallback's program; the last logs one line and marks the shader as
  // unsupported in the list.
  osg::Program* get(World& world, osg::State& state, const std::string& name);
  osg::Program* fallback();
  osg::Program* shadow_caster();
  osg::Program* silhouette();

 private:
  osg::Program* build(World& world, osg::State& state, const std::string& name);

  std::map<std::string, osg::ref_ptr<osg::Program>, std::less<>> programs_;
  osg::ref_ptr<osg::Program> fallback_;
  osg::ref_ptr<osg::Program> caster_;
  osg::ref_ptr<osg::Program> silhouette_;
};

}  // namespace engine
