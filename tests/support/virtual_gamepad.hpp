#pragma once
// A game controller that exists only in SDL: plugged in, its sticks and buttons set, pulled out, as a
// visitor's pad would be, so that the gamepad service reads it through SDL's own game-controller path.
#include <SDL.h>

namespace testing_support {

class VirtualGamepad {
 public:
  VirtualGamepad() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) joystick_ready_ = true;
    plug_in();
  }
  ~VirtualGamepad() {
    pull_out();
    if (joystick_ready_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  VirtualGamepad(const VirtualGamepad&) = delete;
  VirtualGamepad& operator=(const VirtualGamepad&) = delete;

  bool plugged_in() const { return joystick_ != nullptr; }
  void plug_in() {
    if (!joystick_ready_ || joystick_) return;
    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index >= 0) joystick_ = SDL_JoystickOpen(index);
  }
  void pull_out() {
    if (!joystick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
  // SDL's raw values: sticks -32768..32767 with down and right positive.
  void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }

 private:
  bool joystick_ready_ = false;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace testing_support
