/*
 * Keeps one Body for each attached component and answers ray and sphere casts against them.
 * Attaching only queues a body; sync() then applies object moves, builds what is queued and makes
 * the joints last. Every step and every cast with usable arguments syncs first, so both see the
 * scene as it is now. Bodies are linked to components by slot and to their object by a chain, and
 * a transform version on each body tells whether its object has moved since it was placed.
 */
#include "engine/physics/physics.hpp"

#include "engine/physics/body.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/impl.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Rays far beyond the town lose precision in the broadphase tree for nothing.
constexpr float max_query_distance = 1.0e5f;

// Triggers, and casts made with Bullet's default filter.
constexpr int solid_mask = btBroadphaseProxy::SensorTrigger | btBroadphaseProxy::DefaultFilter;

// Decides by layer bit which bodies a cast may meet: a mask of 8 lets layer 3 through and nothing
// else. Bodies without an owner are refused, so the callbacks below can use the owner freely.
struct LayerFilter {
  std::uint32_t mask;
  bool triggers;
  bool pass(const btBroadphaseProxy* proxy) const {
    const Body* b = body_from(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!b || !b->owner || (b->trigger && !triggers)) return false;
    return (mask >> b->owner->game_object().layer()) & 1u;
  }
};

btVector3 world_normal(const btCollisionObject* o, const btVector3& n, bool in_world) {
  // Some of Bullet's tests give the normal in the object's own axes; it needs the object's
  // rotation but not its position.
  return in_world ? n : o->getWorldTransform().getBasis() * n;
}

// A hit at fraction 0 comes from a shape the cast starts inside, which casts ignore.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  LayerFilter filter;
  btVector3 normal;
  explicit ClosestRay(LayerFilter f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.pass(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
    // Returning the present closest fraction leaves the search as it was, so shapes farther on can
    // still be hit.
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = world_normal(r.m_collisionObject, r.m_hitNormalLocal, in_world);
    // The returned fraction shortens the ray, so later candidates count only if they are nearer.
    return r.m_hitFraction;
  }
};

struct AllRays : btCollisionWorld::RayResultCallback {
  LayerFilter filter;
  Vec3 origin;
  Vec3 step;  // the whole ray
  std::vector<RaycastHit>& hits;
  AllRays(LayerFilter f, Vec3 o, Vec3 s, std::vector<RaycastHit>& h) : filter(f), origin(o), step(s), hits(h) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.pass(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    const Body* b = body_from(r.m_collisionObject);
    // The fraction is of the whole ray: 0.25 of a step 10 long is a distance of 2.5.
    hits.push_back({origin + step * r.m_hitFraction,
                    to_vec(world_normal(r.m_collisionObject, r.m_hitNormalLocal, in_world)),
                    glm::length(step) * r.m_hitFraction, b->owner->handle(), b->owner->game_object().ref()});
    // The fraction is returned unchanged, so the ray keeps its full length and shapes behind this
    // one are reported too.
    return m_closestHitFraction;
  }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  LayerFilter filter;
  ClosestSweep(LayerFilter f, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.pass(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool in_world) override {
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, in_world);
  }
};

