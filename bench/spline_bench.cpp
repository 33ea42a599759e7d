// Distance to curve parameter on the spline's arc-length table, against a scan from the table's
// start on the same tables: 51 entries (8 handles, 10 steps a segment) and 3,971 (400 handles).
#include "town/paths/CRSpline.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The handles follow a circle of radius 10 whose centre moves 2 units along x per handle, and the
// height climbs from 0 to 3 in steps of 0.5 before it drops back, so segments differ in direction.
town::CRSpline winding_spline(int handles) {
  town::CRSpline s;
  for (int i = 0; i < handles; ++i) {
    const float a = 0.3f * static_cast<float>(i);
    s.AddHandle(engine::Vec3(10.0f * std::cos(a) + 2.0f * static_cast<float>(i), 0.5f * static_cast<float>(i % 7),
                             10.0f * std::sin(a)),
                i);
  }
  return s;
}

// Distances spread over the whole curve in an order that defeats the branch predictor.
std::vector<float> distances_along(const town::CRSpline& s) {
  std::vector<float> d(1024);
  for (std::size_t i = 0; i < d.size(); ++i) {
    // 617 is odd and so shares no factor with 1024: the product visits each residue once, and the
    // distances run from 0 to just under the full length.
    d[i] = s.GetSplineLength() * static_cast<float>((i * 617) % d.size()) / static_cast<float>(d.size());
  }
  return d;
}

// Needs a table with at least one entry, since the last one is read before anything else.
float scan_from_start(const town::CRSpline& s, float distance) {
  const auto& table = s.OversampledSpline;
  const std::size_t m = table.size();
  if (table[m - 1].w < distance) return 1.0f;
  std::size_t i = 0;
  while (i + 1 < m && table[i + 1].w < distance) ++i;
  // Only a table of one entry gets here with i at the end; returning now keeps the read of entry i
  // + 1 in range.
  if (i == m - 1) return 1.0f;
  const float a = table[i].w;
  const float b = table[i + 1].w;
  const float f = a == b ? 0.0f : std::clamp((distance - a) / (b - a), 0.0f, 1.0f);
  // A segment needs four handles, so 8 handles make 5 segments and, at 10 steps each, 50 intervals
  // of 0.02. Entry 12 with f = 0.5 gives 0.25.
  const float per_entry = 1.0f / static_cast<float>(s.GetHandlesCount() - 3) / static_cast<float>(s.OversamplingSize);
  return (static_cast<float>(i) + f) * per_entry;
}

void BM_FindPosInSpline(benchmark::State& state) {
  const town::CRSpline s = winding_spline(static_cast<int>(state.range(0)));
  const std::vector<float> d = distances_along(s);
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.find_pos_in_spline(d[k++ & 1023]));
  state.counters["entries"] = static_cast<double>(s.OversampledSpline.size());
}
BENCHMARK(BM_FindPosInSpline)->Arg(8)->Arg(400);

void BM_ScanFromStartBaseline(benchmark::State& state) {
  const town::CRSpline s = winding_spline(static_cast<int>(state.range(0)));
  const std::vector<float> d = distances_along(s);
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(scan_from_start(s, d[k++ & 1023]));
  state.counters["entries"] = static_cast<double>(s.OversampledSpline.size());
}
BENCHMARK(BM_ScanFromStartBaseline)->Arg(8)->Arg(400);

}  // namespace
