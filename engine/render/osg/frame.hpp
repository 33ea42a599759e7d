#pragma once
// The one place where the engine's left-handed, y-up frame meets OpenSceneGraph's right-handed,
// z-up frame. Scene geometry stays in engine coordinates under one root transform that swaps y and
// z; cameras get the matching view and projection. Both swaps flip handedness once, so the
// picture and the screen winding of every triangle are those the engine's own matrices give.
#include "engine/core/math.hpp"

#include <osg/Matrixf>
#include <osg/Vec3f>
#include <osg/Vec4f>

namespace engine::osg_frame {

// glm and OSG share the memory layout of a matrix (OSG's row vectors, glm's column vectors).
osg::Matrixf to_osg(const Mat4& m);
// Engine world to OSG world: the root transform.
osg::Matrixf world_root();
// Engine view (world to left-handed camera space) to an OSG view (OSG world to right-handed eye).
osg::Matrixf view(const Mat4& engine_view);
// Engine projection (left-handed camera space) to an OSG projection (right-handed eye space).
osg::Matrixf projection(const Mat4& engine_projection);
osg::Vec3f point(Vec3 p);      // engine world point to OSG world
osg::Vec3f direction(Vec3 d);  // engine world direction to OSG world
osg::Vec4f color(Vec4 c);

}  // namespace engine::osg_frame
