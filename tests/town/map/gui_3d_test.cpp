/*
 * Checks the map, compass and crosshair that appear when the observer looks down. Pitch alone
 * decides the compass; the crosshair and the map also need the observer to stand still, which is
 * sampled over time, so the tests count frames of 0.02 s. Once shown, the map stays until the
 * observer moves. Further tests check the texture offset, the scaled mesh, the tags that hang
 * below the map, and how faulty scene data is reported.
 */
#include "town/map/gui_3d.hpp"

#include "tests/town/map/map_world.hpp"

namespace town::testing {
namespace {

using Map = MapWorld;

TEST_F(Map, StandingAndLookingSteeplyDownShowsTheCrosshairAtOnceAndTheMapAfterFourSeconds) {
  look_down(80.0f);
  // 20 frames are 0.4 s, still inside the first half second; the eight that follow pass it, at
  // 0.56 s.
  frames(20);
  // The sampled position starts at zero: the first half second counts as moving.
  EXPECT_FALSE(crosshair().active_self());
  EXPECT_TRUE(compass().active_self());
  frames(8);
  EXPECT_TRUE(crosshair().active_self());
  EXPECT_FALSE(map().active_self());
  const int more = frames_until_map(400);
  // Half a second of sampling, then four seconds of standing.
  EXPECT_GE(28 + more, 224);
  EXPECT_LE(28 + more, 230);
  EXPECT_TRUE(handler().is_map_on());
  frames(600);
  EXPECT_NEAR(glm::distance(map().local_position(), engine::Vec3(0, 0, 0.75f)), 0.0f, 1e-4f);
}

TEST_F(Map, LookingDownLessThanTheTriggerShowsTheCompassOnly) {
  struct Case {
    float pitch;
    bool compass, crosshair;
  };
  for (const Case c :
       {Case{60, true, false}, Case{30, false, false}, Case{350, false, false}, Case{200, false, false}}) {
    // The cases share one test body, so each needs a fresh world, or the standing time and shown
    // objects of the last would carry over.
    reset();
    SetUp();
    look_down(c.pitch);
    frames(600);
    EXPECT_EQ(compass().active_self(), c.compass) << c.pitch;
    EXPECT_EQ(crosshair().active_self(), c.crosshair) << c.pitch;
    EXPECT_FALSE(map().active_self()) << c.pitch;
    // Twelve seconds without moving count for nothing here, because standing time builds up only
    // while looking down steeply enough.
    EXPECT_EQ(handler().standing_time(), 0.0f) << c.pitch;
  }
}

TEST_F(Map, MovingHidesTheMapAndLookingUpLeavesItInPlace) {
  look_down(80.0f);
  ASSERT_GT(frames_until_map(400), 0);
  look_down(10.0f);
  frames(100);
  EXPECT_TRUE(map().active_self());  // only moving clears it
  EXPECT_TRUE(crosshair().active_self());
  EXPECT_FALSE(compass().active_self());
  EXPECT_EQ(handler().standing_time(), 0.0f);

  at("/observer").set_position({101, 1, -40});
  frames(1);
  // The flag drops as soon as the move is noticed, while the map object stays active until its
  // slide ends, so the two may disagree for a while.
  EXPECT_FALSE(handler().is_map_on());
  EXPECT_FALSE(crosshair().active_self());
  EXPECT_TRUE(map().active_self());  // it slides away first
  frames(100);
  EXPECT_FALSE(map().active_self());
  EXPECT_LT(map().local_position().z, 0.1f + 0.2f);
}

TEST_F(Map, TheShownMapStaysNorthUpAndCentredOnTheObserver) {
  look_down(80.0f);
  ASSERT_GT(frames_until_map(400), 0);
  // Turning keeps the camera where it is, so the map stays.
  at("/observer").set_rotation(engine::euler(0, 137, 0));
  frames(3);
  EXPECT_TRUE(map().active_self());
  EXPECT_TRUE(engine::nearly_equal(map().rotation(), engine::quat_identity()));
  EXPECT_TRUE(engine::nearly_equal(compass().rotation(), engine::quat_identity()));
  const engine::Vec3 p = at("/observer/cam/gui").position();
  // Position / 2000 is the place on the texture, and half of the visible 0.3 is taken off to
  // centre the observer: x = 100 gives 0.05 - 0.15 = -0.1.
  const engine::Vec2 offset{p.x / 2000 - 0.15f, p.z / 2000 - 0.15f};
  EXPECT_NEAR(handler().texture_offset().x, offset.x, 1e-6f);
  EXPECT_NEAR(handler().texture_offset().y, offset.y, 1e-6f);
  const engine::TextureRef* tex = world->singleton<engine::MaterialLibrary>().find("town_map")->get_texture("_MapTex");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->offset, handler().texture_offset());
  EXPECT_EQ(tex->scale, engine::Vec2(0.3f));
  EXPECT_EQ(tex->name, "textures/map.png");
}

TEST_F(Map, TheMapMeshIsScaledOnceAndTheTagsRideOnTheMap) {
  frames(2);
  const auto* r = map().get_component<engine::MeshRenderer>();
  ASSERT_TRUE(r->own_mesh);
  // The map's renderer gets its own scaled copy, 0.5 x 4 = 2. The shared unit_plane must keep its
  // size, since other objects may use the same mesh.
  EXPECT_EQ(r->own_mesh->vertices[2], engine::Vec3(2, 0, 2));
  EXPECT_EQ(world->singleton<engine::Assets>().mesh("unit_plane")->vertices[2], engine::Vec3(0.5f, 0, 0.5f));
  EXPECT_NEAR(r->own_mesh->bounds.extents.x, 2.0f, 1e-6f);

  engine::SceneObject& tags = at("/observer/cam/gui/carte/tags");
  EXPECT_EQ(tags.parent(), &map());
  // The map is 4 wide and shows 0.3 x 2000 = 600 world units, so one world unit is about 0.00667
  // on the map.
  const float tmp = 4.0f / 2000.0f / 0.3f;
  EXPECT_NEAR(handler().tags_scale(), tmp, 1e-9f);
  EXPECT_TRUE(engine::nearly_equal(tags.local_scale(), engine::Vec3(tmp)));
  // Each tag keeps its authored position; only the parent is scaled and moved, which carries them
  // all along.
  EXPECT_EQ(at("/observer/cam/gui/carte/tags/near").local_position(), engine::Vec3(70, 0, -95));
  // The tags' parent sits where the observer's offset from their authored place puts it, on x and z.
  const engine::Vec3 obs = at("/observer/cam/gui").position();
  // The authored place is (40, 60). An observer at x = 100 would put the parent at 0.00667 x (40 -
  // 100) = -0.4.
  EXPECT_NEAR(tags.local_position().x, tmp * (40 - obs.x), 1e-6f);
  EXPECT_NEAR(tags.local_position().z, tmp * (60 - obs.z), 1e-6f);
  EXPECT_EQ(tags.local_position().y, 0.0f);
}

TEST_F(Map, AuthoringFaultsLogOnceAndLeaveTheRestWorking) {
  reset();
  // This renderer names no material, so there is nothing to put the map texture on.
  load(map_scene(R"({"type": "MeshRenderer", "mesh": "unit_plane"})"));
  look_down(80.0f);
  frames(300);
  EXPECT_EQ(world->log.count("Pas de material pour la map !!!!!"), 1u);
  EXPECT_TRUE(map().active_self());  // shown untextured
  EXPECT_TRUE(compass().active_self());

  // The tags' parent named as the observer, which holds the map: nothing of the observer moves.
  reset();
  std::string scene = map_scene(map_renderer);
  // The 19 characters are the whole "map_tags" entry. Hanging the observer below a map that it
  // holds itself would close a loop in the object tree, so the parent must stay null.
  scene.replace(scene.find(R"("map_tags": "/tags")"), 19, R"("map_tags": "/observer")");
  load(scene);
  frames(3);
  EXPECT_EQ(world->log.count("map_tags \"/observer\" holds the map; the tags stay where they are"), 1u);
  EXPECT_EQ(at("/observer/cam").local_position(), engine::Vec3(0, 0.7f, 0));
  EXPECT_EQ(at("/observer").parent(), nullptr);

  reset();
  // Two independent faults in one object: each must be reported, and only once over ten frames.
  load(R"({"objects": [{"name": "gui", "components": [{"type": "GUI_3D_handler", "map_scale": 0}]}]})");
  frames(10);
  EXPECT_EQ(world->log.count("GUI_3D_handler on \"/gui\": no zeucam; the map and the compass stay as they are"), 1u);
  EXPECT_EQ(world->log.count("GUI_3D_handler on \"/gui\": map_scale 0 is not above 0; the map stays hidden"), 1u);
}

}  // namespace
}  // namespace town::testing
