#include "engine/physics/character_controller.hpp"

#include "engine/physics/body.hpp"
#include "engine/physics/capsule.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr int max_slides = 4;
constexpr int max_recover_passes = 4;
constexpr float tiny = 1.0e-5f;
constexpr float gather_slack = 0.1f;

// Solid bodies on layers that meet the controller's own, itself excluded.
bool blocks(const btCollisionObject* self, int layer, const PhysicsWorld& physics, const btCollisionObject* o) {
  const Body* b = body_from(o);
  return o != self && b && b->owner && !b->trigger && physics.layers_collide(layer, b->owner->game_object().layer());
}

// The solid bodies a move may meet, gathered once from the broadphase: the sweeps and push-out
// tests of the move then look only at these few instead of searching the whole world each time.
struct NearbyGather : btBroadphaseAabbCallback {
  const btCollisionObject* self;
  int layer;
  const PhysicsWorld& physics;
  std::vector<btCollisionObject*>& out;
  NearbyGather(const btCollisionObject* s, int l, const PhysicsWorld& p, std::vector<btCollisionObject*>& o)
      : self(s), layer(l), physics(p), out(o) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (blocks(self, layer, physics, o)) out.push_back(o);
    return true;
  }
};

// How far beyond the capsule any sweep of a move can go: the legs together travel no further
// than twice the step lift, the displacement and a skin, and twice that leaves room to spare.
float move_reach(Vec3 d, float step_offset, float skin_width) {
  return 2.0f * (2.0f * std::abs(step_offset) + std::abs(d.x) + std::abs(d.y) + std::abs(d.z) + std::abs(skin_width));
}

bool box_meets(const btVector3& lo, const btVector3& hi, const btCollisionObject* o) {
  const btBroadphaseProxy* h = o->getBroadphaseHandle();
  return TestAabbAgainstAabb2(lo, hi, h->m_aabbMin, h->m_aabbMax);
}

bool box_contains(const btVector3& lo, const btVector3& hi, const btVector3& in_lo, const btVector3& in_hi) {
  return lo.x() <= in_lo.x() && lo.y() <= in_lo.y() && lo.z() <= in_lo.z() && hi.x() >= in_hi.x() &&
         hi.y() >= in_hi.y() && hi.z() >= in_hi.z();
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  btVector3 direction;
  SweepCallback(const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), direction(to - from) {}
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool in_world) override {
    const btVector3 n =
        in_world ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A surface that the move leaves behind does not stop it.
    if (n.dot(direction) >= 0.0f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, in_world);
  }
};

struct RecoverCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  btVector3 push{0.0f, 0.0f, 0.0f};
  btScalar deepest = 0.0f;
  explicit RecoverCallback(const btCollisionObject* s) : self(s) {}
  btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const btScalar depth = -p.getDistance();
    if (depth <= deepest) return 0.0f;
    deepest = depth;
    // The normal points from the second object to the first.
    push = p.m_normalWorldOnB * (a->getCollisionObject() == self ? depth : -depth);
    return 0.0f;
  }
};

struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* self;
  int layer;
  const PhysicsWorld& physics;
  GroundRay(const btCollisionObject* s, int l, const PhysicsWorld& p, const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to), self(s), layer(l), physics(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocks(self, layer, physics, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
};

}  // namespace

// One move: the legs up (step and jump), sideways, then down (gravity and the step back).
struct CharacterController::Mover {
  CharacterController& cc;
  PhysicsWorld& physics;
  btCollisionObject* self;
  const btConvexShape* shape;
  int layer;
  float half_straight;  // half the length of the straight part
  float walkable_cos;
  float span;  // how far beyond the capsule any sweep of the move can go
  std::vector<btCollisionObject*>& nearby;
  btVector3 gathered_lo{0.0f, 0.0f, 0.0f};
  btVector3 gathered_hi{-1.0f, -1.0f, -1.0f};  // nothing gathered yet
  CollisionFlags flags = CollisionFlags::none;
  bool steep_landing = false;

  btCollisionWorld& bullet() const { return physics.bullet_world(); }

  static btTransform at(const btVector3& p) { return btTransform(btQuaternion::getIdentity(), p); }
  void place(Vec3 p) const { self->setWorldTransform(at(to_bt(p))); }
  void capsule_box(const btVector3& p, btVector3& lo, btVector3& hi) const { shape->getAabb(at(p), lo, hi); }

  // Gathers the bodies near the capsule at `p` grown by `extent`, unless those gathered already
  // cover that box. A little extra is taken so that a small push-out needs no second search.
  void cover(Vec3 p, float extent) {
    btVector3 lo, hi;
    capsule_box(to_bt(p), lo, hi);
    const btVector3 grow(extent, extent, extent);
    lo -= grow;
    hi += grow;
    if (box_contains(gathered_lo, gathered_hi, lo, hi)) return;
    const btVector3 slack(gather_slack, gather_slack, gather_slack);
    gathered_lo = lo - slack;
    gathered_hi = hi + slack;
    nearby.clear();
    NearbyGather g(self, layer, physics, nearby);
    bullet().getBroadphase()->aabbTest(gathered_lo, gathered_hi, g);
  }

