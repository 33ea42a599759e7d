/*
 * Keeps a scene object's place in the tree, its transform and its active state. Local position,
 * rotation and scale are the stored truth; the world-space setters convert through the parent and
 * then use the local ones. A change marks the object and its descendants dirty through moved(),
 * and the world values are worked out again when asked for, parents first, with the matrices held
 * in an array of the world. Active state is instead pushed down the tree at once, and the world is
 * told of each object that changes. Values that are not finite are refused and the old ones kept.
 */
#include "engine/scene/object.hpp"

#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace engine {
namespace {

// Only a quaternion whose squared length is a normal float normalises to a rotation: NaN and infinity
// spread, a vanishing one has no direction.
bool turns(const Quat& q) {
  const float length2 = glm::dot(q, q);
  // Both comparisons are false for NaN. A component of 1e20 squares past the float range to
  // infinity and fails the upper one.
  return length2 >= std::numeric_limits<float>::min() && length2 <= std::numeric_limits<float>::max();
}

}  // namespace

SceneObject::SceneObject(World& world, std::uint32_t index, std::uint32_t generation, std::string n)
    : index_(index), generation_(generation), name(std::move(n)), world_(&world) {}

void SceneObject::set_layer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void SceneObject::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  const SceneObject* p = parent();
  // An object without a parent counts as having an active one.
  refresh_active(p ? p->active_in_hierarchy_ : true);
}

void SceneObject::refresh_active(bool parent_active) {
  const bool now = parent_active && active_self_ && !template_;
  if (now != active_in_hierarchy_) {
    // Stored before the world is told, so code run from there already sees the new state.
    active_in_hierarchy_ = now;
    world_->activation_changed(*this, now);
  }
  // Walked by index with the size read each time, so the loop stays valid if the list changes
  // while the world reacts to a change.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (SceneObject* c = children_[i].get()) c->refresh_active(active_in_hierarchy_);
  }
}

void SceneObject::make_persistent() {
  // Only top objects are persistent: set_parent clears the flag when it gives an object a parent,
  // so a child is detached first, keeping its world placement.
  if (parent()) set_parent(nullptr, true);
  persistent_ = true;
}

void SceneObject::moved() {
  ++transform_version_;
  world_dirty_ = true;
  // The listed flag keeps an object that moves several times from being noted again while it is on
  // the list.
  if (move_tracked_ && !moved_listed_) world_->note_moved(*this);
  for (const ObjectRef& c : children_) {
    if (SceneObject* o = c.get()) o->moved();
  }
}

// A non-finite value would spread through the world matrix of every descendant and on to the renderer.
bool SceneObject::refused(const char* what) {
  // One line per object; later refusals are silent, so a bad value set every frame does not flood
  // the log.
  if (!non_finite_logged_) {
    non_finite_logged_ = true;
    world_->log.linef("\"{}\": a non-finite {} refused; the last finite one is kept", path(), what);
  }
  return true;
}

void SceneObject::set_local_position(Vec3 p) {
  if (refuses(is_finite(p), "position")) return;
  local_position_ = p;
  moved();
}

void SceneObject::set_local_rotation(const Quat& q) {
  if (refuses(turns(q), "rotation")) return;
  local_rotation_ = glm::normalize(q);
  moved();
}

void SceneObject::set_local_position_and_rotation(Vec3 p, const Quat& q) {
  // Both are checked before either is stored, so a bad rotation also leaves the position alone.
  if (refuses(is_finite(p), "position") || refuses(turns(q), "rotation")) return;
  local_position_ = p;
  local_rotation_ = glm::normalize(q);
  moved();
}

void SceneObject::set_local_scale(Vec3 s) {
  if (refuses(is_finite(s), "scale")) return;
  local_scale_ = s;
  moved();
}

void SceneObject::recompute_world() const {
  // Translation * rotation * scale, written out: the scale multiplies the rotation's columns.
  Mat4 local = glm::mat4_cast(local_rotation_);
  local[0] *= local_scale_.x;
  local[1] *= local_scale_.y;
  local[2] *= local_scale_.z;
  local[3] = Vec4(local_position_, 1.0f);
  if (const SceneObject* p = parent()) {
    // Must come before the parent's matrix, rotation and scale are read below; it works up the
    // chain as far as needed.
    p->refresh_world();
    const Mat4& parent_matrix = world_->world_matrices_[p->index_];
    world_->world_matrices_[index_] = parent_matrix * local;
    world_position_ = Vec3(parent_matrix * Vec4(local_position_, 1.0f));
    world_rotation_ = glm::normalize(p->world_rotation_ * local_rotation_);
    // A product per axis, which cannot express shear. With a parent scaled (2, 1, 1) and a child
    // turned 90 degrees about z, this says (2, 1, 1) although the matrix stretches the child's y
    // axis. Use the matrix where exact shape matters.
    world_scale_ = p->world_scale_ * local_scale_;
  } else {
    world_->world_matrices_[index_] = local;
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
    world_scale_ = local_scale_;
  }
  world_dirty_ = false;
}

const Mat4& SceneObject::world_matrix() const {
  refresh_world();
  return world_->world_matrices_[index_];
}

Mat4 SceneObject::local_to_world() const { return world_matrix(); }

Mat4 SceneObject::world_to_local() const { return glm::inverse(world_matrix()); }

