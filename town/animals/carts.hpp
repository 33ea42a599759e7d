#pragma once
// Carts and what pulls them. A puller's `cart_creator` copies a cart template at the puller when it
// is enabled and removes the copy when it is disabled; the cart's `attach_cart_to_moving_GO` moves
// the cart's bodies so that its hitch ("_attache") lands on the puller, then pins the hitch there at
// every physics step, and the template's joints make the rest follow. `cart_puller` pins an object
// to another's position; `movahed` pushes an object forward at a constant speed.
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class cart_creator : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<cart_creator>& t);

  engine::ObjectRef cart_template;
  engine::Vec3 InitialAngles{0.0f};

  engine::SceneObject* cart() const { return new_cart.get(); }

  void on_start() override;
  void on_enabled() override;
  void on_disabled() override;

 private:
  void make_cart();

  engine::ObjectRef new_cart;
  bool removing_ = false;  // no template: the puller goes at the end of the frame
  bool started_ = false;
};

class attach_cart_to_moving_GO : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<attach_cart_to_moving_GO>& t);

  engine::ObjectRef Tracteur;

  engine::SceneObject* hitch() const { return attache.get(); }

  void on_created() override;
  void on_physics_step() override;

 private:
  void align();

  engine::ObjectRef attache;
  bool run_once_after_start = true;
};

class cart_puller : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<cart_puller>& t);

  engine::ObjectRef parent_puller;

  void on_physics_step() override;
};

class movahed : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<movahed>& t);

  float vitesse = 1.0f;  // tenths of a unit per second

  void on_update() override;
};

}  // namespace town