  Vec3 recover(Vec3 p) {
    for (int i = 0; i < max_recover_passes; ++i) {
      place(p);
      cover(p, 0.0f);
      btVector3 lo, hi;
      capsule_box(to_bt(p), lo, hi);
      RecoverCallback cb(self);
      for (btCollisionObject* o : nearby) {
        if (box_meets(lo, hi, o)) bullet().contactPairTest(self, o, cb);
      }
      if (cb.deepest <= tiny) break;
      p += to_vec(cb.push) * (1.0f + tiny);
    }
    return p;
  }

  // The closest surface facing the way from `from` to `to`, among the gathered bodies.
  void sweep(const btVector3& from, const btVector3& to, SweepCallback& cb) const {
    btVector3 lo, hi, end_lo, end_hi;
    capsule_box(from, lo, hi);
    capsule_box(to, end_lo, end_hi);
    lo.setMin(end_lo);
    hi.setMax(end_hi);
    for (btCollisionObject* o : nearby) {
      if (cb.m_closestHitFraction <= 0.0f) break;
      if (!box_meets(lo, hi, o)) continue;
      btCollisionWorld::objectQuerySingle(shape, at(from), at(to), o, o->getCollisionShape(), o->getWorldTransform(),
                                          cb, 0.0f);
    }
  }

  // The face under a contact, sought just beyond the contact so that an edge reads as the face
  // it bounds rather than as a slope.
  float ground_cos(Vec3 center, Vec3 point) const {
    Vec3 out(point.x - center.x, 0.0f, point.z - center.z);
    const float l = glm::length(out);
    out = l > tiny ? out / l * 0.01f : Vec3(0.0f);
    const Vec3 from = point + out + Vec3(0.0f, 0.05f, 0.0f);
    const Vec3 to = from - Vec3(0.0f, 0.1f, 0.0f);
    GroundRay cb(self, layer, physics, to_bt(from), to_bt(to));
    bullet().rayTest(to_bt(from), to_bt(to), cb);
    return cb.hasHit() ? cb.m_hitNormalWorld.normalized().y() : 1.0f;
  }

  void note(Vec3 center, const btCollisionWorld::ClosestConvexResultCallback& cb, Vec3 dir, float length) {
    const Vec3 point = to_vec(cb.m_hitPointWorld);
    if (point.y < center.y - half_straight) {
      flags = flags | CollisionFlags::below;
    } else if (point.y > center.y + half_straight) {
      flags = flags | CollisionFlags::above;
    } else {
      flags = flags | CollisionFlags::sides;
    }
    if (cc.hit_count_ >= max_hits) return;
    const Body* b = body_from(cb.m_hitCollisionObject);
    cc.hits_[static_cast<std::size_t>(cc.hit_count_++)] = {point,
                                                           glm::normalize(to_vec(cb.m_hitNormalWorld)),
                                                           dir,
                                                           length,
                                                           b->owner->handle(),
                                                           b->owner->game_object().ref()};
  }

  // Whether a contact met sideways can be walked on: its slope is gentle and, unless it is the
  // face itself, it is no higher than a step (the rounded meeting with an edge looks gentle).
  bool walkable_sideways(Vec3 center, Vec3 point, Vec3 n, float foot) const {
    if (n.y < walkable_cos) return false;
    return std::abs(ground_cos(center, point) - n.y) < 0.02f || point.y <= foot + cc.step_offset;
  }

  // Sweeps along `motion`, sliding along what it meets, and stops `skin_width` short of surfaces:
  // each sweep looks that much further so that a surface within the skin counts as touched.
  Vec3 leg(Vec3 p, Vec3 motion, Leg kind, float foot) {
    Vec3 remaining = motion;
    for (int i = 0; i < max_slides; ++i) {
      const float len = glm::length(remaining);
      if (len < tiny) break;
      const Vec3 dir = remaining / len;
      const float reach = len + cc.skin_width;
      const btVector3 from = to_bt(p);
      const btVector3 to = to_bt(p + dir * reach);
      SweepCallback cb(from, to);
      sweep(from, to, cb);
      if (!cb.hasHit()) return p + remaining;
      Vec3 n = glm::normalize(to_vec(cb.m_hitNormalWorld));
      const Vec3 point = to_vec(cb.m_hitPointWorld);
      const float travel = reach * cb.m_closestHitFraction;
      const float approach = std::max(-glm::dot(dir, n), 0.1f);
      const float safe = std::clamp(travel - cc.skin_width / approach, 0.0f, len);
      const Vec3 contact_center = p + dir * travel;
      note(contact_center, cb, dir, safe);
      p += dir * safe;
      if (kind == Leg::up) break;
      if (kind == Leg::down) {
        // Ground is a gentle face within a step of where the move began; an edge higher than
        // that is something to slide off, not to stand on.
        steep_landing = ground_cos(contact_center, point) < walkable_cos || point.y > foot + cc.step_offset + tiny;
        if (!steep_landing) break;
      }
      if (kind == Leg::side && !walkable_sideways(contact_center, point, n, foot)) {
        // Too steep to walk up: it stops the move like a wall.
        n.y = 0.0f;
        if (glm::length(n) < tiny) break;
        n = glm::normalize(n);
      }
      Vec3 rest = dir * (len - safe);
      rest -= glm::dot(rest, n) * n;
      if (glm::dot(rest, motion) <= 0.0f) break;
      remaining = rest;
    }
    return p;
  }

