// The world's objects and components: slots and their generations, creation, activation, destruction,
// lookup by name and path, and copies.
#include "engine/scene/world.hpp"

#include <algorithm>

namespace engine {

World::World() : tasks_(*this) {
  // Repeats on the terminal are told by the run's clock, so that a fixed frame time shows the same lines.
  log.set_clock([this] { return time.real_seconds; });
  // Index 0 stays empty so that a default reference reads as none.
  objects_.emplace_back();
  object_generations_.push_back(0);
  world_matrices_.emplace_back(1.0f);
  components_.emplace_back();
  component_generations_.push_back(0);
}

// The objects go first, so their on_disabled and on_destroyed hooks run before the services are
// cleared.
World::~World() {
  destroy_everything();
  clear_services_in_reverse();
}

void World::destroy_everything() {
  // Destruction hooks may create objects; a few passes take those along too.
  for (int pass = 0; pass < 4 && !roots_.empty(); ++pass) {
    // Works on a copy, because a hook that creates a top-level object appends to roots_ and would
    // invalidate an iteration over it.
    const std::vector<RootEntry> tops = roots_;
    for (const RootEntry& e : tops) {
      // An earlier hook may have destroyed this object, which empties its ref, or moved it under a
      // parent, which then takes it along.
      if (SceneObject* o = e.ref.get(); o && !o->parent()) destroy_now(*o);
    }
    // destroy_now leaves its entries in roots_, so without this the loop condition would still see
    // them and run every pass.
    compact_object_lists();
  }
  destroy_queue_.clear();
  destroy_component_queue_.clear();
  tasks_.collect();
}

// Takes the most recently released index, or grows the three parallel arrays together so that one
// index fits all of them. A reused slot keeps the generation that free_object_slot raised, so refs
// to its former object do not match the new one.
std::uint32_t World::take_object_slot() {
  if (!free_objects_.empty()) {
    const std::uint32_t index = free_objects_.back();
    free_objects_.pop_back();
    return index;
  }
  objects_.emplace_back();
  object_generations_.push_back(0);
  world_matrices_.emplace_back(1.0f);
  return static_cast<std::uint32_t>(objects_.size() - 1);
}

std::uint32_t World::take_component_slot() {
  if (!free_components_.empty()) {
    const std::uint32_t index = free_components_.back();
    free_components_.pop_back();
    return index;
  }
  components_.emplace_back();
  component_generations_.push_back(0);
  return static_cast<std::uint32_t>(components_.size() - 1);
}

// A parent already at max_hierarchy_depth is dropped with a log line, so the caller gets an object
// in any case but must not assume it sits under the parent it gave. The reference stays good when
// objects_ grows, since the vector holds pointers.
SceneObject& World::create_object(std::string name, SceneObject* parent) {
  if (parent && parent->depth() >= max_hierarchy_depth) {
    log.linef("\"{}\" made top-level: under \"{}\" it would be deeper than {} levels", name, parent->path(),
              max_hierarchy_depth);
    parent = nullptr;
  }
  const std::uint32_t index = take_object_slot();
  objects_[index] = std::make_unique<SceneObject>(*this, index, object_generations_[index], std::move(name));
  SceneObject& o = *objects_[index];
  o.serial_ = next_serial_++;
  // The object's position in creation_order_, which lets free_object_slot clear the entry without
  // a search.
  o.order_entry_ = static_cast<std::uint32_t>(creation_order_.size());
  creation_order_.push_back(&o);
  if (parent) {
    o.parent_ = parent->ref();
    parent->children_.push_back(o.ref());
  } else {
    // Serials only grow, so appending keeps roots_ sorted by serial, as the binary search in
    // parent_changed needs.
    roots_.push_back({o.ref(), o.serial_});
    o.listed_root_ = true;
  }
  o.refresh_active(parent ? parent->active_in_hierarchy_ : true);
  return o;
}

// Brings roots_ in line with the object's present parent. An object that gained a parent keeps its
// entry, which readers skip by asking parent(); if it returns to the top level before a
// compaction, listed_root_ is still set and the old entry serves again, with no duplicate.
void World::parent_changed(SceneObject& object) {
  if (object.parent()) {
    if (object.listed_root_) ++stale_entries_;
    return;
  }
  if (object.listed_root_) return;
  // Puts the object back in creation order: with serials 2, 5 and 9 listed, serial 7 goes in
  // before 9.
  const auto at = std::upper_bound(roots_.begin(), roots_.end(), object.serial_,
                                   [](std::uint64_t serial, const RootEntry& e) { return serial < e.serial; });
  roots_.insert(at, {object.ref(), object.serial_});
  object.listed_root_ = true;
}

void World::compact_object_lists() {
  std::erase(creation_order_, nullptr);
  // Erasing the nulls shifted the entries, so each object has to learn its new position or a later
  // free_object_slot would clear another object's entry.
  for (std::size_t i = 0; i < creation_order_.size(); ++i) {
    creation_order_[i]->order_entry_ = static_cast<std::uint32_t>(i);
  }
  std::erase_if(roots_, [this](const RootEntry& e) {
    SceneObject* o = object_at(e.ref.index, e.ref.generation);
    // The entry of an object that now has a parent goes, and the flag with it, so that
    // parent_changed lists it anew should it come back to the top level.
    if (o && o->parent()) o->listed_root_ = false;
    return !o || !o->listed_root_;
  });
  stale_entries_ = 0;
}

// Indices freed since the last call become available to take_object_slot and take_component_slot
// only here, so no slot is reused in between. The lists are compacted once stale entries exceed a
// quarter of creation_order_: with 100 entries, 25 are tolerated and 26 are not.
void World::release_freed_slots() {
  free_objects_.insert(free_objects_.end(), freed_objects_.begin(), freed_objects_.end());
  freed_objects_.clear();
  free_components_.insert(free_components_.end(), freed_components_.begin(), freed_components_.end());
  freed_components_.clear();
  // Dropping stale entries costs a pass over the lists, so it waits until they are a good part of them.
  if (stale_entries_ * 4 > creation_order_.size()) compact_object_lists();
}

void World::mark_template(SceneObject& object) {
  object.template_ = true;
  object.refresh_active(object.parent() ? object.parent()->active_in_hierarchy_ : true);
}

// The component's links to world, object, type and slot are all set before a hook can run. On an
// inactive object no hook runs here; activation_changed calls on_created and on_enabled later.
Component& World::add_component(SceneObject& object, const TypeInfo& type) {
  const std::uint32_t index = take_component_slot();
  components_[index] = type.create();
  Component& c = *components_[index];
  c.world_ = this;
  c.object_ = &object;
  c.type_ = &type;
  c.index_ = index;
  c.generation_ = component_generations_[index];
  object.components_.push_back(&c);
  for (std::size_t i = 0; i < hook_count; ++i) {
    if (type.hooks & hook_bit(static_cast<Hook>(i))) hook_lists_[i].push_back(index);
  }
  const ComponentHandle handle = c.handle();
  pending_start_.push_back(handle);
  if (object.active_in_hierarchy()) {
    run_created(c);
    if (c.enabled_ && handle.get()) run_enabled(c);
  }
  return c;
}

// The flag is set before the hook, so a nested activation does not run on_created twice, and
// switching the object off and on does not repeat it.
void World::run_created(Component& c) {
  if (c.created_) return;
  c.created_ = true;
  c.on_created();
}

// live_enabled_ records that on_enabled has run without its on_disabled, which keeps the two hooks
// strictly alternating whoever calls.
void World::run_enabled(Component& c) {
  if (c.live_enabled_) return;
  c.live_enabled_ = true;
  c.on_enabled();
}

void World::run_disabled(Component& c) {
  if (!c.live_enabled_) return;
  c.live_enabled_ = false;
  c.on_disabled();
}

void World::activation_changed(SceneObject& object, bool now_active) {
  const ObjectRef ref = object.ref();
  // Goes by index and reads the size anew each round, because a hook may add components and so
  // reallocate the vector.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (now_active) {
      run_created(c);
      if (c.enabled_) run_enabled(c);
    } else {
      // Tasks stop before on_disabled runs, and switching the object on again does not restart
      // them here.
      tasks_.stop_all(c);
      run_disabled(c);
    }
    // A hook may have destroyed the object, and its component list with it.
    if (!ref.get()) return;
  }
}

