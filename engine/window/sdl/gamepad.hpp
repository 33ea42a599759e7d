#pragma once
// The window hands the game controllers' events of its queue to the gamepad service.
#include <SDL.h>

namespace engine {

class World;

// Nothing when no gamepad service is installed.
void feed_gamepad_event(World& world, const SDL_Event& e);

}  // namespace engine
