/*
 * Checks that groups of objects far from the main camera are switched off and come back when it
 * approaches. Each test loads a small scene as JSON, moves the camera along x and steps frames
 * past the group's next timed test, since a change of distance shows up only then. The scripted
 * random draw fixes the test period, so waits can be placed just before or after it. A flag on the
 * control object turns the whole mechanism on or off.
 */
#include "town/visibility/distance_visibility.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"

#include <string>

namespace visibility_test {
namespace {

// The control object, a main camera at the origin and one group at x = 50, with a grandchild and a child
// named as the group.
std::string scene(const std::string& group_components, bool gestion = true, bool camera = true) {
  // The components argument is pasted into a JSON array, so several must be joined by commas. The
  // crate starts inactive to tell "left alone" from "shown with the group".
  return std::string(R"({"objects": [
    {"name": "App_control_and_GUI", "components": [{"type": "global_settings_script", "gestion_distance": )") +
         (gestion ? "true" : "false") + R"(}]},
    {"name": "observer", "children": [{"name": "cam", "components": [)" +
         (camera ? R"({"type": "Camera", "main": true})" : "") + R"(]}]},
    {"name": "group", "position": [50, 0, 0], "components": [)" +
         group_components + R"(], "children": [
      {"name": "barrel", "children": [{"name": "hoop"}]},
      {"name": "crate", "active": false},
      {"name": "group"}]}]})";
}

class DistanceVisibility : public testing_support::WorldTest {
 protected:
  DistanceVisibility() { world->random.script({0.0f}); }  // the shortest periods: 0.5 s and 1.5 s
  void camera_at(float x) { at("/observer/cam").set_position({x, 0, 0}); }
  bool shown(const std::string& child) { return at("/group/" + child).active_self(); }
  // A frame lasts 0.02 s; adding 0.5 rounds to the nearest count, so 0.3 s is 15 frames even if
  // the division lands just below.
  void seconds(float s) { frames(static_cast<int>(s / 0.02f + 0.5f)); }
};

TEST_F(DistanceVisibility, AFarGroupIsHiddenAtItsFirstTestAndShownWhenTheCameraComesWithin) {
  load(scene(R"({"type": "too_far_to_display", "fade_end": 20})"));
  camera_at(0);  // 50 away
  frames(1);
  EXPECT_FALSE(shown("barrel"));
  EXPECT_FALSE(shown("crate"));
  EXPECT_TRUE(shown("group"));                          // named as its parent: never switched
  EXPECT_TRUE(at("/group/barrel/hoop").active_self());  // grandchildren go with their parent
  // The stored distance is squared: 50 * 50 = 2500.
  EXPECT_FLOAT_EQ(comp<town::too_far_to_display>("/group").distance_vectorielle, 2500.0f);
  camera_at(30);  // exactly fade_end away: near
  seconds(0.3f);
  EXPECT_FALSE(shown("barrel"));  // not tested again yet
  seconds(0.3f);
  EXPECT_TRUE(shown("barrel"));
  EXPECT_TRUE(shown("crate"));  // inactive in the scene, shown with the group
  // Now 20.1 away, just past the limit, and 0.6 s is long enough to include the next test.
  camera_at(29.9f);
  seconds(0.6f);
  EXPECT_FALSE(shown("barrel"));
  EXPECT_TRUE(shown("group"));
}

TEST_F(DistanceVisibility, WithDistanceManagementOffNothingIsCollectedAndTurningItOffShowsEverything) {
  load(scene(R"({"type": "too_far_to_display", "fade_end": 20})", false));
  frames(30);
  EXPECT_TRUE(shown("barrel"));
  EXPECT_FALSE(shown("crate"));  // left as the scene made it
  EXPECT_TRUE(comp<town::too_far_to_display>("/group").distance_group().group().empty());

  reset();
  // Scripted again after reset() so that the second scene also gets the 0.5 s period.
  world->random.script({0.0f});
  load(scene(R"({"type": "too_far_to_display", "fade_end": 20})"));
  frames(1);
  EXPECT_FALSE(shown("barrel"));
  // The camera is still 50 away, so it is the flag alone that brings the barrel back and, once set
  // again, hides it.
  comp<town::global_settings_script>("/App_control_and_GUI").gestion_distance = false;
  seconds(0.6f);
  EXPECT_TRUE(shown("barrel"));
  comp<town::global_settings_script>("/App_control_and_GUI").gestion_distance = true;
  seconds(0.6f);
  EXPECT_FALSE(shown("barrel"));
}

// With always_show_parent the far group keeps its own renderer and collider on; without it both go
// off. At 5 away both are on in either case.
TEST_F(DistanceVisibility, TheGroupsOwnRendererAndColliderFollowUnlessAlwaysShown) {
  const std::string body = R"({"type": "MeshRenderer", "mesh": "meshes/cube.obj"}, {"type": "BoxCollider"}, )";
  for (const bool always : {false, true}) {
    SCOPED_TRACE(always);
    reset();
    world->random.script({0.0f});
    load(scene(body + R"({"type": "too_far_to_display", "fade_end": 20, "always_show_parent": )" +
               (always ? "true" : "false") + "}"));
    frames(1);
    EXPECT_EQ(comp<engine::MeshRenderer>("/group").enabled(), always);
    EXPECT_EQ(comp<engine::BoxCollider>("/group").enabled(), always);
    camera_at(45);
    seconds(0.6f);
    EXPECT_TRUE(comp<engine::MeshRenderer>("/group").enabled());
    EXPECT_TRUE(comp<engine::BoxCollider>("/group").enabled());
  }
}

// A draw of 1 gives the longest period, 2.5 s, so 2.4 s after the first test nothing has changed
// and 0.2 s later the barrel is back. The log count confirms that exactly two tests ran.
TEST_F(DistanceVisibility, AnInteriorSwitchesItsRendererButNotItsCollider) {
  world->random.script({1.0f});  // 2.5 s
  load(scene(R"({"type": "MeshRenderer", "mesh": "meshes/cube.obj"}, {"type": "BoxCollider"},
                {"type": "house_interior_hider", "enabl": true})"));
  frames(1);
  EXPECT_FALSE(shown("barrel"));
  EXPECT_FALSE(comp<engine::MeshRenderer>("/group").enabled());
  EXPECT_TRUE(comp<engine::BoxCollider>("/group").enabled());
  EXPECT_EQ(world->log.count("timed update"), 1u);
  camera_at(15);  // 35 of 40
  seconds(2.4f);
  EXPECT_FALSE(shown("barrel"));
  seconds(0.2f);
  EXPECT_TRUE(shown("barrel"));
  EXPECT_EQ(world->log.count("timed update"), 2u);
}

// The camera is 5 away for 200 frames, or 4 s, which is longer than two periods of 1.5 s, yet no
// timed test runs.
TEST_F(DistanceVisibility, AnInteriorNotEnabledIsHiddenAtStartForGood) {
  load(scene(R"({"type": "house_interior_hider"})"));
  camera_at(45);
  frames(200);
  EXPECT_FALSE(shown("barrel"));
  EXPECT_EQ(world->log.count("timed update"), 0u);
}

// The group is far before and after the pause, so a test acting on changes alone would leave the
// barrel shown.
TEST_F(DistanceVisibility, ReenablingRestartsWithAForcedTest) {
  load(scene(R"({"type": "too_far_to_display", "fade_end": 20})"));
  frames(1);
  at("/group").set_active(false);
  at("/group/barrel").set_active(true);  // changed while the task was stopped
  camera_at(0);
  at("/group").set_active(true);
  frames(1);
  EXPECT_FALSE(shown("barrel"));  // still far: the forced test hides it again at once
}

// The group is 50 away, so raising the limit from 20 to 60 brings it into range at the next test.
// With global_setup off the message is ignored.
TEST_F(DistanceVisibility, TheFadeDistanceIsSetByNameOnlyUnderGlobalSetUp) {
  load(scene(R"({"type": "too_far_to_display", "fade_end": 20})"));
  frames(1);
  auto& g = comp<town::too_far_to_display>("/group");
  world->send(at("/group"), "setparam_FADE_END", 60.0f);
  EXPECT_FLOAT_EQ(g.fade_end, 60.0f);
  seconds(0.6f);
  EXPECT_TRUE(shown("barrel"));
  g.global_setup = false;
  world->send(at("/group"), "setparam_FADE_END", 5);
  EXPECT_FLOAT_EQ(g.fade_end, 60.0f);
}

// Both components are on the group and each reports the missing camera once, hence 2 lines over 60
// frames.
TEST_F(DistanceVisibility, WithoutACameraOrAControlObjectOneLineAndNothingIsHidden) {
  load(scene(R"({"type": "too_far_to_display"}, {"type": "house_interior_hider", "enabl": true})", true, false));
  frames(60);
  EXPECT_TRUE(shown("barrel"));
  EXPECT_EQ(world->log.count("impossible de trouver la camera"), 2u);

  reset();
  load(R"({"objects": [{"name": "cam", "components": [{"type": "Camera", "main": true}]},
    {"name": "group", "components": [{"type": "too_far_to_display"}], "children": [{"name": "barrel"}]}]})");
  frames(60);
  EXPECT_TRUE(shown("barrel"));
  EXPECT_EQ(world->log.count("no \"App_control_and_GUI\""), 1u);
}

}  // namespace
}  // namespace visibility_test
