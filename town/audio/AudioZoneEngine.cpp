/*
 * Turns the outline of a trigger mesh into world-space segments once at the start, then uses them
 * to set the loudness of a looping sound. Entering the zone creates a silent emitter under the
 * main camera and starts a task that recomputes wanted_volume from time to time. While a body
 * stays inside, the source's volume eases towards that target; leaving stops the task and destroys
 * the emitter. The free functions do the geometry and hold no state.
 */
#include "town/audio/AudioZoneEngine.hpp"

#include "engine/assets/assets.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <unordered_map>

namespace town {
namespace {

// Each index yields one edge, so the reserved size fits: the triangle 0, 1, 2 gives 0-1, 1-2 and
// 2-0. One or two indices left over at the end are ignored.
std::vector<edge> edges_of(const std::vector<std::uint32_t>& triangles) {
  std::vector<edge> edges;
  edges.reserve(triangles.size());
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const auto i0 = static_cast<std::int32_t>(triangles[i]);
    const auto i1 = static_cast<std::int32_t>(triangles[i + 1]);
    const auto i2 = static_cast<std::int32_t>(triangles[i + 2]);
    edges.insert(edges.end(), {edge{i0, i1}, edge{i1, i2}, edge{i2, i0}});
  }
  return edges;
}

// Ordering the ends gives both directions of an edge the same key: 5-2 and 2-5 both put 2 in the
// upper half and 5 in the lower.
std::uint64_t key_of(edge e) {
  const auto lo = static_cast<std::uint32_t>(std::min(e.a, e.b));
  const auto hi = static_cast<std::uint32_t>(std::max(e.a, e.b));
  return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

}  // namespace

bool is_same_edge(edge e1, edge e2) { return (e1.a == e2.a && e1.b == e2.b) || (e1.a == e2.b && e1.b == e2.a); }

engine::Vec4 find_dist_point_segment(engine::Vec3 point, engine::Vec3 A, engine::Vec3 B) {
  const engine::Vec3 d = B - A;
  const engine::Vec3 v = point - A;
  // t is the projection still scaled by the squared length L, so the end cases are settled without
  // dividing. For A (0,0,0), B (10,0,0) and point (4,3,0), t is 40 and L is 100, which gives
  // (4,0,0) and a squared distance of 9. When A equals B, t is 0 and A is the answer, so 0 / 0
  // cannot arise.
  const float t = glm::dot(v, d);
  engine::Vec3 closest = A;
  if (t > 0.0f) {
    const float L = glm::dot(d, d);
    closest = L <= t ? B : A + d * (t / L);
  }
  const engine::Vec3 r = point - closest;
  return {closest, glm::dot(r, r)};
}

engine::Vec4 closest_point_of(const std::vector<Vector3Edge>& segments, engine::Vec3 point) {
  if (segments.empty()) return engine::Vec4(0.0f);
  // The starting value is also a limit: segments about 3162 units away or farther never replace
  // it, and the result is then the world origin with this distance.
  engine::Vec4 best(0.0f, 0.0f, 0.0f, 9999999.0f);
  for (const Vector3Edge& s : segments) {
    const engine::Vec4 r = find_dist_point_segment(point, s.a, s.b);
    if (r.w < best.w) best = r;
  }
  return best;
}

std::vector<edge> border_edges(const std::vector<std::uint32_t>& triangles) {
  const std::vector<edge> edges = edges_of(triangles);
  std::unordered_map<std::uint64_t, std::uint32_t> uses;
  uses.reserve(edges.size());
  // All uses are counted before any edge is chosen, and the second pass walks the list rather than
  // the map to keep its order. Triangles 0, 1, 2 and 2, 1, 3 share 1-2, so the border is 0-1, 2-0,
  // 1-3, 3-2.
  for (edge e : edges) ++uses[key_of(e)];
  std::vector<edge> border;
  for (edge e : edges) {
    if (uses[key_of(e)] == 1) border.push_back(e);
  }
  return border;
}

std::vector<edge> border_edges_by_scan(const std::vector<std::uint32_t>& triangles) {
  std::vector<edge> work = edges_of(triangles);
  std::vector<edge> border;
  while (!work.empty()) {
    const edge e = work.front();
    work.erase(work.begin());
    bool duplicate = false;
    for (std::size_t i = 0; i < work.size();) {
      if (is_same_edge(e, work[i])) {
        // The next edge slides into slot i, so i must not advance here. Every further copy is
        // removed too, so an edge used three times cannot come back as a border.
        work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
        duplicate = true;
      } else {
        ++i;
      }
    }
    if (!duplicate) border.push_back(e);
  }
  return border;
}

void AudioZoneEngine::describe(engine::TypeBuilder<AudioZoneEngine>& t) {
  t.field("clip", &AudioZoneEngine::clip)
      .field("max_volume", &AudioZoneEngine::max_volume)
      .field("dist_for_max_volume", &AudioZoneEngine::dist_for_max_volume)
      .field("sound_variation_speed", &AudioZoneEngine::sound_variation_speed)
      .handler<&AudioZoneEngine::on_body_entered>("on_body_entered")
      .handler<&AudioZoneEngine::on_body_stays>("on_body_stays")
      .handler<&AudioZoneEngine::on_body_left>("on_body_left")
      .task("timed_update", &AudioZoneEngine::timed_update);
}

void AudioZoneEngine::on_start() { extract_border(); }

void AudioZoneEngine::extract_border() {
  const engine::SceneObject& self = game_object();
  const engine::MeshCollider* collider = nullptr;
  // The first trigger MeshCollider on the object wins; colliders that are not triggers are passed
  // over.
  for (std::size_t i = 0; i < self.component_count() && !collider; ++i) {
    const auto* c = dynamic_cast<const engine::MeshCollider*>(self.component(i));
    if (c && c->is_trigger) collider = c;
  }
  if (!collider || collider->mesh.empty()) {
    world().log.linef("AudioZoneEngine on \"{}\": {}; it stays silent", game_object().path(),
                      collider ? "its trigger MeshCollider names no mesh" : "no trigger MeshCollider on its object");
    return;
  }
  auto* assets = world().find_singleton<engine::Assets>();
  // A mesh that cannot be read has said why in its own line.
  const engine::Mesh* mesh = assets ? assets->load_mesh(collider->mesh, world().log) : nullptr;
  if (!mesh) return;
  const engine::Vec3 position = self.position();
  const engine::Quat rotation = self.rotation();
  const engine::Vec3 scale = self.lossy_scale();
  // A triangle naming a vertex beyond the array is left out whole, as the trigger's shape leaves it.
  const std::size_t count = mesh->vertices.size();
  std::vector<std::uint32_t> triangles;
  triangles.reserve(mesh->triangles.size());
  for (std::size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
    const std::uint32_t* t = &mesh->triangles[i];
    if (t[0] < count && t[1] < count && t[2] < count) triangles.insert(triangles.end(), t, t + 3);
  }
  // Scale, then rotation, then translation, with the transform read at the start: the stored
  // border does not follow a zone that moves later.
  auto world_point = [&](std::int32_t i) {
    return position + rotation * (scale * mesh->vertices[static_cast<std::size_t>(i)]);
  };
  for (edge e : border_edges(triangles)) border_edge.push_back({world_point(e.a), world_point(e.b)});
}

engine::Vec4 AudioZoneEngine::find_closest_point(engine::Vec3 listener_pos) const {
  return closest_point_of(border_edge, listener_pos);
}

void AudioZoneEngine::update_target() {
  engine::Camera* cam = engine::Camera::main_camera(world());
  if (!cam) return;
  const engine::Vec3 c = cam->game_object().position();
  // The camera's height is replaced by the zone's, so for a border lying at that height only the
  // horizontal distance counts.
  const engine::Vec4 r = find_closest_point({c.x, game_object().position().y, c.z});
  // r.w is a squared distance and is compared with dist_for_max_volume as it stands. With the
  // default 10 and 1, the target is 0 on the border, 0.4 at 2 units (4 / 10) and full beyond about
  // 3.16 units.
  wanted_volume = r.w > dist_for_max_volume ? max_volume : r.w / dist_for_max_volume * max_volume;
}

engine::Task AudioZoneEngine::timed_update(float waitTime) {
  for (;;) {
    update_target();
    co_await engine::wait_seconds(waitTime);
  }
}

// Does nothing harmful when there is no emitter, so entering can call it as well. Clearing the
// references makes on_body_stays return early until the next entry.
void AudioZoneEngine::drop_emitter() {
  stop_task("timed_update");
  if (engine::AudioSource* s = source_audio.get()) s->stop();
  if (engine::SceneObject* o = go.get()) world().destroy(*o);
  go = {};
  source_audio = {};
}

// A second entry before a leave replaces the emitter rather than leaving the first one playing.
void AudioZoneEngine::on_body_entered(engine::ObjectRef) {
  drop_emitter();
  engine::World& w = world();
  engine::Camera* cam = engine::Camera::main_camera(w);
  engine::SceneObject& o = w.create_object("AmbientZoneAudioClip", cam ? &cam->game_object() : nullptr);
  o.set_local_position(engine::Vec3(0.0f));
  go = o.ref();
  auto& s = o.add_component<engine::AudioSource>();
  source_audio.handle = s.handle();
  s.clip = clip;
  s.loop = true;
  // Starting silent lets on_body_stays fade the sound in instead of having it burst in at full
  // loudness.
  s.volume = 0.0f;
  // The interval is drawn between 0.5 and 1 second for each entry, which spreads out the border
  // searches of several zones.
  start_task("timed_update", 0.5f + 0.5f * w.random.value());
  s.play();
}

void AudioZoneEngine::on_body_stays(engine::ObjectRef) {
  engine::AudioSource* s = source_audio.get();
  if (!s || s->volume == wanted_volume) return;
  // Each step covers a fraction of the remaining gap: with a fixed step of 0.02 s and speed 1, a
  // target of 1 gives 0.02, then 0.0396. The clamp prevents overshooting at high speeds.
  const float k = std::clamp(world().time.fixed_delta_time * sound_variation_speed, 0.0f, 1.0f);
  s->volume += (wanted_volume - s->volume) * k;
}

void AudioZoneEngine::on_body_left(engine::ObjectRef) { drop_emitter(); }

}  // namespace town
