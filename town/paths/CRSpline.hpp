#pragma once
// A uniform Catmull-Rom curve through a list of handles, with mirrored phantom handles at both ends
// and an arc-length table that turns a distance along the curve into the curve parameter.
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/render/guides.hpp"
#include "engine/scene/field_codecs.hpp"

#include <string>
#include <vector>

namespace town {

class CRSpline {
 public:
  // The state of a spline not yet read from a scene: no handles, a one-entry table.
  CRSpline() = default;
  // Four handles 2 units apart along x from `new_point_pos`, table built.
  explicit CRSpline(engine::Vec3 new_point_pos);
  static void describe(engine::RecordFields<CRSpline>& f);

  std::vector<engine::Vec3> handles;
  int OversamplingSize = 10;
  std::vector<engine::Vec4> OversampledSpline{engine::Vec4(0.0f)};

  void AddHandle(engine::Vec3 p, int idx);
  void DelHandle(int idx);
  int GetHandlesCount() const { return static_cast<int>(handles.size()); }
  engine::Vec3 GetHandle(int idx) const;
  void SetHandle(engine::Vec3 h, int idx);
  void ForceSplineResample() { ResampleSpline(OversamplingSize); }
  float GetSplineLength() const { return OversampledSpline.empty() ? 0.0f : OversampledSpline.back().w; }

  engine::Vec3 Interp(float t) const;
  engine::Vec3 Velocity(float t) const;
  int handle(float t) const;
  float find_pos_in_spline(float distance_from_start) const;
  float get_handle_distance_from_start(int handle_number) const;

  // Draws the table polyline as editor guides in colour c.
  void GizmoDraw(engine::Vec4 c, engine::Guides& guides) const {
    for (std::size_t i = 1; i < OversampledSpline.size(); ++i) {
      guides.line(engine::Vec3(OversampledSpline[i]), engine::Vec3(OversampledSpline[i - 1]), c);
    }
  }

  // True when the curve can be evaluated and the table converts distances.
  bool usable() const { return handles.size() >= 4 && OversampledSpline.size() >= 2 && OversamplingSize >= 1; }

 private:
  struct Segment {
    engine::Vec3 p0, p1, p2, p3;
    float u;
  };
  Segment segment(float t) const;
  float table_param(std::size_t i) const;
  float ResampleSpline(int smousse);
  void recalc_first_handle();
  void recalc_last_handle();
};

}  // namespace town