void SceneObject::set_position(Vec3 p) {
  const SceneObject* par = parent();
  // With an unrotated parent at (10, 0, 0) and scale 2, the world point (14, 0, 0) becomes local
  // (2, 0, 0).
  set_local_position(par ? par->inverse_transform_point(p) : p);
}

void SceneObject::set_rotation(const Quat& q) {
  const SceneObject* par = parent();
  set_local_rotation(par ? glm::inverse(par->rotation()) * q : q);
}

void SceneObject::set_position_and_rotation(Vec3 p, const Quat& q) {
  const SceneObject* par = parent();
  set_local_position_and_rotation(par ? par->inverse_transform_point(p) : p,
                                  par ? glm::inverse(par->rotation()) * q : q);
}

Vec3 SceneObject::euler_angles() const { return engine::euler_angles(rotation()); }
Vec3 SceneObject::forward() const { return rotation() * vec_forward; }
Vec3 SceneObject::right() const { return rotation() * vec_right; }
Vec3 SceneObject::up() const { return rotation() * vec_up; }

Vec3 SceneObject::transform_point(Vec3 p) const { return Vec3(world_matrix() * Vec4(p, 1.0f)); }
// Only the rotation applies, so scale and position do not matter and the length is kept.
Vec3 SceneObject::transform_direction(Vec3 d) const { return rotation() * d; }
Vec3 SceneObject::inverse_transform_point(Vec3 p) const { return Vec3(world_to_local() * Vec4(p, 1.0f)); }
Vec3 SceneObject::inverse_transform_direction(Vec3 d) const { return glm::inverse(rotation()) * d; }

void SceneObject::translate(Vec3 world_delta) { set_position(position() + world_delta); }

// Multiplying on the right turns the object about its own axes rather than its parent's.
void SceneObject::rotate(Vec3 euler_degrees_local) { set_local_rotation(local_rotation_ * euler(euler_degrees_local)); }

void SceneObject::set_parent(SceneObject* new_parent, bool keep_world) {
  // Refusing itself and its own descendants keeps the tree free of cycles, which the walks up and
  // down it rely on to end.
  if (new_parent == parent() || new_parent == this || (new_parent && new_parent->is_descendant_of(*this))) return;
  // Depth and height both count the object itself as 1, so their sum is the deepest level reached:
  // a subtree of height 2 under a parent at depth 3 ends at level 5.
  if (new_parent && new_parent->depth() + height() > max_hierarchy_depth) {
    world_->log.linef("\"{}\" not moved under \"{}\": the hierarchy would be deeper than {} levels", path(),
                      new_parent->path(), max_hierarchy_depth);
    return;
  }
  // Read before relinking, since afterwards they would be worked out under the new parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossy_scale();
  if (SceneObject* old = parent()) {
    auto& siblings = old->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), ref()), siblings.end());
  }
  parent_ = new_parent ? new_parent->ref() : ObjectRef{};
  if (new_parent) {
    new_parent->children_.push_back(ref());
    persistent_ = false;
  }
  world_->parent_changed(*this);
  if (keep_world) {
    // Under a parent of zero scale no local placement keeps the world one: the part that cannot is left as it was.
    const Vec3 lp = new_parent ? new_parent->inverse_transform_point(wp) : wp;
    const Quat lr = new_parent ? glm::inverse(new_parent->rotation()) * wr : wr;
    const Vec3 ps = new_parent ? new_parent->lossy_scale() : Vec3(1.0f);
    // A world scale of 6 under a parent scale of 2 gives 3; an axis where the parent has 0 takes
    // the world value undivided.
    const Vec3 ls(ps.x != 0.0f ? ws.x / ps.x : ws.x, ps.y != 0.0f ? ws.y / ps.y : ws.y,
                  ps.z != 0.0f ? ws.z / ps.z : ws.z);
    if (!refuses(is_finite(lp), "position")) local_position_ = lp;
    if (!refuses(turns(lr), "rotation")) local_rotation_ = glm::normalize(lr);
    if (!refuses(is_finite(ls), "scale")) local_scale_ = ls;
  }
  // The local parts were written directly above, and even without keep_world the new parent
  // changes the world placement.
  moved();
  // Comes last, so whatever reacts to the change finds the object linked and placed.
  refresh_active(new_parent ? new_parent->active_in_hierarchy_ : true);
}

SceneObject* SceneObject::find_child(std::string_view child_name) const {
  for (const ObjectRef& c : children_) {
    // Direct children only; among equal names the first in the list wins.
    if (SceneObject* o = c.get(); o && o->name == child_name) return o;
  }
  return nullptr;
}

std::string SceneObject::path() const {
  const SceneObject* p = parent();
  // Starts with a slash at the top object, as in "/room/lamp". Siblings of the same name share a
  // path.
  return (p ? p->path() : std::string()) + "/" + name;
}

bool SceneObject::is_descendant_of(const SceneObject& other) const {
  for (const SceneObject* p = parent(); p; p = p->parent()) {
    if (p == &other) return true;
  }
  return false;
}

int SceneObject::depth() const {
  int d = 1;
  for (const SceneObject* p = parent(); p; p = p->parent()) ++d;
  return d;
}

int SceneObject::height() const {
  int deepest = 0;
  for (const ObjectRef& c : children_) {
    if (const SceneObject* o = c.get()) deepest = std::max(deepest, o->height());
  }
  return deepest + 1;
}

}  // namespace engine