// Only queues the object, once however often it is asked for; destroy_immediate does the work on
// the spot.
void World::destroy(SceneObject& object) {
  if (std::find(destroy_queue_.begin(), destroy_queue_.end(), object.ref()) == destroy_queue_.end()) {
    destroy_queue_.push_back(object.ref());
  }
}

void World::destroy_immediate(SceneObject& object) { destroy_now(object); }

void World::destroy(Component& component) { destroy_component_queue_.push_back(component.handle()); }

void World::destroy_immediate(Component& component) { destroy_component_now(component); }

// Takes the hierarchy down from the leaves: children from last to first, then the object's own
// components from last to first, then its place in the parent, then its slot. A parent's
// on_destroyed hooks therefore run after its children are gone.
void World::destroy_now(SceneObject& object) {
  // A destruction hook may ask to destroy an object already on its way out.
  if (object.destroying_) return;
  object.destroying_ = true;
  const ObjectRef ref = object.ref();
  while (!object.children_.empty()) {
    SceneObject* child = object.children_.back().get();
    if (child) {
      destroy_now(*child);
    } else {
      object.children_.pop_back();
    }
  }
  while (!object.components_.empty()) destroy_component_now(*object.components_.back());
  if (!ref.get()) return;
  if (SceneObject* p = object.parent()) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), ref), siblings.end());
  }
  free_object_slot(object);
}

