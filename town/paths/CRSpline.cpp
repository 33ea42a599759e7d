/*
 * Evaluates the curve piece by piece, each piece from four neighbouring handles, and keeps a table
 * of sampled points with the length travelled so far. Handle edits made through the methods
 * rebuild that table, and distance lookups search it. Code that writes the handles directly must
 * call ForceSplineResample afterwards. With fewer than four handles there is no curve to evaluate.
 */
#include "town/paths/CRSpline.hpp"

#include <algorithm>
#include <cmath>

namespace town {

using engine::Vec3;
using engine::Vec4;

CRSpline::CRSpline(Vec3 new_point_pos) {
  // The first three additions are too few to build a table; the fourth builds it. From x = 0 the
  // handles land at 2, 4, 6 and 8, and the curve runs from 4 to 6.
  while (handles.size() < 4) {
    new_point_pos.x += 2.0f;
    AddHandle(new_point_pos, GetHandlesCount());
  }
}

void CRSpline::describe(engine::RecordFields<CRSpline>& f) {
  f.field("handles", &CRSpline::handles)
      .field("OversamplingSize", &CRSpline::OversamplingSize)
      .field("OversampledSpline", &CRSpline::OversampledSpline);
}

void CRSpline::AddHandle(Vec3 p, int idx) {
  // An index equal to the count appends. With four or more handles, a point put at either end is
  // at once replaced by the mirrored position, and the former end handle becomes part of the
  // curve.
  if (idx < 0 || idx > GetHandlesCount()) return;
  handles.insert(handles.begin() + idx, p);
  ResampleSpline(OversamplingSize);
}

void CRSpline::DelHandle(int idx) {
  if (idx < 0 || idx >= GetHandlesCount()) return;
  handles.erase(handles.begin() + idx);
  // Below four handles the old table stays as it was, so callers should check usable() before
  // relying on it.
  ResampleSpline(OversamplingSize);
}

Vec3 CRSpline::GetHandle(int idx) const {
  if (idx < 0 || idx >= GetHandlesCount()) return Vec3(0.0f);
  return handles[static_cast<std::size_t>(idx)];
}

void CRSpline::SetHandle(Vec3 h, int idx) {
  if (idx < 0 || idx >= GetHandlesCount()) return;
  Vec3& current = handles[static_cast<std::size_t>(idx)];
  const Vec3 d = h - current;
  // Compares squared distance, so moves shorter than about 0.00001 are ignored and cost no
  // rebuild.
  if (glm::dot(d, d) < 9.9999994e-11f) return;
  current = h;
  ResampleSpline(OversamplingSize);
}

namespace {

// The segment that holds s = (n - 3) t. Parameters below 0 extrapolate the first segment rather than
// reading before the list; ones that are not numbers take it too, and huge ones the last segment,
// instead of being converted to an integer that does not hold them.
int segment_index(float s, int n) {
  const float k = std::floor(s);
  if (!(k > 0.0f)) return 0;
  if (k >= static_cast<float>(n - 4)) return n - 4;
  return static_cast<int>(k);
}

}  // namespace

CRSpline::Segment CRSpline::segment(float t) const {
  const int n = GetHandlesCount();
  // Six handles make three segments: t = 0.5 gives s = 1.5, so segment 1 with u = 0.5. At t = 1
  // the last segment is used with u = 1.
  const float s = static_cast<float>(n - 3) * t;
  const int k = segment_index(s, n);
  const auto at = [&](int i) { return handles[static_cast<std::size_t>(i)]; };
  return {at(k), at(k + 1), at(k + 2), at(k + 3), s - static_cast<float>(k)};
}

Vec3 CRSpline::Interp(float t) const {
  if (handles.size() < 4) return Vec3(0.0f);
  const auto [p0, p1, p2, p3, u] = segment(t);
  // Gives p1 at u = 0 and p2 at u = 1, so neighbouring segments meet; p0 and p3 only shape the
  // bend.
  return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (u * u) +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * (u * u * u));
}

