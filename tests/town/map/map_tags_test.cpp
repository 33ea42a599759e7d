#include "town/map/map_tags.hpp"

#include "tests/town/map/map_world.hpp"

namespace town::testing {
namespace {

class MapTags : public MapWorld {
 protected:
  void SetUp() override {
    MapWorld::SetUp();
    // 150 units east of the observer: on the map, but far from the view's centre.
    engine::SceneObject& side = world->create_object("side", &at("/tags"));
    side.set_local_position({210, 0, -100});
    side.add_component<map_tag_orienter_toward_cam_and_zoomer>().map_size = 4;
    look_down(80.0f);
  }
  engine::SceneObject& tag(const std::string& name) { return at("/observer/cam/gui/carte/tags/" + name); }
  void stand_until_map() { ASSERT_GT(frames_until_map(400), 0); }
};

TEST_F(MapTags, OnlyTheTagsOnTheVisibleSquareShowAndStayAsTheyWereWhileTheMapIsShown) {
  stand_until_map();
  EXPECT_TRUE(tag("near").active_self());
  EXPECT_TRUE(tag("side").active_self());
  EXPECT_FALSE(tag("far").active_self());
  const auto& near = *tag("near").get_component<map_tag_orienter_toward_cam_and_zoomer>();
  EXPECT_NEAR(near.nada.x, 300.0f, 0.01f);
  EXPECT_EQ(near.nada.y, 0.0f);
  EXPECT_NEAR(near.nada.z, 300.0f, 0.01f);
  EXPECT_GE(near.period(), 0.025f);
  EXPECT_LE(near.period(), 0.075f);
  frames(100);
  EXPECT_FALSE(tag("far").active_self());
}

// A tag that hid itself gets no enable hook of its own; it is tested again when the map shows next.
TEST_F(MapTags, WalkingToAHiddenTagShowsItTheNextTimeTheMapShows) {
  stand_until_map();
  ASSERT_FALSE(tag("far").active_self());
  at("/observer").set_position({500, 1, -40});
  frames(100);
  ASSERT_FALSE(map().active_self());
  stand_until_map();
  EXPECT_TRUE(tag("far").active_self());
  EXPECT_FALSE(tag("near").active_self());
  EXPECT_TRUE(tag("side").active_self());  // 250 units west now
}

TEST_F(MapTags, ATagTheCameraLooksAtGrowsToFourAndShrinksBackWhenLookedAway) {
  stand_until_map();
  frames(400);  // the map has slid in front of the camera
  engine::SceneObject& near = tag("near");
  EXPECT_GT(near.local_scale().x, 3.9f);
  EXPECT_NEAR(tag("side").local_scale().x, 1.0f, 1e-3f);
  // Each tag faces the camera.
  const engine::Vec3 to_cam = glm::normalize(at("/observer/cam").position() - near.position());
  EXPECT_GT(glm::dot(near.forward(), to_cam), 0.999f);
  near.set_local_position({210, 0, -40});
  frames(50);
  EXPECT_NEAR(near.local_scale().x, 1.0f, 0.01f);
}

TEST_F(MapTags, AMapOfNoSizeShowsNoTags) {
  comp<GUI_3D_handler>("/observer/cam/gui").map_size = 0.0f;
  stand_until_map();
  for (const char* name : {"near", "far", "side"}) EXPECT_FALSE(tag(name).active_self()) << name;
}

TEST_F(MapTags, ATagWithoutParentStaysAsItIs) {
  engine::SceneObject& lone = world->create_object("lone");
  lone.set_position({5, 5, 5});
  lone.add_component<map_tag_orienter_toward_cam_and_zoomer>();
  frames(5);
  EXPECT_TRUE(lone.active_self());
  EXPECT_EQ(lone.position(), engine::Vec3(5, 5, 5));
}

}  // namespace
}  // namespace town::testing