void World::free_object_slot(SceneObject& object) {
  // Copied first, because the reset below destroys the object that holds it.
  const std::uint32_t index = object.index_;
  // A listed root leaves two stale entries, in creation_order_ and in roots_; other objects leave
  // one.
  stale_entries_ += object.listed_root_ ? 2 : 1;
  creation_order_[object.order_entry_] = nullptr;
  objects_[index].reset();
  ++object_generations_[index];
  freed_objects_.push_back(index);
}

void World::destroy_component_now(Component& c) {
  const std::uint32_t index = c.index_;
  if (!components_[index]) return;
  tasks_.stop_all(c);
  run_disabled(c);
  // A component whose object was never active has not seen on_created, so it gets no on_destroyed
  // either.
  if (c.created_) c.on_destroyed();
  auto& list = c.object_->components_;
  list.erase(std::remove(list.begin(), list.end(), &c), list.end());
  components_[index].reset();
  ++component_generations_[index];
  freed_components_.push_back(index);
  // The index still stands in hook_lists_; the flag only records that those lists need tidying.
  hook_lists_dirty_ = true;
}

// Looks among active objects in creation order, first those whose topmost ancestor is persistent,
// then the rest, so a persistent object wins over an older one of the same name.
SceneObject* World::find(std::string_view name) const {
  for (int pass = 0; pass < 2; ++pass) {
    for (SceneObject* o : creation_order_) {
      if (!o || !o->active_in_hierarchy_ || o->name != name) continue;
      const SceneObject* root = o;
      while (root->parent()) root = root->parent();
      if (root->persistent_ == (pass == 0)) return o;
    }
  }
  return nullptr;
}

// Follows names from a top-level object down; "/a/b/c" gives head "a" and rest "b/c". Each level
// settles on one match and does not go back, so if the chosen "a" has no "b" the result is null
// even when another "a" has one.
SceneObject* World::find_path(std::string_view path, bool include_inactive) const {
  if (path.empty()) return nullptr;
  if (path.front() == '/') path.remove_prefix(1);
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  SceneObject* current = nullptr;
  for (const RootEntry& e : roots_) {
    SceneObject* o = object_at(e.ref.index, e.ref.generation);
    if (o && !o->parent() && o->name == head && (include_inactive || o->active_in_hierarchy_)) {
      current = o;
      // With active objects only, a template is kept as a fallback while the search goes on for a
      // root that is not one.
      if (!o->template_ || include_inactive) break;
    }
  }
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  while (current && !rest.empty()) {
    const std::size_t next = rest.find('/');
    const std::string_view part = rest.substr(0, next);
    SceneObject* found = nullptr;
    for (const ObjectRef& c : current->children_) {
      SceneObject* child = c.get();
      if (child && child->name == part && (include_inactive || child->active_in_hierarchy_)) {
        found = child;
        break;
      }
    }
    current = found;
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
  }
  return current;
}

std::vector<SceneObject*> World::roots() const {
  std::vector<SceneObject*> out;
  for (const RootEntry& e : roots_) {
    SceneObject* o = object_at(e.ref.index, e.ref.generation);
    if (o && !o->parent()) out.push_back(o);
  }
  return out;
}

