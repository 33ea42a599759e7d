#pragma once
// Procedural meshes, with normals, uvs and clockwise front faces seen from outside.
#include "engine/assets/mesh.hpp"

namespace engine {

Mesh make_cube(float size = 1.0f);
// A square in the xz plane facing +y, centred on the origin, `subdivisions` quads along each side.
Mesh make_plane(float size = 10.0f, int subdivisions = 10);
Mesh make_sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// A unit square in the xy plane facing -z (towards a camera that looks along +z).
Mesh make_quad(float size = 1.0f);

}  // namespace engine
