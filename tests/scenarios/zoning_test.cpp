// Walking through zoning triggers between two zones and back.
#include "town/frame/zoning.hpp"
#include "tests/town/observer/observer_world.hpp"

#include <fmt/format.h>

namespace town {
namespace {

// Walks an observer into trigger boxes and checks which zone loads, where the observer then stands
// and what is carried over. A trigger's name holds the zone and the spawn spot, split by a colon,
// and the spot is kept in AppGlobals on an object that outlives the change. Zones are registered
// by name before the walk starts. The tests step frame by frame up to the change, then run one
// more frame so that the new zone's start can place the observer.
const std::string scenes_dir = std::string(TOWN_TEST_DATA_DIR) + "/scenes/";

void add_zones(engine::World& world) {
  world.scenes.add("zone_a", scenes_dir + "zone_a.json");
  world.scenes.add("zone_b", scenes_dir + "zone_b.json");
}

// Counts by name over the whole world, so a second copy brought in by a zone change shows up as 2.
std::size_t persistent_globals(const engine::World& world) {
  std::size_t n = 0;
  world.for_each_object([&](const engine::SceneObject& o) {
    if (o.name == "_persistent_app_globals") ++n;
  });
  return n;
}

TEST(Zoning, WalksToTheSpawnPointsOfTwoZonesAndBackKeepingOnePersistentObject) {
  testing::ObserverWorld w;
  add_zones(w.world);
  ASSERT_TRUE(engine::load_zone(w.world, "zone_a"));
  w.input.feed_key(engine::Key::w, true);
  std::vector<std::string> visited;
  for (int i = 0; i < 300 && visited.size() < 2; ++i) {
    // Must be a copy taken before the frame, since the scene's name can change during it.
    const std::string before = w.world.scene_name();
    w.run(1);
    if (w.world.scene_name() == before) continue;
    visited.push_back(w.world.scene_name());
    w.run(1);  // the new zone's start places the observer, then it walks one frame on
    const bool in_b = w.world.scene_name() == "zone_b";
    engine::SceneObject& spot = w.object(in_b ? "/zoning_spots/from_a" : "/zoning_spots/from_b");
    // Looked up again after each change, because a pointer from the zone just left may no longer
    // be valid.
    engine::SceneObject* observer = w.world.find("observer");
    ASSERT_NE(observer, nullptr);
    // The slack of 0.1 covers the one frame walked on from the spot, as W is still held.
    EXPECT_LT(glm::length(observer->position() - spot.position()), 0.1f) << w.world.scene_name();
    EXPECT_TRUE(engine::nearly_equal(observer->rotation(), spot.rotation())) << w.world.scene_name();
  }
  // Also fails if the loop ran out of its 300 frames before both changes took place.
  EXPECT_EQ(visited, (std::vector<std::string>{"zone_b", "zone_a"}));
  EXPECT_EQ(w.world.log.count("Loading zone_b"), 1u);
  EXPECT_EQ(w.world.log.count("Loading zone_a"), 1u);
  w.run(5);
  EXPECT_EQ(persistent_globals(w.world), 1u);
  engine::SceneObject* globals = w.world.find("_persistent_app_globals");
  ASSERT_NE(globals, nullptr);
  EXPECT_TRUE(globals->persistent());
  // The spot of the last trigger crossed stays stored after it has been used.
  EXPECT_EQ(globals->get_component<AppGlobals>()->target_zoning_dest, "from_b");
}

// One zone with a trigger ahead of the observer: its name and layer decide what entering does.
std::string trigger_scene(const std::string& trigger_name, int layer, bool with_globals = true) {
  // The object sits under a holder here, not at the top level. Its braces are single because this
  // text is an argument to the format; in the format string itself they have to be doubled.
  const std::string globals = with_globals ? R"({"name": "holder", "children": [
      {"name": "_persistent_app_globals", "components": [{"type": "AppGlobals"}]}]},)"
                                           : "";
  return fmt::format(R"({{"objects": [
    {{"name": "ground", "position": [0, -0.5, 0], "components": [{{"type": "BoxCollider", "size": [50, 1, 50]}}]}},
    {}
    {{"name": "{}", "layer": {}, "position": [0, 1, 3],
      "components": [{{"type": "BoxCollider", "is_trigger": true, "size": [4, 2, 1]}}]}},
    {{"name": "observer", "layer": 8, "position": [0, 0.95, 0],
      "components": [{{"type": "CharacterController", "radius": 0.3, "height": 1.8}},
                     {{"type": "script_for_cntrlr"}}, {{"type": "zoning_engine"}}],
      "children": [{{"name": "cam", "components": [{{"type": "Camera", "main": true}}]}}]}}
  ]}})",
                     globals, trigger_name, layer);
}

struct TriggerCase {
  std::string name;
  int layer;
  std::string loaded;    // the zone loaded, or empty
  std::string log_line;  // a line the entry logs, or empty
};

