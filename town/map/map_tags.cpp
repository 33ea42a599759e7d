/*
 * Decides on each enable whether the tag lies on the visible square, and switches its object off
 * if not. A tag that stays on starts a repeating task that turns it to the main camera and eases
 * its size.
 */
#include "town/map/map_tags.hpp"

#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace town {

void map_tag_orienter_toward_cam_and_zoomer::describe(engine::TypeBuilder<map_tag_orienter_toward_cam_and_zoomer>& t) {
  t.field("zoom_angle", &map_tag_orienter_toward_cam_and_zoomer::zoom_angle)
      .field("zoom_speed", &map_tag_orienter_toward_cam_and_zoomer::zoom_speed)
      .field("map_size", &map_tag_orienter_toward_cam_and_zoomer::map_size)
      .field("nada", &map_tag_orienter_toward_cam_and_zoomer::nada)
      .task("oriente", &map_tag_orienter_toward_cam_and_zoomer::oriente);
}

// The tags' parent slides under the observer; its position in its own units tells where the tag lies
// on the visible square, which is tested only now.
void map_tag_orienter_toward_cam_and_zoomer::on_enabled() {
  engine::SceneObject& self = game_object();
  const engine::SceneObject* parent = self.parent();
  if (!parent) return;
  const float parent_scale = parent->local_scale().x;
  // A parent of no size shows no square at all.
  if (parent_scale == 0.0f) {
    self.set_active(false);
    return;
  }
  parent_localpos = parent->local_position() / parent_scale;
  // The test is done in the tag's own units, hence the divisions by the parent's scale. With
  // map_size 6 and scale 0.01 the half side is 300; a parent at x = -2 counts as -200, so a tag at
  // 450 lands on 250 and stays, while one at 550 lands on 350 and goes off.
  const float half = map_size / parent_scale * 0.5f;
  nada = engine::Vec3(half, 0.0f, half);
  const engine::Vec3 p = self.local_position() + parent_localpos;
  const bool inside = -nada.x <= p.x && p.x < nada.x && -nada.z <= p.z && p.z < nada.z;
  if (!inside) {
    self.set_active(false);
    return;
  }
  // The random factor keeps tags enabled together from all updating in the same frames; a draw of
  // 0.5 gives the plain period.
  period_ = update_period_in_sec * (0.5f + world().random.value());
  start_task("oriente");
}

engine::Task map_tag_orienter_toward_cam_and_zoomer::oriente() {
  for (;;) {
    orient_and_zoom();
    co_await engine::wait_seconds(period_);
  }
}

void map_tag_orienter_toward_cam_and_zoomer::orient_and_zoom() {
  const engine::Camera* cam = engine::Camera::main_camera(world());
  if (!cam) return;
  engine::SceneObject& self = game_object();
  const engine::SceneObject& eye = cam->game_object();
  self.set_rotation(engine::look_rotation(eye.position() - self.position()));
  const float a = engine::angle_between(eye.forward(), self.forward());
  const float t = std::clamp(world().time.delta_time * zoom_speed, 0.0f, 1.0f);
  // The tag faces the eye, so a camera looking straight at it gives 180 degrees. With zoom_angle
  // 12, more than 168 makes it grow toward 4.
  const float target = a > 180.0f - zoom_angle ? 4.0f : 1.0f;
  self.set_local_scale(engine::lerp(self.local_scale(), engine::Vec3(target), t));
}

}  // namespace town
