#pragma once
// The worlds of the town-life frame benchmarks: spline walkers (figures of six boxes on an animator, 50 to a looped
// path round the camera), wandering animals in walled yards, gulls circling their origins and horses pulling carts,
// all on one ground box. Every piece can be left out, so that a benchmark measures a frame against the same world
// without it.
#include "engine/scene/world.hpp"

#include <memory>
#include <string>
#include <vector>

namespace bench_town_life {

struct Walkers {
  int count = 0;
  bool animated = true;
  bool ground_rays = true;
};

struct Life {
  Walkers walkers;
  int animals = 0;
  int gulls = 0;
  int carts = 0;
};

class TownLife {
 public:
  float frame_time = 1.0f / 60.0f;

  // False, with `error` set, when the scene did not load.
  bool open(const Life& life, std::string& error);
  // One frame: the horses are driven round their circles first, as a path would move them.
  void frame();
  engine::World& world() { return *world_; }
  int visible_walkers() const;

 private:
  void add_walkers(const Walkers& w);
  void drive();

  std::unique_ptr<engine::World> world_;
  std::vector<engine::ObjectRef> horses_;
  std::vector<engine::ObjectRef> walkers_;
  float t_ = 0.0f;
};

}  // namespace bench_town_life
