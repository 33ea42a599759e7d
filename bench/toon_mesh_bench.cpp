// Welding one million vertices (250,000 positions 0.1 apart, each four times, shuffled) against
// meshoptimizer's exact-duplicate remap of the same vertices and indices, the peer doing the least
// work that finds the same vertices.
#include "town/toons/toon_mesh_merge.hpp"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr std::size_t vertex_count = 1000000;

const engine::Mesh& duplicated_grid() {
  static const engine::Mesh mesh = [] {
    engine::Mesh m;
    std::vector<engine::Vec3> unique;
    for (int x = 0; x < 100; ++x) {
      for (int y = 0; y < 50; ++y) {
        for (int z = 0; z < 50; ++z) unique.push_back(engine::Vec3(float(x), float(y), float(z)) * 0.1f);
      }
    }
    for (std::size_t i = 0; i < vertex_count; ++i) m.vertices.push_back(unique[i % unique.size()]);
    std::mt19937 random(7);
    std::shuffle(m.vertices.begin(), m.vertices.end(), random);
    for (std::uint32_t i = 0; i < vertex_count + 2; ++i) m.triangles.push_back(i % vertex_count);
    return m;
  }();
  return mesh;
}

void BM_WeldVerts1M(benchmark::State& state) {
  const engine::Mesh& source = duplicated_grid();
  std::size_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Mesh m = source;
    state.ResumeTiming();
    if (!town::WeldVerts(m, 0.0f, 0.1f)) state.SkipWithError("weld refused");
    kept = m.vertex_count();
    benchmark::DoNotOptimize(m.triangles.data());
  }
  if (kept != 250000) state.SkipWithError("weld kept another count");
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_WeldVerts1M)->Unit(benchmark::kMillisecond);

void BM_MeshoptRemap1M(benchmark::State& state) {
  const engine::Mesh& source = duplicated_grid();
  std::size_t kept = 0;
  // Made once: the remap's peer in the weld reuses its table, and a fresh 4 MB each time measured the allocator.
  std::vector<unsigned int> remap(vertex_count);
  for (auto _ : state) {
    kept = meshopt_generateVertexRemap(remap.data(), source.triangles.data(), source.triangles.size(),
                                       source.vertices.data(), vertex_count, sizeof(engine::Vec3));
    benchmark::DoNotOptimize(remap.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_MeshoptRemap1M)->Unit(benchmark::kMillisecond);

}  // namespace