// A ray meets a box where it enters the last of the three slabs between the box's faces, exactly. A ray that starts
// inside reports nothing, as the casts ignore what they start inside.
void ray_box(const btVector3& from, const btVector3& to, const btCollisionObject* o, const btBoxShape& box,
             btCollisionWorld::RayResultCallback& result) {
  const btTransform& pose = o->getWorldTransform();
  // The ray is taken into the box's frame, where the faces are aligned with the axes. As d is the
  // whole ray, enter and leave come out as fractions of it.
  const btVector3 a = pose.invXform(from);
  const btVector3 d = pose.invXform(to) - a;
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar enter = -BT_LARGE_FLOAT;
  btScalar leave = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to a pair of faces does not cross them: it misses if it runs outside them,
    // and otherwise this axis sets no limit.
    if (d[i] == 0.0f) {
      if (std::abs(a[i]) > half[i]) return;
      continue;
    }
    // With half extent 1 and a ray from -3 to 1 along this axis, d is 4, near is 0.5 and far is 1.
    btScalar near = (-half[i] - a[i]) / d[i];
    btScalar far = (half[i] - a[i]) / d[i];
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      axis = i;
    }
    leave = std::min(leave, far);
  }
  // The ray misses when it leaves one slab before entering another. An entry at or below 0 means
  // that it starts inside the box or has the box behind it, and an entry past the closest hit is
  // of no use.
  if (axis < 0 || !(enter > 0.0f) || enter > leave || enter >= result.m_closestHitFraction) return;
  btVector3 normal(0.0f, 0.0f, 0.0f);
  // The normal points back against the ray, out of the face it came in through.
  normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
  btCollisionWorld::LocalRayResult r(o, nullptr, pose.getBasis() * normal, enter);
  // The normal has been rotated to world axes already, hence `true`.
  result.addSingleResult(r, true);
}

// Bullet casts a ray at a convex shape as the sweep of a point, an iterative search that costs microseconds on a
// large box (a town's ground) and stops only near the surface: boxes are met here by the slab test, every other
// shape by Bullet.
struct RayWalk : btBroadphaseRayCallback {
  btVector3 from, to;
  btCollisionWorld::RayResultCallback& result;
  RayWalk(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r) : from(f), to(t), result(r) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      // A large number stands for the infinite inverse of a zero component. Bullet's tree walk
      // reads these inverses, the signs and m_lambda_max to test the ray against bounding boxes.
      m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0.0f) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // Filtering comes before the shape test, so refused bodies cost no narrowphase work.
    if (!result.needsCollision(o->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      ray_box(from, to, o, *static_cast<const btBoxShape*>(shape), result);
    } else {
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), o, shape, o->getWorldTransform(),
                                      result);
    }
    return true;
  }
};

void ray_test(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
              btCollisionWorld::RayResultCallback& result) {
  // The broadphase is walked directly, not through the collision world's rayTest, so that RayWalk
  // can choose the test for each shape.
  RayWalk walk(from, to, result);
  broadphase.rayTest(from, to, walk);
}

void fill_hit(RaycastHit* hit, const btCollisionObject* o, Vec3 point, Vec3 normal, float distance) {
  if (!hit) return;
  // The cast's filter has let this object through, so it has a Body with an owner.
  const Body* b = body_from(o);
  *hit = {point, glm::normalize(normal), distance, b->owner->handle(), b->owner->game_object().ref()};
}

// A usable cast: unit direction and a finite positive length.
bool cast_setup(Vec3 direction, float& max_distance, Vec3& unit) {
  const float length = glm::length(direction);
  // The negated comparisons also turn away NaN.
  if (!(length > 1.0e-6f) || !std::isfinite(length) || !(max_distance > 0.0f)) return false;
  unit = direction / length;
  // The caller's own variable is shortened, and hit distances must be computed from it: an
  // infinite request becomes 1e5, and a hit at fraction 0.00025 is then 25 away.
  max_distance = std::min(max_distance, max_query_distance);
  return true;
}

}  // namespace

// Without a physics service a collider is plain data.
void BodyComponent::on_enabled() {
  if (auto* p = world().find_service<PhysicsWorld>()) p->attach(*this);
}

void BodyComponent::on_disabled() {
  if (auto* p = world().find_service<PhysicsWorld>()) p->detach(*this);
}

void BodyComponent::refresh() {
  if (auto* p = world().find_service<PhysicsWorld>()) p->refresh(*this);
}

// The dispatcher keeps a reference to layer_masks_, so filling it afterwards is fine and later
// layer changes reach the dispatcher by themselves.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(layer_masks_)) { layer_masks_.fill(all_layers); }

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::bind(World& world) { world_ = &world; }

btCollisionWorld& PhysicsWorld::bullet_world() { return impl_->world; }

