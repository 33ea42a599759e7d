// Trigger volumes: the broadphase keeps each trigger's candidate list through its ghost object;
// a narrowphase test on the candidates decides what is really inside.
#include "engine/physics/impl.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace engine {
namespace {

struct Touch : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (p.getDistance() <= 0.0f) hit = true;
    return 0.0f;
  }
};

}  // namespace

bool PhysicsWorld::touching(const Body& trigger, const Body& other) {
  Touch cb;
  impl_->world.contactPairTest(trigger.object.get(), other.object.get(), cb);
  return cb.hit;
}

void PhysicsWorld::update_triggers() {
  if (!changed_) {
    // Nothing moved, joined or left: the same bodies are still inside.
    for (int slot : impl_->triggers) {
      const Body& t = *impl_->bodies[static_cast<std::size_t>(slot)];
      const ObjectRef self = t.owner->game_object().ref();
      for (const TriggerContact& c : t.inside) impl_->events.push_back({impl_->stays, self, c.object});
    }
    return;
  }
  changed_ = false;
  if (impl_->triggers.empty()) return;
  // Drops stale broadphase pairs so that the candidate lists stay short.
  impl_->world.computeOverlappingPairs();
  for (int slot : impl_->triggers) update_trigger(*impl_->bodies[static_cast<std::size_t>(slot)]);
}

void PhysicsWorld::update_trigger(Body& t) {
  auto& now = impl_->scratch;
  now.clear();
  SceneObject& self = t.owner->game_object();
  const auto* ghost = static_cast<const btGhostObject*>(t.object.get());
  for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
    Body* b = body_from(ghost->getOverlappingObject(i));
    // Two colliders that never move never start or stop touching: a floor under a door's
    // trigger is not a visitor.
    if (!b || !b->owner || b->trigger || (!t.kinematic && !b->kinematic)) continue;
    SceneObject& other = b->owner->game_object();
    if (&other == &self || !layers_collide(self.layer(), other.layer()) || !touching(t, *b)) continue;
    now.push_back({b->serial, other.ref()});
  }
  std::sort(now.begin(), now.end());
  const ObjectRef me = self.ref();
  auto old = t.inside.begin();
  auto cur = now.begin();
  while (old != t.inside.end() || cur != now.end()) {
    if (cur == now.end() || (old != t.inside.end() && old->serial < cur->serial)) {
      impl_->events.push_back({impl_->left, me, (old++)->object});
    } else if (old == t.inside.end() || cur->serial < old->serial) {
      impl_->events.push_back({impl_->entered, me, (cur++)->object});
    } else {
      impl_->events.push_back({impl_->stays, me, cur->object});
      ++old;
      ++cur;
    }
  }
  t.inside.swap(now);
}

void PhysicsWorld::deliver_events() {
  auto& events = impl_->events;
  // Handlers may enable, disable or destroy colliders, which can add events: they run here too.
  for (std::size_t i = 0; i < events.size(); ++i) {
    const TriggerEvent e = events[i];
    if (SceneObject* t = e.trigger.get()) world_->send(*t, e.message, Value(e.body));
    if (SceneObject* b = e.body.get()) world_->send(*b, e.message, Value(e.trigger));
  }
  events.clear();
}

}  // namespace engine
