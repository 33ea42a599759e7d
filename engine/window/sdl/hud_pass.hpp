#pragma once
// The overlay: the HUD model (texts, images, buttons on active objects) and then the GUI pass's
// record, drawn with Dear ImGui over the finished frame.
#include <SDL.h>

struct ImDrawList;

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class World;
struct GuiCall;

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
  // The GUI pass's record, over the HUD.
  void draw_gui(World& world, ImDrawList& dl);
  void draw_picture(World& world, ImDrawList& dl, const GuiCall& c);

  bool ready_ = false;
  std::map<std::string, GlTexture> textures_;
  std::string shown_text_;  // the text being drawn, in the visitor's language; kept to spare an allocation a text
};

}  // namespace engine
