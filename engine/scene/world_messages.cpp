// Messages: calls by name to one component, to an object, to an object and its descendants, and the
// guard that refuses a message already in flight to the same object.
#include "engine/scene/world.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

bool World::call(Component& component, NameId operation, const Value& argument) {
  const HandlerFn* fn = component.type().handler(operation);
  if (!fn || !enter_delivery(component.game_object(), operation, Guarded::operation)) return false;
  const bool fits = (*fn)(component, argument);
  --in_flight_count_;
  if (!fits) log_misfit(component, operation, argument);
  return fits;
}

void World::log_misfit(const Component& c, NameId message, const Value& argument) {
  log.linef("message \"{}\" to {} on \"{}\": argument {} does not fit", printable(name_of(message)), c.type().name,
            printable(c.game_object().path()), printable(describe_value(argument)));
}

// Receivers of one message are mostly of a few types: remembering the last type's handler saves
// the table walk, which is most of the cost of reaching a receiver.
struct World::HandlerCache {
  const TypeInfo* type = nullptr;
  const HandlerFn* fn = nullptr;

  const HandlerFn* lookup(const TypeInfo& t, NameId message) {
    if (&t != type) {
      type = &t;
      fn = t.handler(message);
    }
    return fn;
  }
};

// Inlined into every delivery: a global message meets the guard once per receiver.
[[gnu::always_inline]] inline bool World::enter_delivery(const SceneObject& target, NameId message, Guarded what) {
  for (std::size_t i = 0; i < in_flight_count_; ++i) {
    const Delivery& d = in_flight_[i];
    if (d.message == message && d.index == target.index_ && d.generation == target.generation_) {
      log_refused(target, message, false, what);
      return false;
    }
  }
  if (in_flight_count_ == in_flight_.size()) {
    log_refused(target, message, true, what);
    return false;
  }
  in_flight_[in_flight_count_++] = {target.index_, target.generation_, message};
  return true;
}

[[gnu::always_inline]] inline int World::deliver(SceneObject& target, NameId message, const Value& argument,
                                                 HandlerCache& cache) {
  if (!enter_delivery(target, message)) return 0;
  const ObjectRef self = target.ref();
  int answered = 0;
  for (std::size_t i = 0; i < target.components_.size(); ++i) {
    Component* c = target.components_[i];
    const TypeInfo& type = *c->type_;
    if (const HandlerFn* fn = cache.lookup(type, message)) {
      if ((*fn)(*c, argument)) {
        ++answered;
      } else {
        log_misfit(*c, message, argument);
      }
    } else if (!type.other_messages) {
      continue;
    } else if (type.other_messages(*c, message, argument)) {
      ++answered;
    }
    // A handler may destroy its own object at once.
    if (!alive(self)) break;
  }
  --in_flight_count_;
  return answered;
}

void World::log_refused(const SceneObject& target, NameId message, bool nested_too_deep, Guarded what) {
  ++refusals_;
  const bool op = what == Guarded::operation;
  const std::string reason = nested_too_deep ? fmt::format("more than {} deliveries nested", max_nested_deliveries)
                             : op            ? "it is already running there"
                                             : "it is already being delivered there";
  log.linef("{} \"{}\" {} \"{}\" refused: {}", op ? "operation" : "message", name_of(message), op ? "on" : "to",
            target.path(), reason);
}

int World::deliver_tree(SceneObject& target, NameId message, const Value& argument, HandlerCache& cache) {
  if (!target.active_in_hierarchy_) return 0;
  const ObjectRef self = target.ref();
  int answered = deliver(target, message, argument, cache);
  for (std::size_t i = 0; alive(self) && i < target.children_.size(); ++i) {
    const ObjectRef& c = target.children_[i];
    if (SceneObject* child = object_at(c.index, c.generation)) {
      answered += deliver_tree(*child, message, argument, cache);
    }
  }
  return answered;
}

int World::deliver_tree(SceneObject& target, NameId message, const Value& argument) {
  HandlerCache cache;
  return deliver_tree(target, message, argument, cache);
}

int World::broadcast_each(const std::vector<ObjectRef>& targets, NameId message, const Value& argument) {
  // The first level of deliver_tree is written out: a global message mostly meets objects without
  // children, and a call less per target is a good part of the cost of reaching it.
  HandlerCache cache;
  int answered = 0;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    SceneObject* target = object_at(targets[t].index, targets[t].generation);
    if (!target || !target->active_in_hierarchy_) continue;
    const ObjectRef self = target->ref();
    answered += deliver(*target, message, argument, cache);
    for (std::size_t i = 0; alive(self) && i < target->children_.size(); ++i) {
      const ObjectRef& c = target->children_[i];
      if (SceneObject* child = object_at(c.index, c.generation)) {
        answered += deliver_tree(*child, message, argument, cache);
      }
    }
  }
  return answered;
}

void World::log_no_receiver(const SceneObject& target, NameId message) {
  log.linef("message \"{}\" has no receiver on \"{}\"", printable(name_of(message)), printable(target.path()));
}

int World::send(SceneObject& target, NameId message, const Value& argument, Require require) {
  const ObjectRef ref = target.ref();
  const std::uint64_t refusals = refusals_;
  HandlerCache cache;
  const int answered = target.active_in_hierarchy_ ? deliver(target, message, argument, cache) : 0;
  if (answered == 0 && require == Require::yes && alive(ref) && refusals == refusals_) {
    log_no_receiver(target, message);
  }
  return answered;
}

int World::send(SceneObject& target, std::string_view message, const Value& argument, Require require) {
  return send(target, intern(message), argument, require);
}

int World::broadcast_required(SceneObject& target, NameId message, const Value& argument) {
  const ObjectRef self = target.ref();
  const std::uint64_t refusals = refusals_;
  const int answered = deliver_tree(target, message, argument);
  if (answered == 0 && alive(self) && refusals == refusals_) log_no_receiver(target, message);
  return answered;
}

int World::broadcast(SceneObject& target, std::string_view message, const Value& argument, Require require) {
  return broadcast(target, intern(message), argument, require);
}

}  // namespace engine
