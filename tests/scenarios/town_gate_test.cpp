// The bundled town gate zone: the observer walks its street into the house, and back to the harbour.
#include "town/observer/inside_detection.hpp"

#include "tests/town/observer/observer_world.hpp"
#include "town/frame/zoning.hpp"

namespace town {
namespace {

// Runs the bundled zone headless, once with a recorded input script and once with a held key, and
// checks where the observer ends up. The fixture loads the zone before each test, so both start
// from a fresh world. The way back crosses a zone change, and its checks depend on whether the
// harbour can be loaded.
const std::string content_dir = TOWN_CONTENT_DIR;

class TownGate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone's sky reads its curves and materials from the content folder.
    w.load_demo_zone("town_gate");
    // A captured log line that names the zone file fails the test but does not stop it.
    for (const std::string& line : w.world.log.captured()) {
      if (line.find("town_gate.json") != std::string::npos) ADD_FAILURE() << line;
    }
  }
  testing::ObserverWorld w;
};

TEST_F(TownGate, TheWalkScriptTakesTheObserverIntoTheHouse) {
  ASSERT_FALSE(w.input.load_file(content_dir + "/scripts/walk_town_gate.json"));
  w.run(320);
  const engine::Vec3 p = w.object("/observer").position();
  EXPECT_GT(p.z, 15.5f);
  EXPECT_LT(p.z, 25.0f);
  EXPECT_NEAR(p.y, 0.95f + 0.05f, 0.1f);
  EXPECT_TRUE(w.component<tofwifoo>("/observer").we_are_inside);
  EXPECT_TRUE(w.object("/observer/torch").active_self());
}

TEST_F(TownGate, WalkingBackLeavesForTheHarbour) {
  w.input.feed_key(engine::Key::s, true);
  // Stepping one frame at a time stops the walk on the frame the scene changes, before the new
  // zone has placed the observer.
  for (int i = 0; i < 700 && w.world.scene_name() == "town_gate"; ++i) w.run(1);
  if (w.world.scenes.can_load("harbour")) {
    ASSERT_EQ(w.world.scene_name(), "harbour");
    EXPECT_EQ(w.world.find("_persistent_app_globals")->get_component<AppGlobals>()->target_zoning_dest, "from_gate");
    // Released before the placing frame, so that walking does not add to the 0.1 allowed around
    // the spot.
    w.input.feed_key(engine::Key::s, false);
    w.run(1);
    engine::SceneObject* spot = w.world.find_path("/zoning_spots/from_gate");
    ASSERT_NE(spot, nullptr);
    EXPECT_LT(glm::length(w.world.find("observer")->position() - spot->position()), 0.1f);
  } else {
    EXPECT_EQ(w.world.log.count("impossible de charger harbour"), 1u);
  }
}

}  // namespace
}  // namespace town
