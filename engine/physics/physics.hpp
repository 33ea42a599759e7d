#pragma once
// Physics of the scene: colliders, ray and sphere casts, trigger volumes, layers, and the rigid bodies
// and joints of the dynamics step. It mirrors only what moved since the last step, so a static scene
// costs nothing per step.
#include "engine/core/math.hpp"
#include "engine/core/value.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/service.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionWorld;
class btRigidBody;

namespace engine {

struct Body;
struct BodyShape;
struct JointRecord;
class Joint;
class Rigidbody;

inline constexpr std::uint32_t all_layers = 0xffffffffu;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  ComponentHandle collider;
  ObjectRef object;
};

// The part of a collider or controller that the physics service mirrors.
class BodyComponent : public Component {
 public:
  // Builds the shape for the object's lossy scale; false leaves the body inert.
  virtual bool build_shape(BodyShape& out, Vec3 scale, bool first_build) = 0;
  virtual bool body_is_trigger() const = 0;
  virtual bool body_is_controller() const { return false; }
  // World placement of the shape.
  virtual void body_pose(Vec3& position, Quat& rotation) const = 0;

  void on_enabled() override;
  void on_disabled() override;
  // Applies changed fields to the shape.
  void refresh();

 private:
  friend class PhysicsWorld;
  int body_slot_ = -1;
};

class PhysicsWorld : public Service {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void physics_step(World& world) override;

  // Casts report the closest hit within max_distance among colliders on layers of `mask`. A cast
  // ignores the colliders it starts inside. `direction` need not be unit length; zero is no hit.
  bool raycast(Vec3 origin, Vec3 direction, float max_distance, std::uint32_t mask = all_layers,
               RaycastHit* hit = nullptr);
  // Every hit along the ray, nearest first; `hits` is reused so that steady use allocates nothing.
  int raycast_all(Vec3 origin, Vec3 direction, float max_distance, std::uint32_t mask, std::vector<RaycastHit>& hits);
  bool spherecast(Vec3 origin, float radius, Vec3 direction, float max_distance, std::uint32_t mask = all_layers,
                  RaycastHit* hit = nullptr);

  // Whether casts meet trigger volumes.
  bool queries_hit_triggers = true;

  // Which layers meet for triggers and character controllers; all pairs do at first.
  void set_layer_collision(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;

  // Applies moved objects and new or changed colliders now; steps and casts call it themselves.
  void sync();

  // The world-space surfaces of the solid colliders on layers of `mask` that have not moved since they
  // joined: meshes and terrains as their triangles (terrains facing up), boxes, spheres and capsules as
  // their boxes. Triangles wind as the engine's meshes do, so their normals are cross(b - a, c - a).
  void static_triangles(std::uint32_t mask, std::vector<Vec3>& vertices, std::vector<int>& indices);

  // The engine's own parts: colliders and controllers join and leave through these.
  void attach(BodyComponent& component);
  void detach(BodyComponent& component);
  void refresh(BodyComponent& component);
  void sync_body(BodyComponent& component);
  Body* body_of(const BodyComponent& component) const;
  btCollisionWorld& bullet_world();
  // The bodies near a controller's move, reused from move to move (moves never nest).
  std::vector<btCollisionObject*>& nearby_scratch();

  // Dynamic bodies and joints (Rigidbody, HingeJoint, BallJoint, FixedJoint).
  // Rebuilds the bodies of an object whose Rigidbody changed.
  void refresh_object(SceneObject& object);
  btRigidBody* rigid_of(const SceneObject& object) const;
  std::size_t rigid_body_count() const;
  void attach_joint(Joint& joint);
  void detach_joint(Joint& joint);
  bool joint_built(const Joint& joint) const;

 private:
  struct Impl;

  void bind(World& world);
  void build(Body& body);
  void place(Body& body);
  void release(Body& body);
  void forget_holder(Body& body);
  void apply_moved(SceneObject& object);
  void update_triggers();
  void update_trigger(Body& trigger);
  bool touching(const Body& trigger, const Body& other);
  void deliver_events();
  bool build_rigid(Body& body, const Rigidbody& settings);
  void step_dynamics(float dt);
  void write_back(Body& body);
  void drop_joints(const Body& body);
  void wake_joints(const Body& body);
  void build_joint(JointRecord& joint);
  void build_pending_joints();

  World* world_ = nullptr;
  std::unique_ptr<Impl> impl_;
  std::array<std::uint32_t, 32> layer_masks_;
  bool changed_ = false;
};

}  // namespace engine
