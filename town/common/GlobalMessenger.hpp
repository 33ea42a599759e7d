#pragma once
// Sends a named message to every top-level object of the scene and their descendants, holding
// messages back until the scene's application control releases it on its first frame.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/scene/names.hpp"

#include <deque>
#include <string>
#include <vector>

namespace town {

struct temp_stored_message {
  std::string msg;
  engine::Value param;
};

// Lives as long as the world runs, across scene loads.
struct GlobalMessengerState {
  std::vector<engine::ObjectRef> topmost_GOs;
  bool topmost_objects_grabbed = false;
  std::deque<temp_stored_message> stacked_messages_till_startup;
};

class GlobalMessenger : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<GlobalMessenger>&) {}

  static void BroadcastMsg(engine::World& world, std::string_view msg, const engine::Value& param = {});
  static void BroadcastMsg(engine::World& world, engine::NameId msg, const engine::Value& param = {});
  static void AllowGlobalMessengerToStart(engine::World& world);
  static void reset_global_messenger_on_zoning(engine::World& world);
  static GlobalMessengerState& state(engine::World& world);
};

}  // namespace town
