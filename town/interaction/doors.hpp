#pragma once
// Doors that open by themselves while a body stands in their trigger volume and close, with
// sounds, once it has left; and the guide drawn at their open-pose markers.
#include "engine/audio/audio.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class door_opener : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<door_opener>& t);

  engine::ObjectRef closed_pos;
  engine::ObjectRef opened_pos;
  engine::ObjectRef DoorObject;
  float VitesseOuverture = 1.0f;
  float acceleration = 0.1f;
  engine::AudioClipRef clip_on_lock;
  engine::AudioClipRef clip_on_unlock;
  engine::AudioClipRef clip_on_move;
  float audio_volume = 1.0f;
  float min_distance = 1.0f;
  float pitch_random = 0.2f;

  void on_start() override;
  void on_body_entered();
  void on_body_stays();
  void on_body_left();

  bool is_closed() const { return closed; }
  float speed() const { return spid; }
  engine::AudioSource* emitter() const;

 private:
  engine::Task close_door();
  void random_pitch();
  void play(const engine::AudioClipRef& clip);
  // One motion of the door toward a pose by t; the rotation by spherical interpolation.
  void move_toward(const engine::SceneObject& pose, float t, bool pos, bool rot, bool scl);

  bool closed = true;
  bool pos_done = true;
  bool rot_done = true;
  bool scl_done = true;
  float spid = 1.0f;
};

enum class axes { X, Y, Z };
constexpr std::array<std::string_view, 3> enum_names(axes) { return {"X", "Y", "Z"}; }

class actor_mark : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<actor_mark>& t);

  axes ShowMarkOnAxis = axes::Z;
  float size = 1.0f;
  bool always_draw = false;

  void on_draw_guides() override;
};

}  // namespace town
