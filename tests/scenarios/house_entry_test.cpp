// An observer walks from the street into a house whose floor lies on the inside layer, and out again.
#include "tests/town/observer/observer_world.hpp"

#include <fstream>
#include <sstream>

namespace town {
namespace {

// Returns the file's whole text, since load takes text rather than a path. A file that cannot be
// opened gives an empty string.
std::string read_scene(const std::string& name) {
  std::ifstream in(std::string(TOWN_TEST_DATA_DIR) + "/scenes/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(HouseEntry, InsideIsToldOnceOnTheWayInAndOnceOnTheWayOut) {
  testing::ObserverWorld w;
  w.load(read_scene("house_entry.json"));
  // load_text returns something false on success. Forward is held for frames 5 to 154 and back for
  // 200 to 349, so the checks after 184 and 364 frames each fall once a walk has ended.
  ASSERT_FALSE(w.input.load_text(R"([{"frame": 5, "key": "w", "frames": 150},
                                      {"frame": 200, "key": "s", "frames": 150}])"));
  // A reference, so the later checks see entries added during the runs.
  const auto& told = w.component<testing::inside_listener>("/listener").told;
  engine::SceneObject& torch = w.object("/observer/torch");
  w.run(4);
  // The starting state is told once too, before any key is down.
  EXPECT_EQ(told, std::vector<bool>{false});
  w.run(180);
  EXPECT_GT(w.object("/observer").position().z, 2.0f);
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
  EXPECT_TRUE(torch.active_self());
  w.run(180);
  EXPECT_LT(w.object("/observer").position().z, -4.0f);
  EXPECT_EQ(told, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(torch.active_self());
}

// Starts far below any position in the scene, so the first frame's values replace it.
struct LaneResult {
  float max_y = -1e9f;
  float max_z = -1e9f;
};

// One script drives three walkers in the same world. Their maxima are taken every frame, so even a
// brief climb or pass through the wall shows.
TEST(Walking, ClimbsGentleSlopesAndStopsAtSteepOnesAndThinWalls) {
  testing::ObserverWorld w;
  w.load(read_scene("slopes.json"));
  ASSERT_FALSE(w.input.load_text(R"([{"frame": 5, "key": "w", "frames": 120}])"));
  LaneResult gentle, steep, walled;
  const auto track = [&](const char* path, LaneResult& r) {
    const engine::Vec3 p = w.object(path).position();
    r.max_y = std::max(r.max_y, p.y);
    r.max_z = std::max(r.max_z, p.z);
  };
  for (int i = 0; i < 150; ++i) {
    w.run(1);
    track("/gentle", gentle);
    track("/steep", steep);
    track("/walled", walled);
  }
  EXPECT_GT(gentle.max_y, 3.0f) << "walked up the 30 degree ramp";
  EXPECT_LT(steep.max_y, 0.95f + 0.35f) << "the 60 degree ramp is above the slope limit";
  EXPECT_LT(steep.max_z, 2.1f);
  // The limit is 2.685: the wall's near face at 2.975, less 0.3 for the body, plus 0.01 tolerance.
  // At this speed, any step over 1/120 s moves farther than the wall is thick.
  EXPECT_LT(walled.max_z, 3.0f - 0.025f - 0.3f + 0.01f) << "6 units per second never pass 5 cm";
  // Shows that the walker did reach the wall; one that never moved would pass the upper limit.
  EXPECT_GT(walled.max_z, 2.5f);
}

}  // namespace
}  // namespace town
