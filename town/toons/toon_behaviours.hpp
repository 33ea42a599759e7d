#pragma once
// What toons carry at run time: head turning toward the observer, a random hair colour, a log line,
// and a holder of part indices.
#include "engine/core/math.hpp"
#include "engine/render/skinned.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <string>
#include <vector>

namespace town {

class ToonLookat : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<ToonLookat>& t);

  float maxDist = 10.0f;
  engine::ObjectRef neckBone;
  float maxAngle = 60.0f;
  bool isLooking = false;
  engine::ObjectRef lookatTarget;
  engine::Vec3 preRotation{90.0f, 0.0f, 0.0f};
  bool onlyRotOnYGlobal = false;
  float reactionTime = 1.0f;

  void on_start() override;
  void on_late_update() override;

 private:
  float sqrMaxDist = 100.0f;
  engine::Vec3 lookatVector{0.0f, 0.0f, 1.0f};
  engine::Quat lookatRot{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Quat interpolatedRot{1.0f, 0.0f, 0.0f, 0.0f};
  float lookatTimer = 0.0f;
  engine::Vec3 deltaPos{0.0f};
};

class PerToonProperties : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<PerToonProperties>& t);

  bool randomColor = false;
  std::string hairsColorVariants;  // the palette image
  engine::Vec4 hairsColor{0.0f, 0.0f, 0.0f, 1.0f};

  void on_start() override { RollNewHairsColor(); }
  // Picks a colour of the palette when `randomColor`, then gives the hair colour to the first skinned
  // renderer of the toon. A draw past the palette's edge reads its last column or row.
  void RollNewHairsColor();
};

class PerObjectProperty : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<PerObjectProperty>& t);

  std::string valueToChangeString = "_Color";
  bool VERBOSE = false;

  void on_start() override;
  void SetNewProps();

 private:
  engine::PropertyBlock block;
  engine::ComponentRef<engine::SkinnedMeshRenderer> skinned;
};

// A townsperson that walks from one random point of the navigation mesh to the next, its animator's
// "animSelect" on the walk while it moves.
class toon_random_walk : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<toon_random_walk>& t);

  float arrive_distance = 0.5f;
  int walk_anim = 1;
  int idle_anim = 0;

  void on_update() override;
};

class toon_maker : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<toon_maker>& t);

  std::vector<engine::ObjectRef> children;
  int toon_type = 0;
  int male_head_idx = 1, male_body_idx = 1, male_pants_idx = 1, male_hat_idx = 1, male_hair_idx = 1, male_beard_idx = 1;
  int female_head_idx = 1, female_body_idx = 1, female_pants_idx = 1, female_hat_idx = 1, female_hair_idx = 1;
  int child_head_idx = 1, child_body_idx = 1, child_pants_idx = 1, child_hat_idx = 1, child_hair_idx = 1;
  int eyes_idx = 1, shoes_idx = 1, hands_idx = 1;
  int accessory_a_idx = 1, accessory_b_idx = 1, accessory_c_idx = 1, special_toons_idx = 1;
};

}  // namespace town
