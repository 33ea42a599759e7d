/*
 * Creates carts behind pullers and keeps them attached. cart_creator copies the template, places
 * the copy and hands it a reference to the puller through Tracteur. From then on
 * attach_cart_to_moving_GO works from that reference in the physics steps: it shifts the cart's
 * bodies once and afterwards pins the hitch. References are looked up again at each use and tested
 * for null, so an object that has gone away just ends the work.
 */
#include "town/animals/carts.hpp"

#include "engine/physics/rigid_body.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace town {
namespace {

const std::string hitch_name = "_attache";

// The object and all its descendants, inactive ones included, in hierarchy order.
template <class F>
void walk(engine::SceneObject& o, F&& f) {
  f(o);
  for (std::size_t i = 0; i < o.child_count(); ++i) {
    if (engine::SceneObject* c = o.child(i)) walk(*c, f);
  }
}

}  // namespace

void cart_creator::describe(engine::TypeBuilder<cart_creator>& t) {
  t.field("cart_template", &cart_creator::cart_template).field("InitialAngles", &cart_creator::InitialAngles);
}

void cart_creator::on_start() {
  started_ = true;
  make_cart();
}

// While a scene loads, the template's objects may not be active yet, and a copy would take their
// inactive flags: the first cart waits for the start hook, after the whole scene is awake.
void cart_creator::on_enabled() {
  if (started_) make_cart();
}

void cart_creator::make_cart() {
  engine::SceneObject& self = game_object();
  engine::SceneObject* original = cart_template.get();
  // Removal is already requested at this point, so a further enable must not log or request it
  // again.
  if (removing_) return;
  if (!original) {
    // Destroying the object inside its own enable hook would pull it from under the caller.
    world().log.linef("cart_creator on \"{}\": no cart_template; the puller is removed", self.path());
    removing_ = true;
    world().destroy(self);
    return;
  }
  // A cart that is still alive is kept, so a puller has at most one.
  if (new_cart.get()) return;
  engine::SceneObject* copy = world().clone_for(self, *original);
  if (!copy) return;
  // Multiplying on the right applies InitialAngles in the puller's own frame, so the cart keeps
  // the same angle to its puller whichever way that faces.
  copy->set_position_and_rotation(self.position(), self.rotation() * engine::euler(InitialAngles));
  new_cart = copy->ref();
  auto* link = copy->get_component<attach_cart_to_moving_GO>();
  if (!link) {
    world().log.linef(
        "cart_creator on \"{}\": the cart template \"{}\" has no attach_cart_to_moving_GO; the cart "
        "is not linked to its puller",
        self.path(), original->path());
    return;
  }
  link->Tracteur = self.ref();
}

void cart_creator::on_disabled() {
  if (engine::SceneObject* cart = new_cart.get()) world().destroy_immediate(*cart);
  // Clearing the reference lets the next enable make a new cart.
  new_cart = {};
}

void attach_cart_to_moving_GO::describe(engine::TypeBuilder<attach_cart_to_moving_GO>& t) {
  t.field("Tracteur", &attach_cart_to_moving_GO::Tracteur);
}

// Does nothing when Tracteur is not set yet; the first physics step that finds a puller aligns the
// cart then.
void attach_cart_to_moving_GO::on_created() { align(); }

void attach_cart_to_moving_GO::align() {
  const engine::SceneObject* puller = Tracteur.get();
  if (!puller) return;
  engine::SceneObject& self = game_object();
  const engine::Vec3 target = puller->position();
  engine::Vec3 offset = self.position() - target;
  walk(self, [&](engine::SceneObject& o) {
    if (o.name != hitch_name) return;
    attache = o.ref();
    // This is the shift that brings the hitch onto the puller: with the puller at x = 10 and the
    // hitch at x = 8 it is +2. If several descendants carry the name, the last one in hierarchy
    // order counts.
    offset = target - o.position();
  });
  if (!attache.get()) {
    world().log.linef(
        "attach_cart_to_moving_GO on \"{}\": no \"_attache\" descendant; the cart is never pinned to "
        "its puller",
        self.path());
  }
  walk(self, [&](engine::SceneObject& o) {
    if (o.get_component<engine::Rigidbody>()) o.set_position(o.position() + offset);
  });
}

void attach_cart_to_moving_GO::on_physics_step() {
  const engine::SceneObject* puller = Tracteur.get();
  if (!puller) return;
  // The flag is cleared only after a puller was found, so steps without one do not use up the
  // single alignment.
  if (run_once_after_start) {
    align();
    run_once_after_start = false;
  }
  if (engine::SceneObject* hitch = attache.get()) hitch->set_position(puller->position());
}

void cart_puller::describe(engine::TypeBuilder<cart_puller>& t) {
  t.field("parent_puller", &cart_puller::parent_puller);
}

void cart_puller::on_physics_step() {
  // Only the position is copied; the object keeps its own rotation.
  if (const engine::SceneObject* p = parent_puller.get()) game_object().set_position(p->position());
}

void movahed::describe(engine::TypeBuilder<movahed>& t) { t.field("vitesse", &movahed::vitesse); }

void movahed::on_update() {
  engine::SceneObject& o = game_object();
  // Scaling by the frame time makes the speed independent of the frame rate: a vitesse of 5 covers
  // half a unit in a second.
  o.set_position(o.position() + o.forward() * vitesse * world().time.delta_time / 10.0f);
}

}  // namespace town
