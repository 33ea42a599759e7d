/*
 * Watches and sends messages for debugging. The probe interns its list of names on creation,
 * compares each observed message with those ids and logs the matches. The sender fires from
 * on_start, from on_update once a threshold is reached, or through its handler. All three routes
 * end in send(), which also sets the flag that ends the per-frame check.
 */
#include "town/diagnostics/diagnostics.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/GlobalMessenger.hpp"
#include "town/common/messages.hpp"

namespace town {

void MessageProbe::describe(engine::TypeBuilder<MessageProbe>& t) {
  t.field("messages", &MessageProbe::messages).other_messages(&MessageProbe::observe);
}

void MessageProbe::on_created() {
  // ids_ is a snapshot of messages, so names added to the list later are not matched until this
  // runs again.
  ids_.clear();
  for (const std::string& m : messages) ids_.push_back(engine::intern(m));
}

bool MessageProbe::observe(engine::NameId message, const engine::Value& argument) {
  if (std::find(ids_.begin(), ids_.end(), message) == ids_.end()) return false;
  const engine::World& w = world();
  world().log.linef("probe \"{}\": \"{}\" {} at time {:.3f} frame {}", game_object().path(), engine::name_of(message),
                    engine::describe_value(argument), w.time.time, w.time.frame_count);
  // An observer never counts as the receiver a required message asks for.
  return false;
}

void MessageSender::describe(engine::TypeBuilder<MessageSender>& t) {
  t.field("message", &MessageSender::message)
      .field("argument", &MessageSender::argument)
      .field("how", &MessageSender::how)
      .field("target", &MessageSender::target)
      .field("required", &MessageSender::required)
      .field("when", &MessageSender::when)
      .field("frame", &MessageSender::frame)
      .field("time", &MessageSender::time)
      .handler<&MessageSender::send>(msg::send);
}

void MessageSender::on_start() {
  if (when == "start") send();
  if (when != "start" && when != "frame" && when != "time" && when != "never") {
    world().log.linef("MessageSender on \"{}\": unknown when \"{}\"", game_object().path(), when);
  }
}

void MessageSender::on_update() {
  // sent_ holds back only this check. The handler can still call send() again, and a send through
  // it cancels a pending frame or time trigger.
  if (sent_) return;
  const engine::World& w = world();
  // A threshold counts as reached when passed, so frame = 10 still fires if the first update seen
  // is frame 12.
  if ((when == "frame" && w.time.frame_count >= frame) || (when == "time" && w.time.time >= time)) send();
}

void MessageSender::send() {
  // Set before the mode is examined, so an unknown how is logged once and not on each update.
  sent_ = true;
  engine::World& w = world();
  engine::SceneObject* to = target.get() ? target.get() : &game_object();
  const engine::Require require = required ? engine::Require::yes : engine::Require::no;
  if (how == "global") {
    // The global route uses neither the target nor the required flag.
    GlobalMessenger::BroadcastMsg(w, message, argument);
  } else if (how == "object") {
    w.send(*to, message, argument, require);
  } else if (how == "broadcast") {
    w.broadcast(*to, message, argument, require);
  } else {
    w.log.linef("MessageSender on \"{}\": unknown how \"{}\"", game_object().path(), how);
  }
}

}  // namespace town
