#pragma once
// A seagull circling its origin: a random push renewed at random intervals, a spring pull back to
// the origin, damping, a limited turning rate and a bank into turns. It flaps ("fly") while it
// climbs and glides ("glide") while it descends, and now and then cries at its position.
#include "engine/anim/animation.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <vector>

namespace town {

class vol_mouette : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<vol_mouette>& t);

  std::vector<engine::AudioClipRef> sounds;
  float minSpeed = 10.0f;
  float turnSpeed = 2.0f;
  float randomFreq = 2.0f;
  float randomForce = 5.0f;
  float toOriginForce = 8.0f;
  float toOriginRange = 40.0f;
  float damping = 1.0f;
  float bankTurn = 45.0f;
  engine::ComponentRef<engine::Animation> animationComponent;

  void on_start() override;
  void on_update() override;

  // For tests and the inspector.
  engine::Vec3 current_velocity() const { return velocity; }
  engine::Vec3 origin_pull() const { return originPush; }
  float current_bank() const { return bank; }
  bool is_gliding() const { return gliding; }
  engine::SceneObject* origin() const { return origin_pos.get(); }

 private:
  engine::Task UpdateRandom();
  void flight_pose();
  void cry();

  engine::ObjectRef origin_pos;
  engine::Vec3 velocity{0.0f};
  engine::Vec3 randomPush{0.0f};
  engine::Vec3 originPush{0.0f};
  bool gliding = false;
  float bank = 0.0f;
  float speed = 0.0f;
  float f = 0.0f;
  float d = 0.0f;
  float up = 0.0f;
  engine::Vec3 forceV{0.0f};
  engine::Vec3 wantedVel{0.0f};
  engine::Vec3 diff{0.0f};
  engine::Vec3 myPosition{0.0f};
};

}  // namespace town
