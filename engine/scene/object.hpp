#pragma once
// A scene object: name, tag, layer, active flag, transform hierarchy and components.
#include "engine/core/math.hpp"
#include "engine/core/value.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct TypeInfo;

// The deepest a hierarchy may go, counting the top-level object as level 1. Scene data is outside
// input, and every walk over a hierarchy (activation, transforms, destruction, delivery) recurses,
// so creating, re-parenting and cloning refuse to go deeper.
inline constexpr int max_hierarchy_depth = 256;

class SceneObject {
  // Message delivery reads these for every object it visits, so they share the first cache line.
  std::vector<Component*> components_;
  std::vector<ObjectRef> children_;
  std::uint32_t index_;
  std::uint32_t generation_;
  bool active_in_hierarchy_ = false;

 public:
  SceneObject(World& world, std::uint32_t index, std::uint32_t generation, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  // Never moves nor changes its mesh: the renderer may draw it merged with others of its material.
  bool is_static = false;

  World& world() const { return *world_; }
  ObjectRef ref() const { return {world_, index_, generation_}; }
  std::uint32_t index() const { return index_; }

  int layer() const { return layer_; }
  void set_layer(int layer);
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);
  bool persistent() const { return persistent_; }
  // Keeps a top-level object across scene loads.
  void make_persistent();
  bool is_template() const { return template_; }

  // Transform: local values relative to the parent; world values through the parent chain, cached
  // until this object or one of its ancestors moves.
  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p);
  void set_local_rotation(const Quat& q);
  void set_local_scale(Vec3 s);
  // Both at once, telling the hierarchy of one move: an animated pose writes them every frame.
  void set_local_position_and_rotation(Vec3 p, const Quat& q);
  Vec3 position() const {
    refresh_world();
    return world_position_;
  }
  Quat rotation() const {
    refresh_world();
    return world_rotation_;
  }
  Vec3 lossy_scale() const {
    refresh_world();
    return world_scale_;
  }
  void set_position(Vec3 p);
  void set_rotation(const Quat& q);
  void set_position_and_rotation(Vec3 p, const Quat& q);
  Vec3 euler_angles() const;
  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  Mat4 local_to_world() const;
  Mat4 world_to_local() const;
  Vec3 transform_point(Vec3 p) const;
  Vec3 transform_direction(Vec3 d) const;
  Vec3 inverse_transform_point(Vec3 p) const;
  Vec3 inverse_transform_direction(Vec3 d) const;
  void translate(Vec3 world_delta);
  void rotate(Vec3 euler_degrees_local);
  // Incremented whenever this object or one of its ancestors moves.
  std::uint32_t transform_version() const { return transform_version_; }

  SceneObject* parent() const { return parent_.get(); }
  void set_parent(SceneObject* parent, bool keep_world = true);
  std::size_t child_count() const { return children_.size(); }
  SceneObject* child(std::size_t i) const { return children_[i].get(); }
  SceneObject* find_child(std::string_view name) const;
  std::string path() const;
  bool is_descendant_of(const SceneObject& other) const;
  // 1 for a top-level object, one more per parent above.
  int depth() const;
  // Levels of this object and its deepest descendant: 1 for a leaf.
  int height() const;

  // Components in the order they were added.
  std::size_t component_count() const { return components_.size(); }
  Component* component(std::size_t i) const { return components_[i]; }
  template <class T>
  T* get_component() const;
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  T* get_component_in_parent() const;
  template <class T>
  T& add_component();

 private:
  friend class World;
  void moved();
  // True, with one line the first time, when a value for the transform is not usable.
  bool refuses(bool usable, const char* what) { return !usable && refused(what); }
  bool refused(const char* what);
  void refresh_active(bool parent_active);
  void refresh_world() const {
    if (world_dirty_) recompute_world();
  }
  void recompute_world() const;
  // The cached world matrix lives in the world, by slot: delivery walks objects, and a lean object
  // keeps more of them in cache.
  const Mat4& world_matrix() const;

  World* world_;
  int layer_ = 0;
  bool active_self_ = true;
  bool persistent_ = false;
  bool template_ = false;
  bool move_tracked_ = false;  // a service mirrors its transform: its moves are listed
  bool moved_listed_ = false;
  bool destroying_ = false;
  bool listed_root_ = false;  // has an entry in the world's list of top-level objects
  bool non_finite_logged_ = false;
  mutable bool world_dirty_ = true;
  std::uint64_t serial_ = 0;       // creation order
  std::uint32_t order_entry_ = 0;  // its entry in the world's creation-order list
  std::uint32_t transform_version_ = 0;
  // Next to the flags that guard them: a cached read touches one cache line.
  mutable Vec3 world_position_{0.0f};
  mutable Quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 world_scale_{1.0f};
  Vec3 local_position_{0.0f};
  Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 local_scale_{1.0f};
  ObjectRef parent_;
  ObjectRef copied_from_;  // the original of a copy's root
  ObjectRef copier_;       // the object a copy's root was made for
};

}  // namespace engine
