#pragma once
// The physics service's record of one collider or controller, shared by the service, the
// collider family and the character controller. Not for components outside engine/physics.
#include "engine/physics/physics.hpp"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>

class btRigidBody;

#include <memory>
#include <vector>

namespace engine {

// A shape and whatever it points into: a scaled mesh shape refers to its tree, which refers to
// the triangle arrays.
struct BodyShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btBvhTriangleMeshShape> tree;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::vector<int> indices;
  std::vector<float> vertices;
};

// A body inside a trigger: identified by serial so that a freed and reused slot reads as gone.
struct TriggerContact {
  std::uint32_t serial = 0;
  ObjectRef object;
  bool operator<(const TriggerContact& o) const { return serial < o.serial; }
};

struct Body {
  BodyComponent* owner = nullptr;
  ObjectRef holder;         // the owner's object, under which the service finds the body when it moves
  int next_on_holder = -1;  // the slot of the holder's next body
  std::unique_ptr<btCollisionObject> object;
  BodyShape shape;
  std::uint32_t serial = 0;
  std::uint32_t version = 0;  // transform version last mirrored
  Vec3 scale{1.0f};
  int slot = -1;
  bool built = false;
  bool trigger = false;
  bool kinematic = false;        // has moved since it joined: controllers, moved colliders, rigid bodies
  btRigidBody* rigid = nullptr;  // `object` itself when it is a rigid body
  Vec3 offset{0.0f};             // the shape's centre from its object's origin, in the object's axes
  std::vector<TriggerContact> inside;
};

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 to_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat to_quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline Body* body_from(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

}  // namespace engine
