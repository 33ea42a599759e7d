/*
 * Declares three separate scene components, each with its own state and its own lifecycle
 * overrides. The first does its per-frame work in the late update, the other two in the ordinary
 * update. None of them holds a member of another's type; objects to act on are held as object
 * references.
 */
#pragma once
// Helpers riding with the observer: whether it stands inside a building, lowering the camera under
// low ceilings, and the torch shown inside or at night.
#include "engine/core/math.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <cstdint>
#include <vector>

namespace town {

class tofwifoo : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<tofwifoo>& t);

  static constexpr float ray_length = 3.5f;

  std::uint32_t collision_layer = engine::all_layers;
  // Both masks start with every layer enabled, so narrowing what the rays meet is left to the
  // scene's values.
  std::uint32_t trig_layer = engine::all_layers;
  std::vector<engine::ObjectRef> gos_to_call;

  void on_start() override;
  void on_late_update() override;

  engine::Vec3 V1{0.0f};
  engine::Vec3 V2{0.0f};
  engine::RaycastHit hit;
  bool we_are_inside = false;
  // Starts unequal to we_are_inside, so a comparison of the two finds a difference even before the
  // first detection.
  bool prev_state = true;

 private:
  bool ray_hits_inside(engine::PhysicsWorld& physics, engine::Vec3 direction, bool& hit_anything);
  void tell_if_changed();
};

class baisse_la_tete : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<baisse_la_tete>& t);

  // Bit 0 alone, which selects layer 0.
  std::uint32_t hit_layer_mask = 1u << 0;
  float longueur_ray = 0.3f;
  float vitesse_move_camera = 2.0f;
  engine::ObjectRef cam;
  float delta = 0.0f;

  void on_start() override;
  void on_update() override;

  engine::Vec3 original_pos{0.0f};
  engine::Vec3 cam_local_pos{0.0f};
  engine::RaycastHit h;
};

class torch_handler : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<torch_handler>& t);

  engine::ObjectRef go_to_set;
  bool inside = false;
  bool night = false;

  void on_update() override;
  void say_we_are_inside(bool in);
  void say_we_are_at_night(bool daytime);
};

}  // namespace town
