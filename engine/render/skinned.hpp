#pragma once
// Skinned meshes drawn with their skeleton: a mesh whose vertices follow bones that are scene objects.
#include "engine/anim/animation.hpp"
#include "engine/assets/gltf.hpp"
#include "engine/render/render_model.hpp"

#include <map>
#include <string>

#include <memory>
#include <vector>

namespace engine {

// Shared assets held by a renderer: a clone shares them with the original. Scene files name meshes and
// materials through the renderer's asset-name fields, so these accept only null there.
template <class A>
struct SharedAssetCodec {
  static FieldError read(std::shared_ptr<A>& v, const Json& j, const FieldReader&) {
    if (!j.is_null()) return "set at run time, not in scene files";
    v.reset();
    return {};
  }
  static Json write(const std::shared_ptr<A>& v) { return v ? Json(v->name) : Json(nullptr); }
  static void copy(std::shared_ptr<A>& d, const std::shared_ptr<A>& s, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<std::shared_ptr<Mesh>> : SharedAssetCodec<Mesh> {};
template <>
struct FieldCodec<std::shared_ptr<Material>> : SharedAssetCodec<Material> {};

// The shared mesh is `own_mesh` and the shared material `material`: a skinned renderer draws like any
// mesh renderer, with its vertices moved by `bones`, whose bind poses the mesh holds.
class SkinnedMeshRenderer : public MeshRenderer, public BlendShapeTarget {
 public:
  static void describe(TypeBuilder<SkinnedMeshRenderer>& t);

  std::vector<ObjectRef> bones;
  ObjectRef root_bone;
  std::vector<float> blend_shape_weights;  // by the mesh's blend shape index, 0 to 100; missing ones 0

  std::shared_ptr<Mesh>& shared_mesh() { return own_mesh; }
  std::shared_ptr<Material>& shared_material() { return material; }

  // A shape the mesh lacks is left alone; the weight list grows to reach the shape.
  void set_blend_shape_weight(int shape, float weight) override;
  float blend_shape_weight(int shape) const;

  // One matrix per bind pose, from the mesh's space at binding to the renderer's object space as the
  // bones stand now; a missing bone gives the identity. `out` keeps its capacity from frame to frame.
  void bone_matrices(std::vector<Mat4>& out) const;
};

// Models read from glTF files under the content folder, once each; a file that cannot be read logs one
// line and gives none from then on, a mesh left out of a model logs one line.
class Models {
 public:
  std::shared_ptr<const SkinnedModel> get(World& world, const std::string& name);

 private:
  std::map<std::string, std::shared_ptr<const SkinnedModel>> models_;
};

// The model's nodes as scene objects under a new object `name`: each mesh drawn on its node's object
// by a skinned renderer whose bones are the node objects (a rigid mesh by a mesh renderer), with the
// material asset `material`. The model's clips go to an `Animation` on the new object, the first
// playing from the start.
SceneObject& instantiate_model(World& world, std::shared_ptr<const SkinnedModel> model, const std::string& name,
                               const std::string& material, SceneObject* parent = nullptr);

// The same under an existing object: the model's top nodes become its children.
void populate_model(World& world, const SkinnedModel& model, SceneObject& root, const std::string& material,
                    bool clips = true);

// A model file of the scene's assets made into children of this object: from a scene file before its
// references are resolved, so that other components name the model's objects (a bone) by path; added at
// run time, when first enabled. A copy of an instance keeps the objects its original brought.
class ModelInstance : public Component {
 public:
  static void describe(TypeBuilder<ModelInstance>& t);

  std::string model;
  std::string material_name;
  bool play_clips = true;  // false: an animator of the scene poses the model instead

  void on_fields_read() override { make(); }
  void on_enabled() override { make(); }

 private:
  void make();
  bool made_ = false;
};

}  // namespace engine
