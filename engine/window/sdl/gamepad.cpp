/*
 * Feeds the state of one game controller into the input each frame. Plugging and unplugging arrive
 * as SDL events: begin_frame takes them from the queue itself when SDL's video is not running, and
 * otherwise feed_gamepad_event passes them in. Both lead to handle, which opens a controller when
 * none is held and looks for another when the held one goes. Buttons and axes are polled, not
 * taken from events.
 */
#include "engine/window/sdl/gamepad.hpp"

#include "engine/input/input.hpp"
#include "engine/scene/world.hpp"
#include "engine/window/window.hpp"

#include <algorithm>

namespace engine {
namespace {

// begin_frame casts one index to both SDL's enum and the engine's, so the counts must agree.
static_assert(pad_button_count == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, "buttons in SDL's order");
static_assert(pad_axis_count == SDL_CONTROLLER_AXIS_MAX, "axes in SDL's order");

float axis_value(Sint16 v, bool up_positive) {
  // Sint16 reaches one step further down than up: -32768 / 32767 falls just below -1 and is
  // clamped. SDL's vertical axes grow downwards, so a stick pushed fully up reads -32768 and comes
  // out as 1.
  const float f = std::max(-1.0f, static_cast<float>(v) / 32767.0f);
  return up_positive ? -f : f;
}

// The first game controller plugged in drives the input; another one takes over when it is pulled out.
class GamepadService : public Service {
 public:
  ~GamepadService() override {
    // The controller is closed before its subsystem is shut down.
    if (pad_) SDL_GameControllerClose(pad_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // Installed after the window and before the input, so that the states read become this frame's input.
  void begin_frame(World& world) override {
    // Without a window no one else takes SDL's events.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      SDL_PumpEvents();
      SDL_Event e;
      while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED) > 0) {
        handle(world, e);
      }
      // Nothing here reads the other joystick and controller events, so they are dropped to keep
      // them from piling up in the queue.
      SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    }
    Input* input = world.find_service<Input>();
    if (!input || !pad_) return;
    for (int b = 0; b < pad_button_count; ++b) {
      const bool down = SDL_GameControllerGetButton(pad_, static_cast<SDL_GameControllerButton>(b)) != 0;
      input->feed_pad_button(static_cast<PadButton>(b), down);
    }
    for (int a = 0; a < pad_axis_count; ++a) {
      const bool vertical = a == SDL_CONTROLLER_AXIS_LEFTY || a == SDL_CONTROLLER_AXIS_RIGHTY;
      const Sint16 v = SDL_GameControllerGetAxis(pad_, static_cast<SDL_GameControllerAxis>(a));
      input->feed_pad_axis(static_cast<PadAxis>(a), axis_value(v, vertical));
    }
  }

  void handle(World& world, const SDL_Event& e) {
    // For an added device, which is a device index, as open expects; for a removed one it is an
    // instance id, compared with the held pad's below.
    if (e.type == SDL_CONTROLLERDEVICEADDED && !pad_) open(world, e.cdevice.which);
    if (e.type != SDL_CONTROLLERDEVICEREMOVED || !pad_) return;
    if (e.cdevice.which != SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_))) return;
    world.log.linef("gamepad unplugged: {}", name());
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    if (Input* input = world.find_service<Input>()) input->feed_pad_connected(false);
    // pad_ is null by now, and the loop ends at the first controller that opens.
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
      if (SDL_IsGameController(i)) open(world, i);
    }
  }

 private:
  void open(World& world, int device_index) {
    pad_ = SDL_GameControllerOpen(device_index);
    if (!pad_) {
      world.log.linef("gamepad not opened: {}", SDL_GetError());
      return;
    }
    world.log.linef("gamepad: {}", name());
    if (Input* input = world.find_service<Input>()) input->feed_pad_connected(true);
  }

  const char* name() const {
    const char* n = SDL_GameControllerName(pad_);
    return n ? n : "unnamed";
  }

  SDL_GameController* pad_ = nullptr;
};

}  // namespace

bool open_gamepads(World& world) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    world.log.linef("no gamepads: {}", SDL_GetError());
    return false;
  }
  // Reached only when the subsystem started, so the destructor's quit has its matching start. SDL
  // announces controllers already plugged in as added devices, so no scan is needed here.
  world.add_service<GamepadService>();
  return true;
}

void feed_gamepad_event(World& world, const SDL_Event& e) {
  if (e.type != SDL_CONTROLLERDEVICEADDED && e.type != SDL_CONTROLLERDEVICEREMOVED) return;
  // Without an installed service the event is ignored.
  if (GamepadService* pads = world.find_service<GamepadService>()) pads->handle(world, e);
}

}  // namespace engine