Vec3 CRSpline::Velocity(float t) const {
  if (handles.size() < 4) return Vec3(0.0f);
  const auto [p0, p1, p2, p3, u] = segment(t);
  // The derivative by u within the segment; the rate by t is n - 3 times larger.
  return 0.5f * (p2 - p0) + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u +
         1.5f * (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * (u * u);
}

int CRSpline::handle(float t) const {
  const int n = GetHandlesCount();
  if (n < 4) return 0;
  // Segment k starts at handle k + 1, so the result runs from 1 to n - 3.
  return segment_index(static_cast<float>(n - 3) * t, n) + 1;
}

float CRSpline::table_param(std::size_t i) const {
  // Must match the parameter used in ResampleSpline: with six handles and 10 samples, entry 15 is
  // 15 / 3 / 10 = 0.5.
  return static_cast<float>(i) / static_cast<float>(GetHandlesCount() - 3) / static_cast<float>(OversamplingSize);
}

float CRSpline::find_pos_in_spline(float distance_from_start) const {
  const std::size_t m = OversampledSpline.size();
  if (m == 0) return 0.0f;
  if (OversampledSpline[m - 1].w < distance_from_start) return 1.0f;
  // Lengths never decrease along the table: the step holding the distance ends at the first entry
  // after the start that reaches it.
  const auto end_of_step = std::partition_point(OversampledSpline.begin() + 1, OversampledSpline.end(),
                                                [&](const Vec4& e) { return e.w < distance_from_start; });
  const auto i = static_cast<std::size_t>(end_of_step - OversampledSpline.begin()) - 1;
  // Reached when the table has a single entry, which has no step to interpolate in.
  if (i == m - 1) return 1.0f;
  const float a = OversampledSpline[i].w;
  const float b = OversampledSpline[i + 1].w;
  // Between lengths 2 and 2.5, a distance of 2.2 gives f = 0.4. Equal lengths would divide by
  // zero, and negative distances clamp to the start.
  const float f = a == b ? 0.0f : std::clamp((distance_from_start - a) / (b - a), 0.0f, 1.0f);
  const float t0 = table_param(i);
  const float t1 = table_param(i + 1);
  return t0 + (t1 - t0) * f;
}

float CRSpline::get_handle_distance_from_start(int handle_number) const {
  // Number 0 means the end of the first segment, which is handles[2]; -1 means the start of the
  // curve.
  const long entry = static_cast<long>(OversamplingSize) * (handle_number + 1);
  if (entry < 0) return 0.0f;
  if (entry >= static_cast<long>(OversampledSpline.size())) return GetSplineLength();
  return OversampledSpline[static_cast<std::size_t>(entry)].w;
}

// Mirroring handles[2] about handles[1] makes the curve leave its first point straight toward the
// next handle.
void CRSpline::recalc_first_handle() { handles[0] = 2.0f * handles[1] - handles[2]; }

void CRSpline::recalc_last_handle() {
  const std::size_t n = handles.size();
  handles[n - 1] = 2.0f * handles[n - 2] - handles[n - 3];
}

float CRSpline::ResampleSpline(int smousse) {
  const int n = GetHandlesCount();
  if (n < 4) return 0.0f;
  // A sampling size below one would divide by zero below; one step per segment is the coarsest table.
  if (smousse < 1) smousse = OversamplingSize = 1;
  // Both ends must be set before sampling, since Interp reads them.
  recalc_first_handle();
  recalc_last_handle();
  // One more entry than steps, so both ends are stored: six handles at 10 samples give 31 entries.
  const std::size_t steps = static_cast<std::size_t>(smousse) * static_cast<std::size_t>(n - 3);
  if (OversampledSpline.size() != steps + 1) OversampledSpline.assign(steps + 1, Vec4(0.0f));
  Vec3 prev = Interp(0.0f);
  float sum = 0.0f;
  for (std::size_t i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 3) / static_cast<float>(smousse);
    const Vec3 p = Interp(t);
    sum += glm::distance(prev, p);
    // The point goes in xyz and the running length in w, which never falls, as the search in
    // find_pos_in_spline requires.
    OversampledSpline[i] = Vec4(p, sum);
    prev = p;
  }
  return sum;
}

}  // namespace town
