#pragma once
// Turning a toon made of many skinned parts into one skinned mesh, and welding coincident vertices.
#include "engine/assets/atlas.hpp"
#include "engine/assets/mesh.hpp"
#include "engine/core/handles.hpp"
#include "engine/render/skinned.hpp"
#include "engine/scene/fwd.hpp"

#include <memory>
#include <span>
#include <vector>

namespace town {

// A part's place in a shared texture, as fractions of it.
using UvRect = engine::AtlasRect;

// Merges every shown skinned part of `toon` into the first and destroys the others' objects; the
// keeper is renamed "MergedSMR". Returns the merged mesh, or none (with one log line) when the toon
// has no shown skinned part or its parts are not skinned to one skeleton.
std::shared_ptr<engine::Mesh> BakeToonMesh(engine::SceneObject& toon);
// The same, with the parts' main textures (a white texel for a part without one) packed into one
// `atlas_side` square atlas that the merged material draws, each part's texture coordinates moved into
// its rectangle; the parts' texture scales and offsets are not kept. Images that do not fit log one
// line and nothing is merged.
std::shared_ptr<engine::Mesh> BakeToonMeshInAtlas(engine::SceneObject& toon, int atlas_side);

// Concatenates `meshes` (entries may be none) into one mesh "toonMsh" on `skinnedMeshRenderer`, which
// takes `material`, `bones` and no root bone. Every part must carry one bind pose per bone of `bones`
// and bone indices inside it; otherwise one log line and the renderer stays as it was. With `uvs`
// (one rectangle per mesh), each part's texture square is moved into its rectangle. Blend shapes meet
// by name; a part without a shape gets zero deltas in it. `baseBone` is not read.
void SkinnedMeshCombine(engine::SkinnedMeshRenderer& skinnedMeshRenderer, engine::ObjectRef baseBone,
                        std::shared_ptr<engine::Material> material, const std::vector<engine::ObjectRef>& bones,
                        std::span<const engine::Mesh* const> meshes, std::span<const UvRect> uvs = {});

// Vertices closer than sqrt(0.001) in one bucket of a grid of `bucketStep` become one; the mesh keeps
// only positions and triangles afterwards. `threshold` is not read: the closeness is fixed. Returns
// false and leaves the mesh as it was when `bucketStep` is not a positive number, a position is not
// finite, the grid would be finer than 2^31 buckets per axis, or a triangle names a missing vertex.
bool WeldVerts(engine::Mesh& mesh, float threshold, float bucketStep);

}  // namespace town
