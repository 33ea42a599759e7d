#pragma once
// Walks the observer under gravity with collisions and turns its view, from the touch joystick and
// touch look on mobile devices or from keys and mouse on desktops; flies freely in fly mode.
#include "engine/core/math.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace engine {
class Input;
}  // namespace engine

namespace town {

class script_for_cntrlr : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<script_for_cntrlr>& t);

  float speed = 3.0f;
  float rot_speed_X = 10.0f;
  float rot_speed_Y = 10.0f;
  float jump_powah = 3.0f;
  float gravite = 10.0f;
  float cam_minimumY = -60.0f;
  float cam_maximumY = 60.0f;
  float rot_speed_divisor = 30.0f;
  float joy_divisor = 4.0f;
  engine::Vec2 zone_morte{1.0f, 1.0f};

  void on_start() override;
  void on_update() override;

  void set_player_stuck_mode(bool mode);
  void set_walk_speed(float spid);
  void set_player_fly_mode(bool mode);
  void set_player_pos(engine::ObjectRef pos);
  void set_joy_pressed();
  void set_joy_released();

  float normal_speed = 0.0f;
  float rotationY = 0.0f;
  float rotationX = 0.0f;
  engine::Vec3 move_dir{0.0f};
  engine::Vec3 fleches{0.0f};
  engine::ObjectRef cam;
  engine::ComponentRef<engine::CharacterController> char_controller;
  engine::CollisionFlags flags{};
  bool fly_mode = false;
  bool stuck = false;
  int joy_finger = -1;
  engine::Vec2 joy_tap_pos{0.0f};

 private:
  bool on_ground() const;
  float clamp_pitch(float angle) const;
  void touch_input(const engine::Input& input);
  void desktop_input(const engine::Input& input);
  void joystick_input(engine::Vec2 finger_pos);
  engine::SceneObject& reference_for_moves() const;
};

}  // namespace town
