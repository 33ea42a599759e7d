/*
 * Runs a two-state button through one method, BTN_clicked, which the click message, the timer's
 * end and close_children all go through. With a positive delay, opening starts a countdown; clicks
 * during it run the configured actions, and its end closes the button. Without a delay, the next
 * click closes the children and then the button.
 */
#include "town/frame/btn.hpp"

#include "engine/scene/world.hpp"
#include "town/common/GlobalMessenger.hpp"
#include "town/common/messages.hpp"

namespace town {

void btn::describe(engine::TypeBuilder<btn>& t) {
  t.field("btn_state", &btn::btn_state)
      .field("delay", &btn::delay)
      .field("func_to_call_when_clicked", &btn::func_to_call_when_clicked)
      .field("timer", &btn::timer)
      .handler<&btn::BTN_clicked>(msg::BTN_clicked)
      .handler<&btn::close_children>(msg::close_children);
}

void btn::on_start() {
  engine::SceneObject& self = game_object();
  if (auto* a = self.get_component<engine::Animator>()) anim.handle = a->handle();
  timer_enabled = delay > 0.0f;
  children.clear();
  for (std::size_t i = 0; i < self.child_count(); ++i) children.push_back(self.child(i)->ref());
}

void btn::on_update() {
  if (!timer_enabled) return;
  if (timer > 0.0f) {
    timer -= world().time.delta_time;
  } else if (btn_state) {
    // The timer is at or below zero here, so this call passes both timer tests in BTN_clicked and
    // ends in close().
    BTN_clicked();
  }
}

void btn::BTN_clicked() {
  if (!btn_state) {
    GlobalMessenger::BroadcastMsg(world(), msg::freeze_player, true);
    if (engine::Animator* a = anim.get()) a->set_trigger(trigger_show);
    btn_state = true;
    timer = delay;
    return;
  }
  if (!timer_enabled) {
    static const engine::NameId close_msg = engine::intern(msg::close_children);
    for (const engine::ObjectRef& c : children) {
      if (engine::SceneObject* o = c.get()) world().broadcast(*o, close_msg);
    }
    close();
    return;
  }
  if (timer > 0.0f) {
    // Runs a copy, since an action may change the list while the loop walks it.
    const std::vector<engine::Action> actions = func_to_call_when_clicked;
    for (const engine::Action& a : actions) engine::invoke(a);
    // A confirming click starts the delay anew: with 3 seconds, a click 2 seconds in leaves 3
    // again, not 1.
    timer = delay;
    return;
  }
  close();
}

void btn::close() {
  GlobalMessenger::BroadcastMsg(world(), msg::freeze_player, false);
  if (engine::Animator* a = anim.get()) a->set_trigger(trigger_hide);
  btn_state = false;
}

void btn::close_children() {
  if (btn_state) BTN_clicked();
}

}  // namespace town