  Vec3 run(Vec3 start, Vec3 d, float lift) {
    flags = CollisionFlags::none;
    steep_landing = false;
    const float rise = std::max(d.y, 0.0f);
    const float below_center = half_straight + std::abs(cc.radius);
    Vec3 p = leg(start, Vec3(0.0f, lift + rise, 0.0f), Leg::up, start.y - below_center);
    const float lifted = std::max(0.0f, p.y - start.y - rise);
    // The foot as the move's own rise (a jump) leaves it, before the step lift.
    const float foot = p.y - lifted - below_center;
    p = leg(p, Vec3(d.x, 0.0f, d.z), Leg::side, foot);
    return leg(p, Vec3(0.0f, -(lifted + std::max(-d.y, 0.0f)), 0.0f), Leg::down, foot);
  }
};

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
  t.field("radius", &CharacterController::radius)
      .field("height", &CharacterController::height)
      .field("center", &CharacterController::center)
      .field("slope_limit", &CharacterController::slope_limit)
      .field("step_offset", &CharacterController::step_offset)
      .field("skin_width", &CharacterController::skin_width)
      .field("min_move_distance", &CharacterController::min_move_distance);
}

bool CharacterController::build_shape(BodyShape& out, Vec3, bool first_build) {
  out.shape =
      make_capsule(std::abs(radius), std::abs(height), 1, first_build ? &world().log : nullptr, game_object().path());
  return true;
}

void CharacterController::body_pose(Vec3& position, Quat& rotation) const {
  const SceneObject& o = game_object();
  position = o.position() + o.rotation() * center;
  rotation = quat_identity();
}

CollisionFlags CharacterController::move(Vec3 displacement) {
  moved_in_frame_ = world().time.frame_count;
  PhysicsWorld* const physics_service = world().find_service<PhysicsWorld>();
  Body* body = nullptr;
  if (physics_service) {
    physics_service->sync();
    body = physics_service->body_of(*this);
  }
  if (!body || !body->object || !(glm::length(displacement) >= min_move_distance) ||
      !std::isfinite(glm::length(displacement))) {
    velocity_ = Vec3(0.0f);
    return flags_ = CollisionFlags::none;
  }
  PhysicsWorld& physics = *physics_service;  // a body exists only in a physics service
  SceneObject& o = game_object();
  const float r = std::abs(radius);
  Mover m{*this,
          physics,
          body->object.get(),
          static_cast<const btConvexShape*>(body->shape.shape.get()),
          o.layer(),
          std::max(0.0f, std::abs(height) * 0.5f - r),
          std::cos(glm::radians(slope_limit)),
          move_reach(displacement, step_offset, skin_width),
          physics.nearby_scratch()};
  Vec3 start;
  Quat unused;
  body_pose(start, unused);
  hit_count_ = 0;
  m.cover(start, m.span);
  const Vec3 from = m.recover(start);
  m.cover(from, m.span);
  const bool walking = displacement.x != 0.0f || displacement.z != 0.0f;
  Vec3 end = m.run(from, displacement, walking ? step_offset : 0.0f);
  if (walking && m.steep_landing && end.y > from.y) {
    // The step carried it onto a slope it may not climb: walk again without it.
    hit_count_ = 0;
    end = m.run(from, displacement, 0.0f);
  }
  flags_ = m.flags;
  grounded_ = has(flags_, CollisionFlags::below);
  const float dt = world().time.effective_delta();
  velocity_ = dt > 0.0f ? (end - start) / dt : Vec3(0.0f);
  o.set_position(o.position() + (end - start));
  physics.sync_body(*this);
  const CollisionFlags result = flags_;
  // A contact handler may destroy this controller: nothing of it is read after the reports.
  report_hits();
  return result;
}

void CharacterController::report_hits() {
  const ComponentHandle me = handle();
  SceneObject& o = game_object();
  const ObjectRef owner = o.ref();
  const int count = hit_count_;
  for (int h = 0; h < count; ++h) {
    for (std::size_t i = 0; i < o.component_count(); ++i) {
      Component* c = o.component(i);
      if (c->is_active_and_enabled()) c->on_controller_contact(hits_[static_cast<std::size_t>(h)]);
      if (!owner.get() || !me.get()) return;
    }
  }
}

}  // namespace engine
