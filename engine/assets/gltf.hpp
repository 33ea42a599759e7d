#pragma once
// Skinned models in glTF 2.0: a node tree, meshes skinned to nodes, morph targets and clips. Files come
// in through Assimp and go out through our own writer (the content generator's characters).
#include "engine/assets/assets.hpp"
#include "engine/assets/clip_data.hpp"
#include "engine/assets/mesh.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ModelNode {
  std::string name;
  int parent = -1;  // index of an earlier node, or -1 for a top node
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f};
};

struct ModelMesh {
  Mesh mesh;
  int node = -1;                           // the node that carries the mesh
  std::vector<int> bones;                  // per bind pose, the node of that bone; empty for a rigid mesh
  std::vector<float> blend_shape_weights;  // the file's default weights by shape, 0 to 100; empty: all 0
};

// Node transforms, meshes and clips in the engine's left-handed frame; clip curve paths name nodes by
// their names from the model's top nodes down ("hips/spine").
struct SkinnedModel {
  std::vector<ModelNode> nodes;  // parents before children
  std::vector<ModelMesh> meshes;
  std::vector<AnimationClip> clips;

  // "a/b/c" for node c under b under a top node a.
  std::string node_path(int node) const;
};

// The model in a glTF file (text .gltf with embedded or sibling buffers, or binary .glb). A file that
// cannot be read gives nullopt and the reason in `error`; a mesh whose skin is unusable (weights not
// summing to one, influences on a vertex or bone the mesh lacks) is left out with one line in `skipped`.
// Buffers named by the file must lie beside it or below: a name leading elsewhere refuses the file. So do
// nodes that form no trees or nest deeper than a scene may, and more JSON objects or nodes than `limits`.
std::optional<SkinnedModel> import_gltf(const std::filesystem::path& file, std::string& error,
                                        std::vector<std::string>& skipped, const ModelLimits& limits = {});

// The model as one self-contained glTF 2.0 text (buffers embedded). Blend shapes carry their last
// frame as the morph target; clips carry positions, rotations and scales with linear keys.
std::string write_gltf(const SkinnedModel& model);

}  // namespace engine