TEST(Zoning, TriggerNamesAndLayersDecideWhetherAZoneLoads) {
  // A zone loads on layer 27 with exactly one colon in the name. No colon, two colons or layer 0
  // leave the trigger without effect, and an unknown zone logs its failure and leaves the observer
  // in the start scene.
  const TriggerCase cases[] = {
      {"zone_b:from_a", 27, "zone_b", "Loading zone_b"},
      {"zone_missing:spot", 27, "", "impossible de charger zone_missing"},
      {"zone_b", 27, "", ""},
      {"zone_b:from_a:again", 27, "", ""},
      {"zone_b:from_a", 0, "", ""},
  };
  for (const TriggerCase& c : cases) {
    // A new world for each case, so that log counts and scene names do not carry over.
    testing::ObserverWorld w;
    add_zones(w.world);
    w.world.set_scene_name("start");
    w.load(trigger_scene(c.name, c.layer));
    w.input.feed_key(engine::Key::w, true);
    w.run(80);
    EXPECT_EQ(w.world.scene_name(), c.loaded.empty() ? "start" : c.loaded) << c.name << " on " << c.layer;
    if (!c.log_line.empty()) {
      EXPECT_EQ(w.world.log.count(c.log_line), 1u) << c.name;
    }
    if (c.loaded.empty()) {
      // The trigger is centred on z 3 and 1 deep, so its far side is at 3.5; past 4 the observer
      // has gone all the way through.
      EXPECT_GT(w.object("/observer").position().z, 4.0f) << c.name << ": walked through the trigger";
      EXPECT_EQ(w.world.log.count("Loading "), 0u) << c.name;
    }
  }
}

TEST(Zoning, AnEmptySpotKeepsTheObserverWhereTheNewZonePutsIt) {
  testing::ObserverWorld w;
  add_zones(w.world);
  w.load(trigger_scene("zone_b:", 27));
  w.input.feed_key(engine::Key::w, true);
  for (int i = 0; i < 80 && w.world.scene_name() != "zone_b"; ++i) w.run(1);
  ASSERT_EQ(w.world.scene_name(), "zone_b");
  // With the key up, the placing frame adds no walking, and the position can be compared with
  // zone_b's own start.
  w.input.feed_key(engine::Key::w, false);
  w.run(1);
  EXPECT_LT(glm::length(w.world.find("observer")->position() - engine::Vec3(0.0f, 0.95f, -10.0f)), 0.1f);
}

// The zone left at night must not open at the new zone's own hour: the persistent object carries the time.
TEST(Zoning, TheTimeOfDayGoesOnInTheNextZone) {
  testing::ObserverWorld w;
  add_zones(w.world);
  std::string scene = trigger_scene("zone_b:from_a", 27);
  // The first bracket opens the object list, so the new object goes to its front; its trailing
  // comma joins it to the ground that follows.
  scene.insert(scene.find('[') + 1, R"({"name": "App_control_and_GUI",
      "components": [{"type": "global_settings_script", "time_of_day": 21.5}]},)");
  w.load(scene);
  w.input.feed_key(engine::Key::w, true);
  for (int i = 0; i < 80 && w.world.scene_name() != "zone_b"; ++i) w.run(1);
  ASSERT_EQ(w.world.scene_name(), "zone_b");
  w.run(1);
  engine::SceneObject* control = w.world.find("App_control_and_GUI");
  ASSERT_NE(control, nullptr);
  // Compared exactly: 21.5 has an exact float form, and the hour must neither be reset nor move on
  // during these frames.
  EXPECT_EQ(control->get_component<global_settings_script>()->time_of_day, 21.5f);
}

TEST(Zoning, WithoutThePersistentObjectZoningIsOff) {
  testing::ObserverWorld w;
  add_zones(w.world);
  w.world.set_scene_name("start");
  w.load(trigger_scene("zone_b:from_a", 27, false));
  w.input.feed_key(engine::Key::w, true);
  w.run(80);
  // Exactly one line over the 80 frames, so the message must not repeat with each frame.
  EXPECT_EQ(w.world.log.count("Zonage impossible car le GO persistant est introuvable"), 1u);
  EXPECT_EQ(w.world.scene_name(), "start");
}

TEST(Zoning, AnAppGlobalsAtTheTopLevelKeepsItselfInTheFirstZone) {
  testing::ObserverWorld w;
  // No holder this time and no trigger: the object has to become persistent by its own start,
  // without a zone change.
  w.load(R"({"objects": [{"name": "_persistent_app_globals", "components": [{"type": "AppGlobals"}]}]})");
  w.run(1);
  engine::SceneObject* globals = w.world.find("_persistent_app_globals");
  ASSERT_NE(globals, nullptr);
  EXPECT_TRUE(globals->persistent());
}

}  // namespace
}  // namespace town
