#include "engine/render/skinned.hpp"

#include "engine/scene/world.hpp"

namespace engine {

void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& t) {
  using S = SkinnedMeshRenderer;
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

void SkinnedMeshRenderer::bone_matrices(std::vector<Mat4>& out) const {
  const Mesh* m = resolved_mesh();
  const std::size_t n = m ? m->bind_poses.size() : 0;
  out.resize(n);
  const Mat4 to_local = game_object().world_to_local();
  for (std::size_t i = 0; i < n; ++i) {
    const SceneObject* bone = i < bones.size() ? bones[i].get() : nullptr;
    out[i] = bone ? to_local * bone->local_to_world() * m->bind_poses[i] : Mat4(1.0f);
  }
}

void register_skinned_types() { register_type<SkinnedMeshRenderer>("SkinnedMeshRenderer"); }

}  // namespace engine
