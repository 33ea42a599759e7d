// Headless frames of a world of spline walkers on looped paths, set on a ground box by their rays, against the
// same world without them (BM_EmptyFrame). The walkers are articulated figures (six boxes) walking on an animator;
// two variants take parts away to show where the time goes: the walkers without their animation, and without
// their ground rays as well.
#include "bench/allocation_counter.hpp"
#include "engine/anim/animator.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"
#include "town/walkers/Spline_path.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using engine::Vec3;

constexpr int walkers_per_path = 50;
constexpr float frame_time = 1.0f / 60.0f;

struct Life {
  bool animated = true;
  bool ground_rays = true;
};

std::shared_ptr<engine::AnimationClip> walk_clip() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "walk";
  clip->length = 1.0f;
  clip->loop = true;
  for (const char* limb : {"leg_l", "leg_r", "arm_l", "arm_r"}) {
    engine::TransformCurve c;
    c.path = limb;
    const float a = limb[0] == 'l' ? 24.0f : -18.0f;
    c.rotation = {{0.0f, engine::euler(a, 0, 0)}, {0.5f, engine::euler(-a, 0, 0)}, {1.0f, engine::euler(a, 0, 0)}};
    clip->curves.push_back(std::move(c));
  }
  return clip;
}

engine::SceneObject& figure(engine::World& world, const Life& life) {
  engine::SceneObject& root = world.create_object("townsfolk");
  for (const char* part : {"body", "head", "arm_l", "arm_r", "leg_l", "leg_r"}) {
    auto& r = world.create_object(part, &root).add_component<engine::MeshRenderer>();
    r.mesh = "cube";
  }
  if (life.animated) {
    auto& a = root.add_component<engine::Animator>();
    engine::AnimatorState walk;
    walk.name = "walk";
    walk.clip = {"walk", walk_clip()};
    a.states.push_back(std::move(walk));
    a.default_state = "walk";
  }
  return root;
}

// A ring of twelve handles, its ends repeated so that the looped curve closes.
std::vector<town::spline_handle> ring(float radius) {
  std::vector<town::spline_handle> h;
  for (int i = -1; i <= 12; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
    h.push_back({{radius * std::cos(a), 0.0f, radius * std::sin(a)}, 0.1f, 0.0f});
  }
  return h;
}

struct Scene {
  engine::World world;

  Scene(int walkers, const Life& life) {
    town::register_all_types();
    world.log.set_stderr(false);
    engine::install_services(world, {});
    world.singleton<engine::Assets>().add_mesh("cube", engine::make_cube());
    world.create_object("camera").add_component<engine::Camera>().main = true;
    engine::SceneObject& ground = world.create_object("ground");
    ground.set_position({0, -0.5f, 0});
    ground.set_local_scale({400, 1, 400});
    ground.add_component<engine::BoxCollider>();
    const int paths = walkers / walkers_per_path;
    for (int p = 0; p < paths; ++p) {
      engine::SceneObject& t = figure(world, life);
      engine::SceneObject& o = world.create_object("path_" + std::to_string(p));
      o.set_position({static_cast<float>(p % 5) * 20.0f - 40.0f, 0.0f, static_cast<float>(p / 5) * 20.0f - 40.0f});
      auto& s = o.add_component<town::Spline_path>();
      s.handles = ring(20.0f + static_cast<float>(p % 3) * 5.0f);
      s.spline_loop = true;
      s.nb_clones_to_spawn = walkers_per_path;
      s.min_clones_dist = 0.5f;
      s.moving_speed = 1.2f / 12.0f;
      // Every walker is shown in the first frames, so that the components of every copy have started before the
      // measured frames; then the view distance hides the far ones.
      s.sqr_max_obj_view_distance = 1e9f;
      s.keep_path_user_on_ground = life.ground_rays;
      s.path_user = {t.ref()};
    }
    for (int i = 0; i < 3; ++i) world.frame(frame_time);
    world.for_each_object([](engine::SceneObject& o) {
      if (auto* s = o.get_component<town::Spline_path>()) s->sqr_max_obj_view_distance = 45.0f * 45.0f;
    });
    for (int i = 0; i < 3; ++i) world.frame(frame_time);
  }
};

void run(benchmark::State& state, int walkers, const Life& life) {
  Scene scene(walkers, life);
  const std::size_t before = bench_support::allocation_count();
  for (auto _ : state) scene.world.frame(frame_time);
  state.counters["allocs/frame"] =
      static_cast<double>(bench_support::allocation_count() - before) / static_cast<double>(state.iterations());
  state.counters["walkers"] = walkers;
}

void BM_EmptyFrame(benchmark::State& state) { run(state, 0, {}); }
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_TownLifeFrame(benchmark::State& state) { run(state, static_cast<int>(state.range(0)), {}); }
BENCHMARK(BM_TownLifeFrame)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TownLifeFrameNoAnimation(benchmark::State& state) {
  run(state, static_cast<int>(state.range(0)), {false, true});
}
BENCHMARK(BM_TownLifeFrameNoAnimation)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_TownLifeFrameNoAnimationNoRays(benchmark::State& state) {
  run(state, static_cast<int>(state.range(0)), {false, false});
}
BENCHMARK(BM_TownLifeFrameNoAnimationNoRays)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
