/*
 * Registers the render component classes under fixed strings; these are spelled apart from the
 * class names, so renaming a class in C++ leaves its registered name as it was.
 */
#include "engine/render/register.hpp"

#include "engine/render/lod.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/skinned.hpp"

namespace engine {

void register_render_types() {
  register_type<Camera>("Camera");
  register_type<Light>("Light");
  register_type<MeshRenderer>("MeshRenderer");
  register_type<TerrainRenderer>("TerrainRenderer");
  register_type<ParticleSystem>("ParticleSystem");
  register_type<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  register_type<ModelInstance>("ModelInstance");
  register_type<LodGroup>("LodGroup");
}

}  // namespace engine
