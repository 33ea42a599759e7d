#include "engine/render/osg/frame.hpp"

#include <glm/gtc/type_ptr.hpp>

namespace engine::osg_frame {
namespace {

// Swaps y and z: engine (x right, y up, z forward) to OSG (x right, y forward, z up).
const Mat4& swap_yz() {
  static const Mat4 m(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
  return m;
}

// Negates z: left-handed camera space (looking along +z) to OpenGL eye space (looking along -z).
const Mat4& flip_z() {
  static const Mat4 m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
  return m;
}

}  // namespace

osg::Matrixf to_osg(const Mat4& m) { return osg::Matrixf(glm::value_ptr(m)); }
osg::Matrixf world_root() { return to_osg(swap_yz()); }
osg::Matrixf view(const Mat4& engine_view) { return to_osg(flip_z() * engine_view * swap_yz()); }
osg::Matrixf projection(const Mat4& engine_projection) { return to_osg(engine_projection * flip_z()); }
osg::Vec3f point(Vec3 p) { return {p.x, p.z, p.y}; }
osg::Vec3f direction(Vec3 d) { return {d.x, d.z, d.y}; }
osg::Vec4f color(Vec4 c) { return {c.x, c.y, c.z, c.w}; }

}  // namespace engine::osg_frame