std::vector<btCollisionObject*>& PhysicsWorld::nearby_scratch() { return impl_->nearby; }

Body* PhysicsWorld::body_of(const BodyComponent& c) const {
  return c.body_slot_ < 0 ? nullptr : impl_->bodies[static_cast<std::size_t>(c.body_slot_)].get();
}

// Keeps the table symmetric: for layers 3 and 5 it changes bit 5 of entry 3 and bit 3 of entry 5.
// Layers outside 0 to 31 are ignored.
void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    layer_masks_[a] |= 1u << b;
    layer_masks_[b] |= 1u << a;
  } else {
    layer_masks_[a] &= ~(1u << b);
    layer_masks_[b] &= ~(1u << a);
  }
  changed_ = true;
}

bool PhysicsWorld::layers_collide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layer_masks_[a] >> b) & 1u;
}

void PhysicsWorld::attach(BodyComponent& c) {
  bind(c.world());
  if (c.body_slot_ >= 0) return;
  Body& b = impl_->allocate();
  b.owner = &c;
  b.holder = c.game_object().ref();
  // build() compares this with the version it finds later, to tell a moving object from scenery.
  b.version = c.game_object().transform_version();
  c.body_slot_ = b.slot;
  auto [first, fresh] = impl_->first_body.try_emplace(b.holder, b.slot);
  // A new body goes to the front of its object's chain: with 4 at the head, adding 7 makes 7 the
  // head and 4 the next.
  b.next_on_holder = fresh ? -1 : std::exchange(first->second, b.slot);
  // Moves are tracked once per object, from its first body until forget_holder unlinks the last.
  if (fresh) world_->track_moves(c.game_object(), true);
  impl_->pending.push_back(b.slot);
}

void PhysicsWorld::detach(BodyComponent& c) {
  Body* b = body_of(c);
  if (!b) return;
  // Release comes first because it still needs the owner, for the events of a trigger, and the
  // serial, to find joints. With the serial already 0 it would match joints held to the world.
  release(*b);
  std::erase(impl_->pending, b->slot);
  forget_holder(*b);
  b->owner = nullptr;
  b->serial = 0;
  // The slot is offered for reuse only after the pending list and the chain have let go of it.
  impl_->free_slots.push_back(b->slot);
  c.body_slot_ = -1;
}

void PhysicsWorld::refresh(BodyComponent& c) {
  Body* b = body_of(c);
  // A body that is not built is queued already and will read the new fields when its turn comes.
  if (!b || !b->built) return;
  release(*b);
  impl_->pending.push_back(b->slot);
}

void PhysicsWorld::release(Body& b) {
  if (b.rigid) {
    // Bullet's constraints point at the body: they go first and come back when it does.
    drop_joints(b);
    std::erase(impl_->rigid, b.slot);
    b.rigid = nullptr;
  }
  if (b.object) {
    // Bullet's world must drop its pointer before the object is freed. The shape goes later,
    // below, because the object points at it.
    impl_->world.removeCollisionObject(b.object.get());
    b.object.reset();
    changed_ = true;
  }
  if (b.trigger) {
    std::erase(impl_->triggers, b.slot);
    const ObjectRef self = b.owner->game_object().ref();
    // A trigger that goes away still reports a leave for each contact it held, so each enter gets
    // its match.
    for (const TriggerContact& c : b.inside) impl_->events.push_back({impl_->left, self, c.object});
    b.inside.clear();
  }
  b.shape = BodyShape{};
  b.built = b.trigger = b.kinematic = false;
}

