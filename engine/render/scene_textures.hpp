#pragma once
// The image textures a scene draws with, so that a renderer can decode them all once the scene has
// loaded rather than in the frame that first shows each.
#include <string>
#include <vector>

namespace engine {

class World;

// The image assets named by every object's renderer (its material, read now if it was not yet, and its
// property block; inactive objects and templates included), the skybox and the HUD images, in the order met.
std::vector<std::string> scene_texture_names(World& world);

}  // namespace engine
