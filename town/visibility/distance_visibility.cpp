/*
 * Shows or hides an object's direct children, and in some cases its own renderer and collider, by
 * the main camera's distance. DistanceGroup does the work for two components: set_up records the
 * object's position and children and hides them, and test compares squared distances and calls
 * switch_group when the state must change. A component's on_start runs set_up and then on_enabled,
 * which draws a period and starts a repeating task that calls test.
 */
#include "town/visibility/distance_visibility.hpp"

#include "engine/physics/colliders.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace town {

namespace {
// Both components register their task and start it under this one name, so the uses must agree.
constexpr std::string_view task_name = "distance_test";
}

bool DistanceGroup::set_up(engine::Component& owner, bool always_show_parent) {
  engine::World& world = owner.world();
  engine::SceneObject& self = owner.game_object();
  engine::SceneObject* control = world.find("App_control_and_GUI");
  auto* settings = control ? control->get_component<global_settings_script>() : nullptr;
  if (!settings) {
    world.log.linef("{} on \"{}\": no \"App_control_and_GUI\" with its settings; the group is left as it is",
                    owner.type().name, self.path());
    return false;
  }
  global_data.handle = settings->handle();
  if (!settings->gestion_distance) return false;
  // The position is taken once: test measures from here, so an object that moves later is still
  // judged by its place at set-up.
  pos_objet = self.position();
  renderer_present = self.get_component<engine::MeshRenderer>() != nullptr;
  const engine::Camera* camera = engine::Camera::main_camera(world);
  if (!camera) {
    world.log.line("impossible de trouver la camera");
    return false;
  }
  camera_transform = camera->game_object().ref();
  // The group is the object's direct children; a child named as the object itself is no part of it.
  gosses.clear();
  for (std::size_t i = 0; i < self.child_count(); ++i) {
    engine::SceneObject* child = self.child(i);
    if (child && child->name != self.name) gosses.push_back(child->ref());
  }
  // Hidden children match etat = false, and have_restarted makes the first test apply its result
  // even when that is hidden too, which brings the parent's renderer into line.
  for (const engine::ObjectRef& r : gosses) r->set_active(false);
  etat = false;
  have_restarted = true;
  also_set_renderer = renderer_present && !always_show_parent;
  launched = true;
  return true;
}

float DistanceGroup::test(engine::SceneObject& self, float fade_end, bool with_collider) {
  const engine::SceneObject* camera = camera_transform.get();
  if (!camera) return 0.0f;
  distance_camera = camera->position() - pos_objet;
  const float s = glm::dot(distance_camera, distance_camera);
  const global_settings_script* settings = global_data.get();
  // With gestion_distance turned off while running, far is false at any distance and the group is
  // shown; settings that no longer exist count as managed.
  const bool managed = !settings || settings->gestion_distance;
  // Both sides are squared, which spares a root: with fade_end 40 the group hides once s passes
  // 1600.
  const bool far = s > fade_end * fade_end && managed;
  // etat means shown, so far == !etat says that the group already is as it should be.
  if (far == !etat && !have_restarted) return s;
  switch_group(self, !far, with_collider);
  return s;
}

void DistanceGroup::switch_group(engine::SceneObject& self, bool show, bool with_collider) {
  if (also_set_renderer) {
    if (auto* r = self.get_component<engine::MeshRenderer>()) r->set_enabled(show);
    if (with_collider) {
      if (auto* c = self.get_component<engine::Collider>()) c->set_enabled(show);
    }
  }
  for (const engine::ObjectRef& r : gosses) {
    if (engine::SceneObject* o = r.get()) o->set_active(show);
  }
  etat = show;
  have_restarted = false;
}

void too_far_to_display::describe(engine::TypeBuilder<too_far_to_display>& t) {
  t.field("fade_end", &too_far_to_display::fade_end)
      .field("distance_vectorielle", &too_far_to_display::distance_vectorielle)
      .field("always_show_parent", &too_far_to_display::always_show_parent)
      .field("global_setup", &too_far_to_display::global_setup)
      .handler<&too_far_to_display::setparam_FADE_END>("setparam_FADE_END")
      .task(task_name, &too_far_to_display::distance_test);
}

void too_far_to_display::on_start() {
  if (group_.set_up(*this, always_show_parent)) on_enabled();
}

// Does nothing before set_up has succeeded, so on_start calls it directly afterwards.
void too_far_to_display::on_enabled() {
  if (!group_.is_launched()) return;
  group_.restart();
  // A draw of 0 gives 0.5 seconds and a draw of 1 gives 1.25.
  period_ = world().random.value() * 1.5f * 0.5f + 0.5f;
  start_task(task_name);
}

void too_far_to_display::setparam_FADE_END(float d) {
  if (global_setup) fade_end = d;
}

engine::Task too_far_to_display::distance_test() {
  for (;;) {
    distance_vectorielle = group_.test(game_object(), fade_end, true);
    co_await engine::wait_seconds(period_);
  }
}

void house_interior_hider::describe(engine::TypeBuilder<house_interior_hider>& t) {
  t.field("enabl", &house_interior_hider::enabl)
      .field("fade_end", &house_interior_hider::fade_end)
      .field("distance_vectorielle", &house_interior_hider::distance_vectorielle)
      .field("always_show_parent", &house_interior_hider::always_show_parent)
      .field("test_loop_period", &house_interior_hider::test_loop_period)
      .field("rand_delta_loop_period", &house_interior_hider::rand_delta_loop_period)
      .task(task_name, &house_interior_hider::distance_test);
}

void house_interior_hider::on_start() {
  if (group_.set_up(*this, always_show_parent)) on_enabled();
}

void house_interior_hider::on_enabled() {
  if (!group_.is_launched() || !enabl) return;
  group_.restart();
  // The spread is centred on test_loop_period: with 2 and 1, draws of 0 and 1 give 1.5 and 2.5
  // seconds.
  period_ = test_loop_period + world().random.value() * rand_delta_loop_period - 0.5f * rand_delta_loop_period;
  start_task(task_name);
}

engine::Task house_interior_hider::distance_test() {
  for (;;) {
    world().log.line("timed update");
    distance_vectorielle = group_.test(game_object(), fade_end, false);
    co_await engine::wait_seconds(period_);
  }
}

}  // namespace town
