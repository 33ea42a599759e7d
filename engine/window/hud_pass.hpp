#pragma once
// The GUI pass: the HUD model (texts, images, buttons on active objects) drawn with Dear ImGui over
// the finished frame.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class World;

class HudPass {
 public:
  bool init(SDL_Window* window, SDL_GLContext context);
  void shutdown();
  void process_event(const SDL_Event& e);
  void draw(World& world);

 private:
  struct GlTexture {
    unsigned id = 0;
    std::uint32_t version = 0;
  };
  unsigned texture(World& world, const std::string& name);

  bool ready_ = false;
  std::map<std::string, GlTexture> textures_;
};

}  // namespace engine