void PhysicsWorld::build(Body& b) {
  BodyComponent& owner = *b.owner;
  SceneObject& o = owner.game_object();
  // Set even if no shape can be made: refresh() acts on built bodies only, and it is the way to
  // try an inert collider again.
  b.built = true;
  b.trigger = owner.body_is_trigger();
  // Moved after it got its collider: it is a moving body rather than scenery.
  b.kinematic = owner.body_is_controller() || b.version != o.transform_version();
  b.scale = o.lossy_scale();
  b.version = o.transform_version();
  if (!owner.build_shape(b.shape, b.scale, true)) {
    b.trigger = false;  // inert: no shape, nothing in Bullet's world
    return;
  }
  const Rigidbody* settings = b.trigger || owner.body_is_controller() ? nullptr : o.get_component<Rigidbody>();
  // The first solid body to be built takes the Rigidbody; further colliders on the object become
  // plain collision objects. So does this one if build_rigid refuses its shape.
  if (settings && settings->is_active_and_enabled() && !rigid_of(o) && build_rigid(b, *settings)) return;
  b.object = b.trigger ? std::make_unique<btGhostObject>() : std::make_unique<btCollisionObject>();
  b.object->setCollisionShape(b.shape.shape.get());
  b.object->setUserPointer(&b);
  place(b);
  // Only triggers read broadphase pairs: a solid pairs with triggers and nothing else, so that
  // scenery overlapping scenery leaves no pairs for every step to walk.
  int group = btBroadphaseProxy::StaticFilter;
  int mask = solid_mask;
  if (b.trigger) {
    b.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    group = btBroadphaseProxy::SensorTrigger;
    // Triggers pair with everything except other triggers.
    mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
    impl_->triggers.push_back(b.slot);
  } else if (owner.body_is_controller()) {
    // This group is not in solid_mask, so controllers leave no pairs with scenery or with one
    // another.
    group = btBroadphaseProxy::CharacterFilter;
  }
  impl_->world.addCollisionObject(b.object.get(), group, mask);
  changed_ = true;
}

void PhysicsWorld::place(Body& b) {
  Vec3 p;
  Quat q;
  b.owner->body_pose(p, q);
  const btTransform pose(to_bt(q), to_bt(p));
  b.object->setWorldTransform(pose);
  if (b.rigid) {
    const SceneObject& o = b.owner->game_object();
    // The offset is kept in the object's own axes, so that write_back can get the object's
    // position from the body under any rotation.
    b.offset = glm::inverse(o.rotation()) * (p - o.position());
    // A kinematic body keeps its last pose there, so that the step takes its velocity from the move.
    if (!b.rigid->isKinematicObject()) b.rigid->setInterpolationWorldTransform(pose);
  }
  // A body placed for the first time has no broadphase handle yet and gets its box when it is
  // added. Later moves need this update, because a step does not refresh the boxes of scenery.
  if (b.object->getBroadphaseHandle()) impl_->world.updateSingleAabb(b.object.get());
}

void PhysicsWorld::sync_body(BodyComponent& c) {
  Body* b = body_of(c);
  if (!b || !b->object) return;
  // Recording the version keeps the next sync from placing this body again for the same move.
  b->version = c.game_object().transform_version();
  place(*b);
  changed_ = true;
}

void PhysicsWorld::forget_holder(Body& b) {
  auto first = impl_->first_body.find(b.holder);
  if (first == impl_->first_body.end()) return;
  // Following a pointer to the link lets the head and a middle entry be removed alike: taking 4
  // out of 7, 4, 2 makes 7 point at 2.
  int* link = &first->second;
  while (*link >= 0 && *link != b.slot) link = &impl_->at(*link).next_on_holder;
  if (*link == b.slot) *link = b.next_on_holder;
  // The last body is gone, so tracking stops; the object itself may no longer exist by now.
  if (first->second < 0) {
    if (SceneObject* o = b.holder.get()) world_->track_moves(*o, false);
    impl_->first_body.erase(first);
  }
  b.next_on_holder = -1;
  b.holder = {};
}