// Leaves out the empty index 0 and both kinds of free slot: 10 slots with 2 free and 1 just freed
// make 6 objects.
std::size_t World::object_count() const { return objects_.size() - 1 - free_objects_.size() - freed_objects_.size(); }

SceneObject& World::clone(const SceneObject& original, SceneObject* parent) { return copy_of(original, parent, {}); }

SceneObject& World::copy_of(const SceneObject& original, SceneObject* parent, ObjectRef copier) {
  if (parent && parent->depth() + original.height() > max_hierarchy_depth) {
    log.linef("copy of \"{}\" made top-level: under \"{}\" it would be deeper than {} levels", original.path(),
              parent->path(), max_hierarchy_depth);
    parent = nullptr;
  }
  if (parent && (parent == &original || parent->is_descendant_of(original))) {
    log.linef("copy of \"{}\" made top-level: under \"{}\" it would lie inside itself", original.path(),
              parent->path());
    parent = nullptr;
  }
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  // The whole tree is built before any field is copied, because a field may refer to an object
  // further on and the map must already know its copy. References that lead outside the tree stay
  // as they are.
  SceneObject& copy = clone_tree(original, parent, map, pairs);
  copy.copied_from_ = original.ref();
  copy.copier_ = copier;
  for (auto& [from, to] : pairs) {
    for (const FieldInfo& f : from->type().fields) f.copy(*to, *from, map);
  }
  // Comes last, so that on_created and on_enabled run on components whose fields are already
  // filled in.
  copy.set_active(original.active_self_);
  return copy;
}

SceneObject* World::clone_for(const SceneObject& copier, const SceneObject& original, SceneObject* parent) {
  // Up the parents and, at the root of a copy, on to what it was made for; a walk longer than the objects has
  // looped (a copier moved under its own copy) and proves nothing.
  std::size_t steps = object_count();
  // For a spawner inside P that asks for a copy of P, the walk reaches P and refuses; inside a
  // copy of P, copied_from_ gives the same answer.
  for (const SceneObject* o = &copier; o && steps-- > 0; o = o->parent() ? o->parent() : o->copier_.get()) {
    if (o == &original || o->copied_from_.get() == &original) {
      log.linef("copy of \"{}\" for \"{}\" refused: the copy would hold a copier of its own", original.path(),
                copier.path());
      return nullptr;
    }
  }
  return &copy_of(original, parent, copier.ref());
}

SceneObject& World::clone_tree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                               std::vector<std::pair<const Component*, Component*>>& pairs) {
  SceneObject& copy = create_object(original.name, parent);
  // Switched off before any component is added, so add_component runs no hooks yet.
  copy.set_active(false);
  copy.tag = original.tag;
  copy.is_static = original.is_static;
  copy.layer_ = original.layer_;
  copy.local_position_ = original.local_position_;
  copy.local_rotation_ = original.local_rotation_;
  copy.local_scale_ = original.local_scale_;
  if (!parent && original.parent()) {
    // A copy without a given parent keeps the original's world placement at the top level.
    copy.local_position_ = original.position();
    copy.local_rotation_ = original.rotation();
    copy.local_scale_ = original.lossy_scale();
  }
  map.objects[original.index_] = copy.index_;
  // Components are added while the copy is inactive so that their hooks see copied fields.
  for (const Component* c : original.components_) {
    Component& added = add_component(copy, c->type());
    // Set directly, since no hook should answer to it while the fields are still those of a new
    // component.
    added.enabled_ = c->enabled_;
    map.components[c->index_] = added.index_;
    pairs.emplace_back(c, &added);
  }
  for (const ObjectRef& child_ref : original.children_) {
    if (const SceneObject* child = child_ref.get()) {
      SceneObject& child_copy = clone_tree(*child, &copy, map, pairs);
      // The child takes its own flag while the copy above it is still inactive, so it wakes only
      // when copy_of switches on the top.
      child_copy.set_active(child->active_self_);
    }
  }
  return copy;
}

// Appends without looking at moved_listed_, so a caller that wants one entry per object has to
// check the flag first.
void World::note_moved(SceneObject& object) {
  object.moved_listed_ = true;
  moved_.push_back(object.ref());
}

}  // namespace engine
