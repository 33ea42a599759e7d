#pragma once
// Developer tools that make message flows visible and scriptable from scene files alone.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/scene/names.hpp"

#include <string>
#include <vector>

namespace town {

// Logs every message of its list that reaches its object, with the argument, scene time and frame.
class MessageProbe : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<MessageProbe>& t);

  std::vector<std::string> messages;

  void on_created() override;
  bool observe(engine::NameId message, const engine::Value& argument);

 private:
  std::vector<engine::NameId> ids_;
};

// Sends one named message: globally, to an object, or to an object and its descendants; before the
// first frame, at a given frame, or once scene time reaches a given value.
class MessageSender : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<MessageSender>& t);

  std::string message;
  engine::Value argument;
  std::string how = "global";  // "global", "object" or "broadcast"
  engine::ObjectRef target;    // none: this object
  bool required = false;
  std::string when = "start";  // "start", "frame", "time", or "never" (only its send operation)
  int frame = 1;
  float time = 0.0f;

  void on_start() override;
  void on_update() override;
  void send();

 private:
  bool sent_ = false;
};

}  // namespace town
