// Sampling 1,000 clip-animated objects, each keying 20 descendants' positions and rotations,
// against the same keys interpolated into plain arrays.
#include "engine/anim/animator.hpp"
#include "engine/anim/register.hpp"
#include "engine/scene/world.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both benchmarks use these two sizes, so each pass samples 20,000 positions and as many
// rotations.
constexpr int animated_objects = 1000;
constexpr int keyed_children = 20;

// Keys lie at 0, 0.5, 1, 1.5 and 2 s and alternate between two poses. The first and last are
// equal, so the loop closes without a jump. The paths must match the names of the children created
// in the benchmark.
std::shared_ptr<engine::AnimationClip> sway_clip() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "sway";
  clip->length = 2.0f;
  clip->loop = true;
  for (int c = 0; c < keyed_children; ++c) {
    engine::TransformCurve curve;
    curve.path = "part_" + std::to_string(c);
    for (int k = 0; k <= 4; ++k) {
      const float t = 0.5f * static_cast<float>(k);
      curve.position.push_back({t, {static_cast<float>(c), 0.1f * static_cast<float>(k % 2), 0.0f}});
      curve.rotation.push_back({t, engine::euler(0.0f, 20.0f * static_cast<float>(k % 2), 0.0f)});
    }
    clip->curves.push_back(std::move(curve));
  }
  return clip;
}

// Times the service's animate alone; building the objects and the first frame stay outside the
// measured loop.
void BM_AnimateObjects1000(benchmark::State& state) {
  engine::register_anim_types();
  engine::World world;
  world.log.set_stderr(false);
  auto& service = world.add_service<engine::AnimationService>();
  const auto clip = sway_clip();
  for (int i = 0; i < animated_objects; ++i) {
    engine::SceneObject& o = world.create_object("animated_" + std::to_string(i));
    for (int c = 0; c < keyed_children; ++c) world.create_object("part_" + std::to_string(c), &o);
    auto& a = o.add_component<engine::Animation>();
    a.clip.name = "sway";
    a.clip.inline_clip = clip;
  }
  world.frame(0.02f);  // starts them
  // The loop calls the service directly instead of world.frame, so the step is set once here, to
  // the same 1/60 s that the baseline advances by.
  world.time.delta_time = 1.0f / 60.0f;
  for (auto _ : state) service.animate(world);
  state.counters["objects"] = static_cast<double>(service.count());
}
BENCHMARK(BM_AnimateObjects1000)->Unit(benchmark::kMicrosecond);

// Finds the two keys around t and the fraction between them: with keys every 0.5 s, t = 0.6 gives
// those at 0.5 and 1.0 and a fraction of 0.2. The clamps hold times outside the keys at the first
// or last one. Needs at least two keys with rising times, or the clamp has no valid range and the
// division no valid divisor.
template <class K>
auto segment(const std::vector<K>& keys, float t) {
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const K& k) { return x < k.time; });
  hi = std::clamp(hi, keys.begin() + 1, keys.end() - 1);
  const auto lo = hi - 1;
  return std::make_tuple(lo, hi, std::clamp((t - lo->time) / (hi->time - lo->time), 0.0f, 1.0f));
}

// The same keys into plain arrays with GLM: the floor any sampler pays.
void BM_AnimateObjects1000Baseline(benchmark::State& state) {
  const auto clip = sway_clip();
  const std::size_t n = static_cast<std::size_t>(animated_objects) * keyed_children;
  std::vector<engine::Vec3> positions(n);
  std::vector<engine::Quat> rotations(n);
  std::vector<float> times(animated_objects, 0.0f);
  for (auto _ : state) {
    for (std::size_t o = 0; o < times.size(); ++o) {
      times[o] = std::fmod(times[o] + 1.0f / 60.0f, clip->length);
      for (int c = 0; c < keyed_children; ++c) {
        const engine::TransformCurve& curve = clip->curves[static_cast<std::size_t>(c)];
        // Objects lie one after another, 20 slots each: child 3 of object 2 is at 43.
        const std::size_t at = o * keyed_children + static_cast<std::size_t>(c);
        auto [pl, ph, pt] = segment(curve.position, times[o]);
        positions[at] = glm::mix(pl->value, ph->value, pt);
        auto [rl, rh, rt] = segment(curve.rotation, times[o]);
        rotations[at] = glm::slerp(rl->value, rh->value, rt);
      }
    }
    // Nothing else reads the results, so without these calls the compiler could drop the work
    // being timed.
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(rotations.data());
  }
}
BENCHMARK(BM_AnimateObjects1000Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
