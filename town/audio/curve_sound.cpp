/*
 * Replaces the object's own audio source with a cloned emitter that on_update moves to the nearest
 * point of the polyline. The points are used as world positions. Without an AudioSource at the
 * start no clone is made, and on_update has nothing to move.
 */
#include "town/audio/curve_sound.hpp"

#include "engine/audio/audio.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/audio/AudioZoneEngine.hpp"

namespace town {

void curve_sound::describe(engine::TypeBuilder<curve_sound>& t) {
  t.field("points", &curve_sound::points).field("audio_listener", &curve_sound::audio_listener);
}

void curve_sound::on_start() {
  engine::SceneObject& self = game_object();
  auto* source = self.get_component<engine::AudioSource>();
  if (!source) return;
  // The copy carries this component too; disabled there, it never runs.
  set_enabled(false);
  engine::SceneObject& copy = world().clone(self);
  set_enabled(true);
  copy.set_parent(&self);
  copy.name = "Fake_audio_emitter";
  copy.set_position(engine::Vec3(0.0f));
  fake_audio_emitter = copy.ref();
  // The original is silenced only after cloning; done earlier, the copy would take over a disabled
  // source.
  source->set_enabled(false);
}

engine::Vec4 curve_sound::find_closest_point(engine::Vec3 listener_pos) const {
  // No points gives the world origin, and a single point is its own nearest point because it forms
  // no segment.
  if (points.empty()) return engine::Vec4(0.0f);
  if (points.size() == 1) {
    const engine::Vec3 d = listener_pos - points[0];
    return {points[0], glm::dot(d, d)};
  }
  engine::Vec4 best(0.0f, 0.0f, 0.0f, 9999999.0f);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const engine::Vec4 r = find_dist_point_segment(listener_pos, points[i - 1], points[i]);
    if (r.w < best.w) best = r;
  }
  return best;
}

void curve_sound::on_update() {
  const engine::SceneObject* listener = audio_listener.get();
  if (!listener) {
    // This line is logged on every update for as long as the listener is missing.
    world().log.line("erreur: Audio-listenner=NULL");
    return;
  }
  engine::SceneObject* e = fake_audio_emitter.get();
  if (!e) return;
  e->set_position(engine::Vec3(find_closest_point(listener->position())));
}

}  // namespace town
