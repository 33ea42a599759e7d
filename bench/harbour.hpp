#pragma once
// The demo harbour as the player opens it offscreen at 1280 x 720, for the frame benchmarks; passes left
// out are never enabled, so that what a pass costs is measured against a world that never drew it.
#include "engine/scene/world.hpp"

#include <benchmark/benchmark.h>

namespace bench_harbour {

constexpr int width = 1280;
constexpr int height = 720;
constexpr float frame_time = 1.0f / 60.0f;

enum Pass : unsigned { mirror = 1, shadow = 2, occlusion = 4, all = 7 };

// False, with the benchmark skipped, when there is no GL context or no harbour. Three frames are drawn.
bool open(engine::World& world, benchmark::State& state, unsigned passes = all);
// As open(), each frame then waited for (glFinish) at the end of its drawing, before the window's swap: an offscreen
// swap does not wait, and frames would be counted before they are drawn.
bool open_finished(engine::World& world, benchmark::State& state, unsigned passes = all);

}  // namespace bench_harbour
