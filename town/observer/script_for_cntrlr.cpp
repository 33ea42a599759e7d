/*
 * Each update reads touch or desktop input into a pitch angle, a yaw step and a velocity, then
 * turns the camera and the body, applies gravity and moves the character controller. The collision
 * flags from that move decide in the next update whether the walker is on the ground. Message
 * handlers change the mode, speed, position and joystick finger between updates.
 */
#include "town/observer/script_for_cntrlr.hpp"

#include "engine/hud/hud.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <algorithm>
#include <cmath>

namespace town {
namespace {

// Offsets inside the zone count as none; beyond it the offset starts again from zero.
float outside_dead_zone(float offset, float zone) {
  if (std::fabs(offset) < zone) return 0.0f;
  return offset < 0.0f ? offset + zone : offset - zone;
}

// Negated x, so a growing rotationY turns the camera opposite to a positive angle about +x.
const engine::Vec3 pitch_axis{-1.0f, 0.0f, 0.0f};

}  // namespace

void script_for_cntrlr::describe(engine::TypeBuilder<script_for_cntrlr>& t) {
  t.field("speed", &script_for_cntrlr::speed)
      .field("rot_speed_X", &script_for_cntrlr::rot_speed_X)
      .field("rot_speed_Y", &script_for_cntrlr::rot_speed_Y)
      .field("jump_powah", &script_for_cntrlr::jump_powah)
      .field("gravite", &script_for_cntrlr::gravite)
      .field("cam_minimumY", &script_for_cntrlr::cam_minimumY)
      .field("cam_maximumY", &script_for_cntrlr::cam_maximumY)
      .field("rot_speed_divisor", &script_for_cntrlr::rot_speed_divisor)
      .field("joy_divisor", &script_for_cntrlr::joy_divisor)
      .field("zone_morte", &script_for_cntrlr::zone_morte)
      .handler<&script_for_cntrlr::set_player_stuck_mode>(msg::set_player_stuck_mode)
      .handler<&script_for_cntrlr::set_walk_speed>(msg::set_walk_speed)
      .handler<&script_for_cntrlr::set_player_fly_mode>(msg::set_player_fly_mode)
      .handler<&script_for_cntrlr::set_player_pos>(msg::set_player_pos)
      .handler<&script_for_cntrlr::set_joy_pressed>(msg::set_joy_pressed)
      .handler<&script_for_cntrlr::set_joy_released>(msg::set_joy_released);
}

void script_for_cntrlr::on_start() {
  if (auto* body = game_object().get_component<engine::CharacterController>()) {
    char_controller.handle = body->handle();
  }
  if (engine::Camera* main = engine::Camera::main_camera(world())) cam = main->game_object().ref();
  // Kept so that set_walk_speed(-1) can return to the speed the scene gave.
  normal_speed = speed;
  // With the defaults the zone becomes 1 / 4 = 0.25 on each axis. This happens once, so a later
  // change of joy_divisor does not rescale it.
  zone_morte /= joy_divisor;
}

void script_for_cntrlr::on_update() {
  // Leaves before gravity and the move as well, so a stuck observer hangs where it is, even in
  // mid-air.
  if (stuck) return;
  if (const engine::Input* input = world().find_service<engine::Input>()) {
    if (input->touch_supported()) {
      touch_input(*input);
    } else {
      desktop_input(*input);
    }
  }
  // Pitch is an accumulated angle that replaces the camera's local rotation, while the yaw below
  // is a step multiplied onto the body's rotation. rotationX must therefore hold only this frame's
  // turn.
  if (engine::SceneObject* c = cam.get()) c->set_local_rotation(engine::angle_axis(rotationY, pitch_axis));
  engine::SceneObject& self = game_object();
  self.set_rotation(self.rotation() * engine::angle_axis(rotationX, engine::vec_up));
  const float dt = world().time.delta_time;
  // On the ground each input step rewrites move_dir, so this small downward pull keeps the body
  // touching the floor. In the air it accumulates: a jump at 3 with gravity 10 stops rising after
  // 0.3 s.
  if (!fly_mode) move_dir.y -= gravite * dt;
  if (engine::CharacterController* body = char_controller.get()) flags = body->move(move_dir * dt);
}

void script_for_cntrlr::touch_input(const engine::Input& input) {
  // Cleared first, or the last swipe would keep turning the body after the finger stops looking.
  rotationX = 0.0f;
  const auto& touches = input.touches();
  if (touches.empty()) {
    move_dir = engine::Vec3(0.0f);
    return;
  }
  bool look_done = false;
  bool joystick_done = false;
  for (const engine::Touch& t : touches) {
    // Any finger but the joystick's turns the view: a vertical swipe of 6 with speed 10 and
    // divisor 30 adds 2 to the pitch.
    if (t.finger_id != joy_finger) {
      rotationY = clamp_pitch(rotationY + t.delta_position.y * rot_speed_Y / rot_speed_divisor);
      rotationX = t.delta_position.x * rot_speed_X / rot_speed_divisor;
      look_done = true;
    } else if (!joystick_done && (fly_mode || on_ground())) {
      joystick_input(t.position);
      joystick_done = true;
    }
    if (look_done && joystick_done) break;
  }
}

void script_for_cntrlr::joystick_input(engine::Vec2 finger_pos) {
  const float dx = outside_dead_zone(finger_pos.x - joy_tap_pos.x, zone_morte.x);
  const float dy = outside_dead_zone(finger_pos.y - joy_tap_pos.y, zone_morte.y);
  // Cubing keeps the sign and makes small offsets gentle: 2 gives 8 / 4 = 2, while 3 gives 6.75,
  // cut to 4. Forward may reach 6 but backward only 2.
  fleches = engine::Vec3(std::clamp(dx * dx * dx / joy_divisor, -4.0f, 4.0f), 0.0f,
                         std::clamp(dy * dy * dy / joy_divisor, -2.0f, 6.0f));
  move_dir = reference_for_moves().transform_direction(fleches);
}

void script_for_cntrlr::desktop_input(const engine::Input& input) {
  const bool fast = input.button("Run");
  // A walker in the air keeps its velocity, so it cannot steer and its fall can build up.
  if (fly_mode || on_ground()) {
    fleches = engine::Vec3(input.axis("Horizontal"), 0.0f, input.axis("Vertical"));
    const float factor = fast ? (fly_mode ? 5.0f : 3.0f) : 1.0f;
    move_dir = reference_for_moves().transform_direction(fleches) * speed * factor;
    // Set after the scaling, so running does not raise the jump.
    if (!fly_mode && input.button("Jump")) move_dir.y = jump_powah;
  }
  rotationY = clamp_pitch(rotationY + input.axis("Look Y") * rot_speed_Y);
  rotationX = input.axis("Look X") * rot_speed_X;
}

// Flying follows the camera, pitch included, so looking up and pressing forward climbs. Walking
// follows the body, as does flying when the camera is gone.
engine::SceneObject& script_for_cntrlr::reference_for_moves() const {
  if (fly_mode) {
    if (engine::SceneObject* c = cam.get()) return *c;
  }
  return game_object();
}

bool script_for_cntrlr::on_ground() const { return engine::has(flags, engine::CollisionFlags::below); }

float script_for_cntrlr::clamp_pitch(float angle) const {
  // One turn is taken off before the limits apply: 370 becomes 10 instead of being cut to 60.
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, cam_minimumY, cam_maximumY);
}

void script_for_cntrlr::set_player_stuck_mode(bool mode) { stuck = mode; }

void script_for_cntrlr::set_walk_speed(float spid) { speed = spid == -1.0f ? normal_speed : spid; }

void script_for_cntrlr::set_player_fly_mode(bool mode) { fly_mode = mode; }

void script_for_cntrlr::set_player_pos(engine::ObjectRef pos) {
  if (engine::SceneObject* p = pos.get()) game_object().set_position_and_rotation(p->position(), p->rotation());
}

void script_for_cntrlr::set_joy_pressed() {
  const engine::Input* input = world().find_service<engine::Input>();
  const engine::Hud* hud = world().find_service<engine::Hud>();
  if (!input || !hud) return;
  // The message does not say which finger it means, so the one that began over the HUD is looked
  // up. Its position becomes the joystick's centre; if several match, the last one wins.
  for (const engine::Touch& t : input->touches()) {
    if (t.phase == engine::TouchPhase::began && hud->over_hud(world(), t.position)) {
      joy_finger = t.finger_id;
      joy_tap_pos = t.position;
    }
  }
}

void script_for_cntrlr::set_joy_released() {
  joy_finger = -1;
  move_dir = engine::Vec3(0.0f);
}

}  // namespace town
