/*
 * Reacts to the day and night cycle. The setter measures the ambient light on each update and
 * sends a message when it crosses the night threshold. The trigger receives that message and runs
 * the reactions to a body entering, for night, or leaving, for day, over its listed object trees.
 * The billboard and the lamp switch work on their own and share no state with these two.
 */
#include "town/environment/night_listeners.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

namespace town {

void nightNday_setter::describe(engine::TypeBuilder<nightNday_setter>& t) {
  t.field("objects_to_call", &nightNday_setter::objects_to_call).field("daytime", &nightNday_setter::daytime);
}

void nightNday_setter::on_update() {
  const engine::Vec4 a = world().singleton<engine::RenderSettings>().ambient_light;
  // Weighted brightness, in which green counts most: an ambient of (0.1, 0.2, 0.3) gives about
  // 0.18, which is night.
  const float brightness = 0.299f * a.x + 0.587f * a.y + 0.114f * a.z;
  // daytime holds the last announced state, so a message goes out only on a change. It starts true
  // by default: a dark scene announces night on the first update, a bright one announces nothing.
  // A brightness equal to the threshold counts as day.
  if (brightness < night_brightness && daytime) {
    announce(false);
  } else if (brightness >= night_brightness && !daytime) {
    announce(true);
  }
}

void nightNday_setter::announce(bool day) {
  daytime = day;
  static const engine::NameId message = engine::intern(msg::say_we_are_at_night);
  for (const engine::ObjectRef& r : objects_to_call) {
    // The argument is true for day and false for night, although the message's name suggests the
    // reverse.
    if (engine::SceneObject* o = r.get()) world().send(*o, message, day, engine::Require::yes);
  }
}

void night_and_day_anims_trigger::describe(engine::TypeBuilder<night_and_day_anims_trigger>& t) {
  t.field("GOs_to_call", &night_and_day_anims_trigger::GOs_to_call)
      .handler<&night_and_day_anims_trigger::say_we_are_at_night>(msg::say_we_are_at_night);
}

void night_and_day_anims_trigger::say_we_are_at_night(bool daytime) {
  if (daytime) {
    set_day_time();
  } else {
    set_night_time();
  }
}

// Night stands in for a body entering a volume and day for one leaving it, so reactions written
// for trigger volumes can be reused.
void night_and_day_anims_trigger::set_night_time() {
  static const engine::NameId entered = engine::intern(msg::on_body_entered);
  run_reactions(entered);
}

void night_and_day_anims_trigger::set_day_time() {
  static const engine::NameId left = engine::intern(msg::on_body_left);
  run_reactions(left);
}

namespace {

// As a message would: active objects only, the object before its descendants. Reactions that want the
// body that entered have none to be given here, so they are passed over.
void run_on_tree(engine::World& world, engine::SceneObject& o, engine::NameId reaction) {
  // An inactive object ends the walk here, so its whole subtree is skipped.
  if (!o.active_in_hierarchy()) return;
  for (std::size_t i = 0; i < o.component_count(); ++i) {
    engine::Component* c = o.component(i);
    const engine::HandlerFn* h = c->type().handler(reaction);
    if (h && !h->takes_argument()) world.call(*c, reaction);
  }
  for (std::size_t i = 0; i < o.child_count(); ++i) {
    if (engine::SceneObject* child = o.child(i)) run_on_tree(world, *child, reaction);
  }
}

}  // namespace

void night_and_day_anims_trigger::run_reactions(engine::NameId reaction) {
  for (const engine::ObjectRef& r : GOs_to_call) {
    if (engine::SceneObject* o = r.get()) run_on_tree(world(), *o, reaction);
  }
}

void infinite_billboard::describe(engine::TypeBuilder<infinite_billboard>& t) {
  t.field("tracker_obj", &infinite_billboard::tracker_obj)
      .field("obj_to_track", &infinite_billboard::obj_to_track)
      .field("billboard_distance", &infinite_billboard::billboard_distance);
}

void infinite_billboard::on_update() {
  const engine::SceneObject* tracker = tracker_obj.get();
  const engine::SceneObject* tracked = obj_to_track.get();
  if (!tracker || !tracked) return;
  const engine::Vec3 from = tracker->position();
  const engine::Quat facing = engine::look_rotation(tracked->position() - from);
  // The tracked object supplies only a direction; how far away it is does not matter. With the
  // tracker at the origin, a target 500 units along x and a distance of 100, the sprite sits at x
  // = 100.
  game_object().set_position_and_rotation(from + facing * engine::vec_forward * billboard_distance, facing);
}

void lamp_lighter::describe(engine::TypeBuilder<lamp_lighter>& t) {
  t.field("lamp", &lamp_lighter::lamp)
      .handler<&lamp_lighter::light_on>("light_on")
      .handler<&lamp_lighter::light_off>("light_off");
}

void lamp_lighter::set_lit(bool on) {
  // The light on this object is the fallback when no lamp is set. If there is none either, the
  // event does nothing.
  engine::Light* l = lamp ? lamp.get() : game_object().get_component<engine::Light>();
  // Only the light component is switched, so the object stays active and its other components keep
  // running.
  if (l) l->set_enabled(on);
}

}  // namespace town