void PhysicsWorld::apply_moved(SceneObject& o) {
  auto first = impl_->first_body.find(o.ref());
  if (first == impl_->first_body.end()) return;
  for (int slot = first->second; slot >= 0; slot = impl_->at(slot).next_on_holder) {
    Body& b = impl_->at(slot);
    // A body without a Bullet object is skipped with its old version, so build() can still see
    // that it moved.
    if (!b.object || b.version == o.transform_version()) continue;
    b.version = o.transform_version();
    b.kinematic = true;
    const Vec3 scale = o.lossy_scale();
    if (!nearly_equal(scale, b.scale)) {
      b.scale = scale;
      // build_shape may have replaced the shape, so the object is pointed at the new one before
      // place() computes its box.
      if (b.owner->build_shape(b.shape, scale, false)) b.object->setCollisionShape(b.shape.shape.get());
    }
    place(b);
    changed_ = true;
  }
}

void PhysicsWorld::sync() {
  if (!world_) return;
  // Moves come before builds, since a new body takes its pose straight from its object, and joints
  // come last because they need both bodies.
  world_->drain_moved([this](SceneObject& o) { apply_moved(o); });
  // Building may log and logging never re-enters here, so the list is stable while walked.
  for (int slot : impl_->pending) {
    Body& b = *impl_->bodies[static_cast<std::size_t>(slot)];
    if (b.owner && !b.built) build(b);
  }
  impl_->pending.clear();
  build_pending_joints();
}

void PhysicsWorld::physics_step(World& world) {
  bind(world);
  // The step needs the bodies built and placed, the trigger pass needs the poses that the step
  // left, and events go out once both are done.
  sync();
  step_dynamics(world.time.fixed_delta_time);
  update_triggers();
  deliver_events();
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance, std::uint32_t mask, RaycastHit* hit) {
  Vec3 unit;
  if (!cast_setup(direction, max_distance, unit)) return false;
  // Brings in colliders and moves made since the last step, so that the cast does not meet old
  // poses.
  sync();
  const Vec3 end = origin + unit * max_distance;
  ClosestRay cb({mask, queries_hit_triggers});
  ray_test(impl_->broadphase, to_bt(origin), to_bt(end), cb);
  if (!cb.hasHit()) return false;
  const float t = cb.m_closestHitFraction;
  fill_hit(hit, cb.m_collisionObject, origin + (end - origin) * t, to_vec(cb.normal), max_distance * t);
  return true;
}

int PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance, std::uint32_t mask,
                              std::vector<RaycastHit>& hits) {
  // The list is emptied even when the cast is refused, so old hits are not taken for new ones.
  hits.clear();
  Vec3 unit;
  if (!cast_setup(direction, max_distance, unit)) return 0;
  sync();
  const Vec3 step = unit * max_distance;
  AllRays cb({mask, queries_hit_triggers}, origin, step, hits);
  ray_test(impl_->broadphase, to_bt(origin), to_bt(origin + step), cb);
  // The tree walk visits bodies in no order of distance.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return static_cast<int>(hits.size());
}

bool PhysicsWorld::spherecast(Vec3 origin, float radius, Vec3 direction, float max_distance, std::uint32_t mask,
                              RaycastHit* hit) {
  Vec3 unit;
  if (!cast_setup(direction, max_distance, unit) || !(radius > 0.0f)) return false;
  sync();
  btSphereShape& sphere = impl_->cast_sphere;
  // One sphere is shared by all casts and resized for each, which saves making a shape every time.
  sphere.setUnscaledRadius(radius);
  const btVector3 from = to_bt(origin);
  const btVector3 to = to_bt(origin + unit * max_distance);
  ClosestSweep cb({mask, queries_hit_triggers}, from, to);
  impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), to), cb);
  if (!cb.hasHit()) return false;
  // The distance is how far the centre travels, not how far the contact point is: a sphere of
  // radius 1 sent straight at a wall 5 away reports about 4.
  fill_hit(hit, cb.m_hitCollisionObject, to_vec(cb.m_hitPointWorld), to_vec(cb.m_hitNormalWorld),
           max_distance * cb.m_closestHitFraction);
  return true;
}

}  // namespace engine
