// The bundled demo town walked from its first zone into the next by a scripted user.
#include "tests/support/player_run.hpp"

namespace {

using testing_support::run_player;

TEST(DemoTown, WalkingFromTheHarbourThroughTheGateLandsOnItsSpawnPoint) {
  const std::string content = TOWN_CONTENT_DIR;
  const auto r = run_player(
      "harbour --headless --frames 1300 --frame-time 0.02 --input " + content + "/scripts/walk_harbour_to_gate.json",
      "demo_walk");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.lines_with("Loading town_gate").size(), 1u);
  EXPECT_EQ(r.dump["scene"], "town_gate");
  int persistent = 0;
  for (const auto& o : r.dump["objects"]) persistent += o["name"] == "_persistent_app_globals" ? 1 : 0;
  EXPECT_EQ(persistent, 1);
  const auto* observer = r.object("/observer");
  ASSERT_NE(observer, nullptr);
  const auto& p = (*observer)["world"]["position"];
  // Placed on the spot at z = -22, then still walking forward for the rest of the script.
  EXPECT_NEAR(p[0].get<float>(), 0.0f, 0.5f);
  EXPECT_NEAR(p[1].get<float>(), 0.98f, 0.05f);  // standing on the ground
  EXPECT_GT(p[2].get<float>(), -22.0f);
  EXPECT_LT(p[2].get<float>(), -15.0f);
}

// Offscreen pictures are compared and committed: the same run twice must give the same bytes, fires and all.
TEST(DemoTown, TwoIdenticalOffscreenRunsGiveTheSamePicture) {
  namespace fs = std::filesystem;
  std::string pictures[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path png = fs::path(::testing::TempDir()) / ("demo_repeat_" + std::to_string(i) + ".png");
    fs::remove(png);
    const auto r = run_player("harbour --offscreen --frames 40 --size 320x180 --screenshot " + png.string(),
                              "demo_repeat_" + std::to_string(i));
    ASSERT_EQ(r.status, 0);
    std::ifstream in(png, std::ios::binary);
    pictures[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_FALSE(pictures[i].empty());
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

}  // namespace
