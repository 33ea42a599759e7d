/*
 * Drives the compass and the map from the pitch and the stillness of the camera zeucam. At start
 * the map gets its material, an enlarged mesh and the tags as children. Each update then measures
 * how long the camera has stood still looking down, and slides the map in or out according to
 * map_on. The late update places the tags around the observer and cancels inherited rotation. The
 * factor tmp, from world units to map units, ties the tags to the texture window.
 */
#include "town/map/gui_3d.hpp"

#include "engine/render/material_files.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/map/map_tags.hpp"

#include <algorithm>

namespace town {
namespace {

const std::string map_texture = "_MapTex";

// The camera's pitch read in [0, 360): positive values look down.
float pitch_of(const engine::SceneObject& cam) { return engine::euler_angles(cam.local_rotation()).x; }

// The upper bound keeps upward looks out: 10 degrees up reads as 350, which would otherwise pass
// as beyond 70.
bool looks_down_beyond(float pitch, float angle) { return pitch > angle && pitch < 180.0f; }

}  // namespace

void GUI_3D_handler::describe(engine::TypeBuilder<GUI_3D_handler>& t) {
  t.field("enable_compas", &GUI_3D_handler::enable_compas)
      .field("compas", &GUI_3D_handler::compas)
      .field("crosshair", &GUI_3D_handler::crosshair)
      .field("enable_carte", &GUI_3D_handler::enable_carte)
      .field("carte", &GUI_3D_handler::carte)
      .field("map_scale", &GUI_3D_handler::map_scale)
      .field("map_size", &GUI_3D_handler::map_size)
      .field("active_map_pos", &GUI_3D_handler::active_map_pos)
      .field("idle_map_pos", &GUI_3D_handler::idle_map_pos)
      .field("map_appear_speed", &GUI_3D_handler::map_appear_speed)
      .field("map_tags", &GUI_3D_handler::map_tags)
      .field("zeucam", &GUI_3D_handler::zeucam)
      .field("angle_trig", &GUI_3D_handler::angle_trig)
      .field("time_to_pop_map", &GUI_3D_handler::time_to_pop_map)
      .field("pos_capture_delay", &GUI_3D_handler::pos_capture_delay);
}

void GUI_3D_handler::on_start() {
  if (!zeucam.get())
    world().log.linef("GUI_3D_handler on \"{}\": no zeucam; the map and the compass stay as they are",
                      game_object().path());
  // Written as a negated test so that NaN is refused too; prepare_map divides by map_scale.
  if (enable_carte && !(map_scale > 0.0f)) {
    world().log.linef("GUI_3D_handler on \"{}\": map_scale {} is not above 0; the map stays hidden",
                      game_object().path(), map_scale);
    enable_carte = false;
  }
  if (enable_carte) prepare_map();
  cam_last_pos = engine::Vec3(0.0f);
}

void GUI_3D_handler::prepare_map() {
  engine::SceneObject* map = carte.get();
  engine::MeshRenderer* renderer = map ? map->get_component<engine::MeshRenderer>() : nullptr;
  // The map usually starts hidden, so its renderer has not fetched its material yet.
  if (renderer && !renderer->material && !renderer->material_name.empty()) {
    renderer->material = engine::load_material(world(), renderer->material_name);
  }
  map_material = renderer ? renderer->material : nullptr;
  if (!map_material) world().log.line("Pas de material pour la map !!!!!");
  if (renderer) scale_map_mesh(*renderer);
  // With the defaults, 4 / 2000 / 0.3 is about 0.00667: the 600 world units that the texture
  // window covers fit the 4 units of map_size. It must be set before attach_tags, which uses it as
  // the tags' scale.
  tmp = map_size / world_span / map_scale;
  if (map) attach_tags(*map);
}

// The renderer gets geometry of its own: the mesh asset stays as other renderers draw it.
void GUI_3D_handler::scale_map_mesh(engine::MeshRenderer& renderer) {
  const engine::Mesh* source = renderer.resolved_mesh();
  if (!source) return;
  auto scaled = std::make_shared<engine::Mesh>(*source);
  for (engine::Vec3& v : scaled->vertices) v *= map_size;
  scaled->recalculate_normals();
  // The copied bounds describe the mesh before it was enlarged, so they have to be computed again.
  scaled->recalculate_bounds();
  renderer.own_mesh = std::move(scaled);
}

void GUI_3D_handler::attach_tags(engine::SceneObject& map) {
  engine::SceneObject* tags = map_tags.get();
  if (!tags) return;
  // Hanging the tags under the map would make a cycle if the map already sat below them.
  if (tags == &map || map.is_descendant_of(*tags)) {
    world().log.linef("GUI_3D_handler on \"{}\": map_tags \"{}\" holds the map; the tags stay where they are",
                      game_object().path(), tags->path());
    return;
  }
  // Read before the change of parent, because the late update needs the place the tags held in the
  // world. Height is dropped here and on the children, so that all lie in the plane of the map.
  const engine::Vec3 p = tags->position();
  tags_pos_in_world = engine::Vec3(p.x, 0.0f, p.z);
  for (std::size_t i = 0; i < tags->child_count(); ++i) {
    engine::SceneObject& tag = *tags->child(i);
    const engine::Vec3 l = tag.local_position();
    tag.set_local_position({l.x, 0.0f, l.z});
  }
  tags->set_parent(&map, false);
  if (tags->parent() != &map) return;  // too deep: the engine said so
  tags->set_local_rotation(engine::quat_identity());
  tags->set_local_scale(engine::Vec3(tmp));
  tags_attached = true;
}

void GUI_3D_handler::on_update() {
  engine::SceneObject* cam = zeucam.get();
  if (!cam) return;
  const float pitch = pitch_of(*cam);
  if (engine::SceneObject* c = compas.get(); c && enable_compas) c->set_active(looks_down_beyond(pitch, 35.0f));
  if (!enable_carte) return;
  const float dt = world().time.delta_time;
  count_standing(*cam, pitch, dt);
  engine::SceneObject* map = carte.get();
  if (!map) return;
  if (map_on) {
    show_map(*map, dt);
  } else {
    hide_map(*map, dt);
  }
}

void GUI_3D_handler::count_standing(const engine::SceneObject& cam, float pitch, float dt) {
  const engine::Vec3 cam_pos = cam.position();
  // cam_last_pos is a sample renewed once per pos_capture_delay, not the last frame's position.
  // After a stop, the camera counts as still only once a new sample has been taken, up to about
  // half a second later by default.
  const bool still = glm::distance(cam_pos, cam_last_pos) <= 0.00001f;
  if (still && looks_down_beyond(pitch, angle_trig)) {
    cpt += dt;
    set_crosshair(true);
  } else if (still) {
    cpt = 0.0f;
    // Looking up while standing restarts the count but leaves an open map open; moving is what
    // clears map_on.
    if (!map_on) set_crosshair(false);
  } else {
    cpt = 0.0f;
    map_on = false;
    set_crosshair(false);
  }
  if (cpt >= time_to_pop_map) map_on = true;
  pos_capture_timer += dt;
  if (pos_capture_timer >= pos_capture_delay) {
    cam_last_pos = cam_pos;
    pos_capture_timer = 0.0f;
  }
}

void GUI_3D_handler::set_crosshair(bool on) {
  if (engine::SceneObject* c = crosshair.get()) c->set_active(on);
}

void GUI_3D_handler::show_map(engine::SceneObject& map, float dt) {
  if (!map.active_self()) {
    reactivate_tags();
    map.set_active(true);
  }
  // The clamp makes a long frame land on the target instead of passing it.
  const float t = std::clamp(dt * map_appear_speed, 0.0f, 1.0f);
  map.set_local_position(engine::lerp(map.local_position(), active_map_pos, t));
  tex_scale = engine::Vec2(map_scale);
  const engine::Vec3 p = game_object().position();
  // Centres the texture window on the observer. At x = 500 with map_scale 0.3 the offset is 0.25 -
  // 0.15 = 0.1, so the window runs from 0.1 to 0.4 around 0.25.
  tex_offset = engine::Vec2(p.x / world_span - map_scale / 2.0f, p.z / world_span - map_scale / 2.0f);
  if (map_material) {
    map_material->set_texture_scale(map_texture, tex_scale);
    map_material->set_texture_offset(map_texture, tex_offset);
  }
}

void GUI_3D_handler::hide_map(engine::SceneObject& map, float dt) {
  // Easing only approaches its target, so the map is switched off once its z is less than 0.2
  // above the idle z. The test looks at z alone: the shown position must have the larger z for the
  // slide out to be seen.
  if (map.local_position().z >= idle_map_pos.z + 0.2f) {
    const float t = std::clamp(dt * map_appear_speed, 0.0f, 1.0f);
    map.set_local_position(engine::lerp(map.local_position(), idle_map_pos, t));
  } else if (map.active_self()) {
    map.set_active(false);
  }
}

// A tag that found itself off the visible square turned its own object off, and an object that is off
// gets no enable hook: turned on again before the map shows, each tag tests the new square.
void GUI_3D_handler::reactivate_tags() {
  engine::SceneObject* tags = map_tags.get();
  if (!tags) return;
  for (std::size_t i = 0; i < tags->child_count(); ++i) {
    engine::SceneObject& tag = *tags->child(i);
    if (tag.get_component<map_tag_orienter_toward_cam_and_zoomer>()) tag.set_active(true);
  }
}

void GUI_3D_handler::on_late_update() {
  if (enable_carte && tags_attached) {
    if (engine::SceneObject* tags = map_tags.get()) {
      // Moves the tags opposite to the observer. With tmp 0.00667 and the tags' origin at 0, an
      // observer at x = 300 puts them at -2, and a tag at x = 300 falls on the map's centre. This
      // also runs while the map is hidden, so the tags' enable test finds a recent parent
      // position.
      const engine::Vec3 d = tags_pos_in_world - game_object().position();
      tags->set_local_position({tmp * d.x, 0.0f, tmp * d.z});
    }
  }
  // World rotation is set, not local, which undoes any turn passed down by a parent. The map's
  // axes then match the world's, as the tag offsets above require.
  if (engine::SceneObject* map = carte.get(); map && enable_carte) map->set_rotation(engine::quat_identity());
  if (engine::SceneObject* c = compas.get(); c && enable_compas) c->set_rotation(engine::quat_identity());
}

}  // namespace town
