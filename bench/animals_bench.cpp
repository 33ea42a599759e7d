// One headless frame of the town's animals, gulls and carts against the same world without them.
// N animals wander in walled yards on a ground, N gulls circle origins and N / 5 horses pull carts
// round a circle; the second argument keeps one kind only, to show where the time goes.
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"
#include "bench/allocation_counter.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

enum Kinds { all = 0, animals_only = 1, gulls_only = 2, carts_only = 3, none = 4 };

const std::string hen_clips = R"({"type": "Animation", "play_automatically": false, "clips": [
  {"name": "move", "length": 0.6, "loop": true, "curves": [{"path": "leg_l", "rotation": [[0, -25, 0, 0], [0.3, 25, 0, 0], [0.6, -25, 0, 0]]},
                                                         {"path": "leg_r", "rotation": [[0, 25, 0, 0], [0.3, -25, 0, 0], [0.6, 25, 0, 0]]}]},
  {"name": "idle1", "length": 1, "curves": [{"path": "head", "rotation": [[0, 0, 0, 0], [0.5, 50, 0, 0], [1, 0, 0, 0]]}]}]})";

const std::string gull_clips = R"({"type": "Animation", "play_automatically": false, "clips": [
  {"name": "fly", "length": 0.5, "loop": true, "curves": [{"path": "wing", "rotation": [[0, 0, 0, -40], [0.25, 0, 0, 40], [0.5, 0, 0, -40]]}]},
  {"name": "glide", "length": 1, "curves": [{"path": "wing", "rotation": [[0, 0, 0, 5]]}]}]})";

const std::string cart_template = R"({"name": "cart", "template": true, "components": [{"type": "attach_cart_to_moving_GO"}], "children": [
  {"name": "body", "position": [0, 0.9, -2.2], "components": [{"type": "BoxCollider", "size": [1.4, 0.5, 1.8]}, {"type": "Rigidbody", "mass": 60}]},
  {"name": "shafts", "position": [0, 0.85, -0.75], "components": [{"type": "BoxCollider", "size": [1.1, 0.1, 1.5]}, {"type": "Rigidbody", "mass": 10},
    {"type": "FixedJoint", "connected_body": "/cart/body"}, {"type": "BallJoint", "connected_body": "/cart/_attache", "anchor": [0, 0, 0.75]}]},
  {"name": "wheel_l", "position": [-0.85, 0.5, -2.2], "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 10},
    {"type": "HingeJoint", "connected_body": "/cart/body", "axis": [1, 0, 0]}]},
  {"name": "wheel_r", "position": [0.85, 0.5, -2.2], "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 10},
    {"type": "HingeJoint", "connected_body": "/cart/body", "axis": [1, 0, 0]}]},
  {"name": "_attache", "position": [0, 0.85, 0], "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody", "is_kinematic": true}]}]})";

std::string at(float x, float y, float z) {
  return "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "]";
}

std::string wall(float x, float z, float sx, float sz) {
  return R"({"name": "wall", "position": )" + at(x, 0.5f, z) + R"(, "components": [{"type": "BoxCollider", "size": )" +
         at(sx, 1.0f, sz) + "}]}";
}

// A 10 m yard of four walls with five animals in it.
std::string yard(float x, float z, int animals) {
  std::string s = wall(x + 5, z, 0.2f, 10) + "," + wall(x - 5, z, 0.2f, 10) + "," + wall(x, z + 5, 10, 0.2f) + "," +
                  wall(x, z - 5, 10, 0.2f);
  for (int i = 0; i < animals; ++i) {
    s += R"(,{"name": "hen", "position": )" + at(x - 3.0f + 1.5f * static_cast<float>(i), 0.3f, z) +
         R"(, "components": [{"type": "CharacterController", "radius": 0.2, "height": 0.5, "step_offset": 0.1},
           {"type": "controle_animal"}, )" + hen_clips + R"(], "children": [{"name": "leg_l"}, {"name": "leg_r"}, {"name": "head"}]})";
  }
  return s;
}

std::string gull(int i) {
  const float a = 0.7f * static_cast<float>(i);
  return R"({"name": "gull_origin", "tag": "Seagull", "position": )" + at(200.0f * std::cos(a), 30, 200.0f * std::sin(a)) +
         R"(, "children": [{"name": "gull", "position": [10, 0, 0], "components": [{"type": "vol_mouette"}, )" + gull_clips +
         R"(], "children": [{"name": "wing"}]}]})";
}

std::string scene(int n, int kinds) {
  std::string s = R"({"objects": [{"name": "ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [1000, 1, 1000]}]})";
  s += "," + cart_template;
  if (kinds == all || kinds == animals_only) {
    for (int y = 0; y < n / 5; ++y) s += "," + yard(-400.0f + 12.0f * static_cast<float>(y % 60), -300.0f + 12.0f * static_cast<float>(y / 60), 5);
  }
  if (kinds == all || kinds == gulls_only) {
    for (int i = 0; i < n; ++i) s += "," + gull(i);
  }
  if (kinds == all || kinds == carts_only) {
    for (int i = 0; i < n / 5; ++i) {
      s += R"(,{"name": "horse", "position": )" + at(-400.0f + 30.0f * static_cast<float>(i % 25), 0.85f, 300.0f + 30.0f * static_cast<float>(i / 25)) +
           R"(, "components": [{"type": "cart_creator", "cart_template": "/cart"}]})";
    }
  }
  return s + "]}";
}

// The horses drive circles of 10 m at 1.5 m/s, as a path would move them.
void drive(engine::World& world, float t) {
  int i = 0;
  world.for_each_object([&](engine::SceneObject& o) {
    if (o.name != "horse") return;
    const float a = 0.15f * t;
    const engine::Vec3 centre(-400.0f + 30.0f * static_cast<float>(i % 25), 0.85f, 310.0f + 30.0f * static_cast<float>(i / 25));
    ++i;
    o.set_position_and_rotation(centre + engine::Vec3(10.0f * std::sin(a), 0.0f, -10.0f * std::cos(a)),
                                engine::euler(0.0f, 90.0f - glm::degrees(a), 0.0f));
  });
}

void BM_AnimalsFrame(benchmark::State& state) {
  town::register_all_types();
  const int n = static_cast<int>(state.range(0));
  const int kinds = static_cast<int>(state.range(1));
  auto world = std::make_unique<engine::World>();
  world->log.set_stderr(false);
  world->random.seed(7);
  engine::install_services(*world, {});
  const engine::SceneLoadResult r = engine::load_scene_text(*world, scene(n, kinds), "animals bench");
  if (!r.ok) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  float t = 0.0f;
  // Settled on the ground, every task and scratch list at its working size.
  for (int i = 0; i < 300; ++i, t += 0.02f) {
    drive(*world, t);
    world->frame(0.02f);
  }
  const std::size_t before = bench_support::allocation_count();
  for (auto _ : state) {
    drive(*world, t);
    world->frame(0.02f);
    t += 0.02f;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(bench_support::allocation_count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimalsFrame)
    ->ArgNames({"n", "kinds"})
    ->Args({100, none})
    ->Args({50, all})
    ->Args({100, all})
    ->Args({200, all})
    ->Args({100, animals_only})
    ->Args({100, gulls_only})
    ->Args({100, carts_only})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
