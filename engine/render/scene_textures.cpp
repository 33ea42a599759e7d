/*
 * Walks the components of every object the world hands out, then the skybox, and gathers their
 * image names into one list. A mesh renderer gives its material's textures first and then those of
 * its property block; a HUD image gives its single texture.
 */
#include "engine/render/scene_textures.hpp"

#include "engine/hud/hud.hpp"
#include "engine/render/material_files.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"

namespace engine {
namespace {

void add_images(std::vector<std::string>& out, const std::map<std::string, TextureRef>& textures) {
  for (const auto& [property, t] : textures) {
    // A render target gets its pixels by being drawn into, so its name is no image to decode.
    if (!t.render && !t.name.empty()) out.push_back(t.name);
  }
}

}  // namespace

std::vector<std::string> scene_texture_names(World& world) {
  std::vector<std::string> out;
  world.for_each_object([&](const SceneObject& o) {
    for (std::size_t i = 0; i < o.component_count(); ++i) {
      if (const auto* r = dynamic_cast<const MeshRenderer*>(o.component(i))) {
        // A renderer not enabled yet has only the name of the material it will draw with.
        const std::shared_ptr<Material> m =
            r->material || r->material_name.empty() ? r->material : load_material(world, r->material_name);
        if (m) add_images(out, m->textures);
        add_images(out, r->properties.textures);
      } else if (const auto* h = dynamic_cast<const HudImage*>(o.component(i)); h && !h->texture.empty()) {
        out.push_back(h->texture);
      }
    }
  });
  if (const auto* settings = world.find_singleton<RenderSettings>(); settings && settings->skybox) {
    add_images(out, settings->skybox->textures);
  }
  // Nothing removes duplicates: an image shared by three renderers is listed three times.
  return out;
}

}  // namespace engine
