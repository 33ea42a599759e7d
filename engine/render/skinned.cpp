/*
 * Turns imported glTF models into scene objects and supplies the matrices that deform their
 * meshes. A model is loaded once per name and shared; populating an object then creates the nodes,
 * hangs the meshes on them, links bones by node index and, when asked, adds the clips. Once the
 * objects exist, skinning reads the bones' current transforms whenever the matrices are requested.
 */
#include "engine/render/skinned.hpp"

#include "engine/anim/animation.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/material_files.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace engine {

// A model's nodes become objects of the scene.
static_assert(default_max_model_depth == max_hierarchy_depth);

void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& t) {
  using S = SkinnedMeshRenderer;
  // A pointer to an inherited member has the base class's type, so each is cast to match the
  // builder of this class.
  t.field("mesh", static_cast<std::string S::*>(&MeshRenderer::mesh))
      .field("material_name", static_cast<std::string S::*>(&MeshRenderer::material_name))
      .field("cast_shadows", static_cast<bool S::*>(&MeshRenderer::cast_shadows))
      .field("receive_shadows", static_cast<bool S::*>(&MeshRenderer::receive_shadows))
      .field("shared_mesh", static_cast<std::shared_ptr<Mesh> S::*>(&MeshRenderer::own_mesh))
      .field("shared_material", static_cast<std::shared_ptr<Material> S::*>(&MeshRenderer::material))
      .field("bones", &S::bones)
      .field("root_bone", &S::root_bone)
      .field("blend_shape_weights", &S::blend_shape_weights);
}

void SkinnedMeshRenderer::set_blend_shape_weight(int shape, float weight) {
  const Mesh* m = resolved_mesh();
  if (!m || shape < 0 || shape >= static_cast<int>(m->blend_shapes.size())) return;
  // The list grows only as far as the shape being set: setting shape 2 on an empty list makes
  // three weights, the first two 0. Shapes past its end read as 0.
  if (blend_shape_weights.size() <= static_cast<std::size_t>(shape)) blend_shape_weights.resize(shape + 1, 0.0f);
  blend_shape_weights[shape] = weight;
}

float SkinnedMeshRenderer::blend_shape_weight(int shape) const {
  return shape >= 0 && shape < static_cast<int>(blend_shape_weights.size()) ? blend_shape_weights[shape] : 0.0f;
}

void SkinnedMeshRenderer::bone_matrices(std::vector<Mat4>& out) const {
  const Mesh* m = resolved_mesh();
  const std::size_t n = m ? m->bind_poses.size() : 0;
  out.resize(n);
  const Mat4 to_local = game_object().world_to_local();
  for (std::size_t i = 0; i < n; ++i) {
    const SceneObject* bone = i < bones.size() ? bones[i].get() : nullptr;
    // Read from right to left: the bind pose takes a vertex into the bone's space, the bone
    // carries it to the world, and `to_local` brings it into this object's space. A bone that is
    // missing or gone gives the identity, which leaves its vertices where the mesh has them.
    out[i] = bone ? to_local * bone->local_to_world() * m->bind_poses[i] : Mat4(1.0f);
  }
}

std::shared_ptr<const SkinnedModel> Models::get(World& world, const std::string& name) {
  if (auto it = models_.find(name); it != models_.end()) return it->second;
  // This creates the entry before loading, so a model that fails stays as null: later calls return
  // null at once, without another attempt or log line.
  std::shared_ptr<const SkinnedModel>& slot = models_[name];
  std::filesystem::path file;
  std::string error;
  std::vector<std::string> skipped;
  if (auto refused = world.singleton<Assets>().locate(name, file)) {
    world.log.linef("model \"{}\" not loaded: {}", name, *refused);
  } else if (auto model = import_gltf(file, error, skipped, world.singleton<Assets>().model_limits())) {
    slot = std::make_shared<const SkinnedModel>(std::move(*model));
  } else {
    world.log.linef("model \"{}\" not loaded: {}", name, error);
  }
  for (const std::string& line : skipped) world.log.linef("model \"{}\": {}", name, line);
  return slot;
}

