#pragma once
// The floor's geometry, made from the harbour's meshes the way the player lays them out for the GL, so that each
// pass draws the same draws and triangles: large meshes cut into tiles that every camera culls to its own view,
// terrain tiles at levels of detail by the distance from the main camera's eye, still renderers merged per
// material in world space, particles as quads facing the main camera.
#include "engine/assets/mesh.hpp"
#include "engine/core/math.hpp"
#include "engine/render/particles.hpp"

#include <osg/Geometry>
#include <osg/ref_ptr>

#include <vector>

namespace bench_floor {

using Tiles = std::vector<osg::ref_ptr<osg::Geometry>>;

// Skinned meshes also carry their bone indices and weights, at the attribute locations given.
osg::Geometry* geometry_of(const engine::Mesh& mesh, unsigned bone_index_attribute, unsigned bone_weight_attribute);
Tiles tiles_of(osg::ref_ptr<osg::Geometry> whole);
// `eye` is in the mesh's own frame; each level is drawn while it lies within the level's range of a tile.
Tiles terrain_tiles_of(osg::ref_ptr<osg::Geometry> whole, osg::Vec3f eye);

struct Member {
  const engine::Mesh* mesh;
  engine::Mat4 to_world;
};
// One geometry in world space; with `uv_metres` its uvs and tangents in metres come with the vertices.
osg::Geometry* merged(const std::vector<Member>& members, bool uv_metres);

struct Eye {
  engine::Vec3 position, forward, right, up;
};
// The live particles as quads facing the eye, farthest first when they blend by alpha.
osg::Geometry* particle_quads(const engine::ParticleSystem& p, const Eye& eye);

}  // namespace bench_floor
