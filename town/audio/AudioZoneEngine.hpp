#pragma once
// Ambient audio zones: a looping sound at the listener whose loudness follows the listener's
// squared distance from the border of the zone's flat mesh.
#include "engine/audio/audio.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <cstdint>
#include <vector>

namespace town {

struct edge {
  std::int32_t a = 0;
  std::int32_t b = 0;
};

struct Vector3Edge {
  engine::Vec3 a{0.0f};
  engine::Vec3 b{0.0f};
};

bool is_same_edge(edge e1, edge e2);

// The closest point of segment AB to `point` (x, y, z) and its squared distance (w).
engine::Vec4 find_dist_point_segment(engine::Vec3 point, engine::Vec3 A, engine::Vec3 B);
// The closest point of a list of segments; the earlier segment wins a tie.
engine::Vec4 closest_point_of(const std::vector<Vector3Edge>& segments, engine::Vec3 point);

// The edges that belong to exactly one triangle, in the order of their first appearance in the
// triangle list; one pass over a hash of edges.
std::vector<edge> border_edges(const std::vector<std::uint32_t>& triangles);
// The same result by the quadratic scan of the edge list: the reference for tests and benchmarks.
std::vector<edge> border_edges_by_scan(const std::vector<std::uint32_t>& triangles);

class AudioZoneEngine : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<AudioZoneEngine>& t);

  engine::AudioClipRef clip;
  float max_volume = 1.0f;
  float dist_for_max_volume = 10.0f;
  float sound_variation_speed = 1.0f;
  std::vector<Vector3Edge> border_edge;

  engine::Vec4 find_closest_point(engine::Vec3 listener_pos) const;
  float target_volume() const { return wanted_volume; }
  engine::SceneObject* emitter() const { return go.get(); }
  engine::AudioSource* source() const { return source_audio.get(); }

  void on_start() override;
  void on_body_entered(engine::ObjectRef body);
  void on_body_stays(engine::ObjectRef body);
  void on_body_left(engine::ObjectRef body);
  // One step of the volume law.
  void update_target();

 private:
  engine::Task timed_update(float waitTime);
  void extract_border();
  void drop_emitter();

  engine::ObjectRef go;
  engine::ComponentRef<engine::AudioSource> source_audio;
  float wanted_volume = 0.0f;
};

}  // namespace town