namespace {

// The model's clips on an animation of its top object, the first one played from the start: their
// curves name the nodes from the model's top nodes down, which are the top object's children.
void add_clips(SceneObject& root, const SkinnedModel& model) {
  Animation& a = root.add_component<Animation>();
  for (const AnimationClip& c : model.clips) a.clips.push_back({c.name, std::make_shared<const AnimationClip>(c)});
  // Needs at least one clip; the caller checks for that.
  a.clip = a.clips.front();
}

// A clone of an instance comes with the model's top objects: making them again would double the model.
bool already_holds(const SceneObject& root, const SkinnedModel& model) {
  // Only the first node without a parent is looked for, by name, so a child of that name counts as
  // the model being there already.
  const auto top =
      std::find_if(model.nodes.begin(), model.nodes.end(), [](const ModelNode& n) { return n.parent < 0; });
  return top != model.nodes.end() && root.find_child(top->name);
}

}  // namespace

SceneObject& instantiate_model(World& world, std::shared_ptr<const SkinnedModel> model, const std::string& name,
                               const std::string& material, SceneObject* parent) {
  SceneObject& root = world.create_object(name, parent);
  populate_model(world, *model, root, material);
  return root;
}

void populate_model(World& world, const SkinnedModel& model, SceneObject& root, const std::string& material,
                    bool clips) {
  const std::shared_ptr<Material> shared = material.empty() ? nullptr : load_material(world, material);
  std::vector<ObjectRef> objects;
  for (const ModelNode& n : model.nodes) {
    // A parent must come before its children in the list, since only nodes already made can be
    // found. Node 3 naming parent 5 sees three objects so far and is placed under the root
    // instead.
    SceneObject* up = n.parent >= 0 && n.parent < static_cast<int>(objects.size()) ? objects[n.parent].get() : &root;
    SceneObject& o = world.create_object(n.name, up);
    o.set_local_position(n.position);
    o.set_local_rotation(n.rotation);
    o.set_local_scale(n.scale);
    // One entry per node in the same order, so the node indices of meshes and bones can be used
    // here directly.
    objects.push_back(o.ref());
  }
  for (const ModelMesh& mm : model.meshes) {
    SceneObject* o = mm.node >= 0 && mm.node < static_cast<int>(objects.size()) ? objects[mm.node].get() : &root;
    // Each call copies the geometry, so two instances of one model do not share mesh objects; the
    // material is shared among the meshes of one call.
    auto mesh = std::make_shared<Mesh>(mm.mesh);
    // Without bones or blend shapes nothing deforms the mesh, so a plain renderer is enough.
    if (mm.bones.empty() && mm.mesh.blend_shapes.empty()) {
      MeshRenderer& r = o->add_component<MeshRenderer>();
      r.own_mesh = std::move(mesh);
      r.material_name = material;
      r.material = shared;
      continue;
    }
    SkinnedMeshRenderer& r = o->add_component<SkinnedMeshRenderer>();
    r.own_mesh = std::move(mesh);
    r.material_name = material;
    r.material = shared;
    // A bad index still adds an empty reference: dropping it would shift the later bones away from
    // their bind poses, which are matched by position.
    for (int b : mm.bones) r.bones.push_back(b >= 0 && b < static_cast<int>(objects.size()) ? objects[b] : ObjectRef{});
    r.root_bone = r.bones.empty() ? ObjectRef{} : r.bones.front();
    r.blend_shape_weights = mm.blend_shape_weights;
  }
  if (clips && !model.clips.empty()) add_clips(root, model);
}

void ModelInstance::describe(TypeBuilder<ModelInstance>& t) {
  t.field("model", &ModelInstance::model)
      .field("material_name", &ModelInstance::material_name)
      .field("play_clips", &ModelInstance::play_clips);
}

void ModelInstance::make() {
  if (made_ || model.empty()) return;
  // Set before loading, so a model that fails is not tried again by this component. An empty name
  // returns earlier and leaves the flag clear, so a name given later still works.
  made_ = true;
  const auto m = world().singleton<Models>().get(world(), model);
  if (!m || already_holds(game_object(), *m)) return;
  populate_model(world(), *m, game_object(), material_name, play_clips);
}

}  // namespace engine
