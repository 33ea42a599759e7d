/*
 * Queues broadcasts until the scene is released, then delivers them to a stored list of top-level
 * objects. AllowGlobalMessengerToStart builds that list and empties the queue in order of arrival;
 * the reset at a scene's start closes the gate again.
 */
#include "town/common/GlobalMessenger.hpp"

#include "engine/scene/world.hpp"

namespace town {
namespace {

void deliver_to_all(engine::World& world, GlobalMessengerState& s, engine::NameId msg, const engine::Value& param) {
  world.broadcast_each(s.topmost_GOs, msg, param);
}

}  // namespace

GlobalMessengerState& GlobalMessenger::state(engine::World& world) { return world.singleton<GlobalMessengerState>(); }

void GlobalMessenger::BroadcastMsg(engine::World& world, engine::NameId msg, const engine::Value& param) {
  GlobalMessengerState& s = state(world);
  if (s.topmost_objects_grabbed) {
    deliver_to_all(world, s, msg, param);
    return;
  }
  s.stacked_messages_till_startup.push_back({engine::name_of(msg), param});
}

void GlobalMessenger::BroadcastMsg(engine::World& world, std::string_view msg, const engine::Value& param) {
  BroadcastMsg(world, engine::intern(msg), param);
}

void GlobalMessenger::AllowGlobalMessengerToStart(engine::World& world) {
  GlobalMessengerState& s = state(world);
  if (!s.topmost_objects_grabbed) {
    // The list is taken once per release, so top-level objects created later are not in it until a
    // reset and a new release.
    world.for_each_object([&](const engine::SceneObject& o) {
      if (!o.parent() && o.tag != "Seagull" && o.tag != "EditorOnly") s.topmost_GOs.push_back(o.ref());
    });
    s.topmost_objects_grabbed = true;
  }
  while (!s.stacked_messages_till_startup.empty()) {
    // Delivered before it is removed, so a nested send during delivery goes out at once, ahead of the rest.
    const temp_stored_message& first = s.stacked_messages_till_startup.front();
    const engine::NameId id = engine::intern(first.msg);
    // The name and value are copied out, so delivery does not depend on the queue entry staying
    // put.
    const engine::Value param = first.param;
    deliver_to_all(world, s, id, param);
    s.stacked_messages_till_startup.pop_front();
  }
}

void GlobalMessenger::reset_global_messenger_on_zoning(engine::World& world) {
  GlobalMessengerState& s = state(world);
  // Only the object list is dropped: messages still queued survive and go to the next scene's
  // objects on release.
  s.topmost_GOs.clear();
  s.topmost_objects_grabbed = false;
}

}  // namespace town
