/*
 * Checks town::Spline_path by loading small JSON scenes, running a fixed number of frames and
 * reading back walker positions, path parameters and log lines. A frame has to pass after build()
 * before the walkers can be read. Tests that depend on random placement script the numbers before
 * they load the scene. Tests that loop over cases call reset() and then set the asset root again
 * on each pass, because the fixture's constructor runs only once per test.
 */
#include "town/walkers/Spline_path.hpp"
#include "engine/assets/assets.hpp"
#include "tests/support/world_fixture.hpp"

#include <fmt/format.h>

namespace {

using engine::Vec3;

class SplinePathTest : public testing_support::WorldTest {
 protected:
  SplinePathTest() { world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR); }

  // A path at (10, 0, 0) with its default handles and one walker template; `fields` adds Spline_path fields.
  void build(const std::string& fields, const std::string& extra_objects = "") {
    // `fields` lands right after the last Spline_path member and `extra_objects` right after the
    // path object, so a non-empty argument has to begin with a comma. Doubled braces are fmt's
    // escape for one literal brace; the two bare pairs are the insertion points.
    load(fmt::format(R"({{"objects": [
      {{"name": "cam", "position": [10, 0, 0], "components": [{{"type": "Camera", "main": true}}]}},
      {{"name": "walker"}},
      {{"name": "path", "position": [10, 0, 0], "components": [
        {{"type": "Spline_path", "path_user": ["/walker"], "keep_path_user_on_ground": false{}}}]}}{}]}})",
                     fields, extra_objects));
  }
  town::Spline_path& path() { return comp<town::Spline_path>("/path"); }
  engine::SceneObject& walker(std::size_t i) { return *path().moving_clones_list.at(i).GO.get(); }
};

// The tolerance applies to each axis by itself, not to the distance between the points. EXPECT
// lets all three axes report in one run.
void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(SplinePathTest, DefaultHandlesMirrorTheirEnds) {
  town::Spline_path p;
  // A wrong count ends the test here, so index 6 below is not read from a shorter list.
  ASSERT_EQ(p.get_nb_handles(), 7);
  expect_near(p.get_handle(0), {1, 0, -1});
  expect_near(p.get_handle(6), {4, 0, 0});
  expect_near(p.handle_start, {1, 0, -1});
  expect_near(p.handle_end, {4, 0, 0});
  EXPECT_EQ(p.handles[3].diam, 0.1f);
}

// Seven handles give four segments without a loop and five with one. So t = 0.25 becomes 0.25 x 4
// = 1, the start of the second segment at handle 2, and with a loop t = 0.8 becomes 0.8 x 5 = 4,
// the start of the fifth.
TEST_F(SplinePathTest, TheCurveRunsFromTheSecondHandleToTheOneBeforeLastOrWrapsWithALoop) {
  const struct {
    bool loop;
    float t;
    // Points are in the path's own space: the path stands at x = 10, yet t = 0 gives x = 1.
    Vec3 point;
  } cases[] = {
      {false, 0.0f, {1, 0, 0}},                            // handle 1
      {false, 0.25f, {1, 0, 1}},                           // handle 2
      {false, 1.0f, {3, 0, 0}},                            // handle 5: c clamped to 3, u = 1
      {true, 0.0f, {1, 0, 0}},   {true, 0.8f, {3, 0, 0}},  // handle 5 starts the fifth segment
      {true, 1.0f, {4, 0, 0}},                             // which ends on handle 6, with handle 0 as its far control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("loop {} t {}", c.loop, c.t));
    reset();
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    build(c.loop ? R"(, "spline_loop": true)" : "");
    frames(1);
    expect_near(path().interp(c.t), c.point);
  }
}

TEST_F(SplinePathTest, TheFirstTemplateWalksItselfFromHandleOne) {
  // Without nb_clones_to_spawn the template itself is moved under the path, not a copy of it.
  // Speed 0 holds it at handle 1, whose local x of 1 plus the path's 10 gives 11.
  build(R"(, "moving_speed": 0)");
  frames(1);
  ASSERT_EQ(path().moving_clones_list.size(), 1u);
  EXPECT_EQ(path().moving_clones_list[0].GO.get(), &at("/path/walker"));
  expect_near(at("/path/walker").position(), {11, 0, 0});
  EXPECT_TRUE(at("/path/walker").active_in_hierarchy());
}

// Evenly spaced handles along x: a walker covers about moving_speed x segments units a second.
TEST_F(SplinePathTest, WalkersKeepANearlyConstantWorldSpeed) {
  // The curve covers handles 1 to 5, x = 0 to 10 in four segments of 2.5 units; the outermost
  // handles serve only as controls for the end segments.
  build(R"(, "moving_speed": 1, "handles": [{"handle": [-2.5, 0, 0]}, {"handle": [0, 0, 0]}, {"handle": [2.5, 0, 0]},
            {"handle": [5, 0, 0]}, {"handle": [7.5, 0, 0]}, {"handle": [10, 0, 0]}, {"handle": [12.5, 0, 0]}])");
  frames(1);
  const float x0 = at("/path/walker").position().x;
  frames(50);
  // Fifty frames of 0.02 s make one second, so speed 1 over 4 segments gives about 4 units. That
  // is well short of the 10-unit curve, so no wrap to the start disturbs the difference.
  EXPECT_NEAR(at("/path/walker").position().x - x0, 4.0f, 0.1f);
  expect_near(at("/path/walker").forward(), {1, 0, 0});
}

TEST_F(SplinePathTest, UprightWalkersFaceHorizontallyOnASlope) {
  const std::string slope = R"(, "handles": [{"handle": [-1, -1, 0]}, {"handle": [0, 0, 0]}, {"handle": [1, 1, 0]},
            {"handle": [2, 2, 0]}, {"handle": [3, 3, 0]}])";
  for (const bool upright : {true, false}) {
    SCOPED_TRACE(upright);
    reset();
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    build(slope + (upright ? "" : R"(, "moving_clone_always_vertical": false)"));
    frames(3);
    const Vec3 f = at("/path/walker").forward();
    if (upright) {
      expect_near(f, {1, 0, 0});
      expect_near(at("/path/walker").up(), {0, 1, 0});
    } else {
      // The slope rises one unit for each unit along x, so its unit tangent is about (0.707,
      // 0.707, 0) and the walker's forward takes that y.
      EXPECT_NEAR(f.y, std::sqrt(0.5f), 1e-3f);
    }
  }
}

TEST_F(SplinePathTest, TheGroundRayPutsWalkersOnTheGroundPlusTheDisplacement) {
  // build() switches ground following off, so this scene is written out in full and leaves
  // keep_path_user_on_ground at its default.
  load(R"({"objects": [
    {"name": "ground", "position": [12, -3, 0], "scale": [20, 1, 20], "components": [{"type": "BoxCollider"}]},
    {"name": "walker", "components": [{"type": "MeshRenderer", "mesh": "meshes/cube.obj"}]},
    {"name": "path", "position": [10, 0, 0], "components": [
      {"type": "Spline_path", "path_user": ["/walker"], "path_user_displacement_from_curve": [0, 0.25, 0]}]}]})");
  frames(2);
  EXPECT_FLOAT_EQ(path().moving_clones_list[0].path_user_height, 1.0f);  // the cube's z extent, doubled
  // The box is one unit high around y = -3, which puts its top at -2.5. Only the displacement of
  // 0.25 is added to that, not the walker's height.
  EXPECT_NEAR(at("/path/walker").position().y, -2.5f + 0.25f, 1e-4f);
}

TEST_F(SplinePathTest, CopiesKeepTheirMinimumDistanceAndEqualIsAllowed) {
  // Draws per copy: its path position, then its template. Positions 0 and 1 are 2 apart on the default path.
  const struct {
    float min_dist;
    std::size_t walkers;
  } cases[] = {{2.0f, 2}, {2.001f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.min_dist);
    reset();
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    // The script gives the first copy position 0 and the second position 1, both with the first
    // template. It follows reset() so that it applies to the world this case loads.
    world->random.script({0.0f, 0.0f, 1.0f, 0.0f});
    build(fmt::format(R"(, "nb_clones_to_spawn": 2, "min_clones_dist": {}, "moving_speed": 0)", c.min_dist));
    frames(1);
    // The two places are exactly 2 apart, so a minimum of 2 admits the second copy while 2.001
    // leaves it without a place.
    EXPECT_EQ(path().moving_clones_list.size(), c.walkers);
  }
}

TEST_F(SplinePathTest, ThirtyFailedPlacementsLogTheCloneNumberAndStop) {
  // Every draw is 0.5, so each copy is tried at the same spot, at distance 0 from the first and
  // below the minimum of 0.5.
  world->random.script({0.5f});
  build(R"(, "nb_clones_to_spawn": 4, "min_clones_dist": 0.5, "moving_speed": 0)");
  frames(1);
  EXPECT_EQ(path().moving_clones_list.size(), 1u);
  // Clones are numbered from 0: No0 was placed and No1 is the second. The line appears once
  // because the remaining copies are not tried.
  EXPECT_EQ(world->log.count("Clone creation failed.\nNo room for clone No1 and followings on path"), 1u);
  // The copies are children of the path; the template stays where it was, inactive.
  EXPECT_EQ(at("/path").child_count(), 1u);
  EXPECT_FALSE(at("/walker").active_self());
}

TEST_F(SplinePathTest, ThePathWideDirectionReversesEveryWalkerWhenTheFirstReachesAnEnd) {
  // The walkers start at 0.98 and 0.3, so the first is close to the end while the second is still
  // far from either one.
  world->random.script({0.98f, 0.0f, 0.3f, 0.0f});
  build(R"(, "nb_clones_to_spawn": 2, "min_clones_dist": 0, "pingpong": true, "moving_speed": 0.5)");
  frames(1);
  const float behind = path().moving_clones_list[1].pos_on_path;
  float last_ahead = 0.0f;
  bool reversed = false;
  for (int i = 0; i < 40 && !reversed; ++i) {
    last_ahead = path().moving_clones_list[0].pos_on_path;
    frames(1);
    reversed = !path().go_forward();
  }
  ASSERT_TRUE(reversed);
  // The turn comes on the step that would reach or pass 1, so the last position before it plus
  // that step has to be at least 1.
  EXPECT_GE(last_ahead + path().last_step(), 1.0f);
  const float mid = path().moving_clones_list[1].pos_on_path;
  EXPECT_GT(mid, behind);
  frames(5);
  EXPECT_LT(path().moving_clones_list[1].pos_on_path, mid);  // the one behind turned back too
}

TEST_F(SplinePathTest, BackAndForthTurnsAgainOneStepAboveTheStart) {
  world->random.script({0.0f});
  build(R"(, "pingpong": true, "moving_speed": 0.5)");
  auto& p = path();
  frames(1);
  // Placing the walker at the end by hand makes the next frame turn the path around without
  // waiting for the whole way out.
  p.moving_clones_list[0].pos_on_path = 1.0f;
  frames(1);
  ASSERT_FALSE(p.go_forward());
  int turned_at = -1;
  // The limit of 2000 frames turns a path that never comes back into a failed assertion instead of
  // an endless loop; -1 means no turn was seen.
  for (int i = 0; i < 2000 && turned_at < 0; ++i) {
    frames(1);
    if (p.go_forward()) turned_at = i;
  }
  ASSERT_GE(turned_at, 0);
  EXPECT_GE(p.moving_clones_list[0].pos_on_path, 0.0f);
  // Two steps are allowed because the turn comes before 0 is passed: with a step of 0.01, any
  // position from 0 to 0.02 is accepted.
  EXPECT_LE(p.moving_clones_list[0].pos_on_path, 2.0f * p.last_step());
}

TEST_F(SplinePathTest, OneSharedCacheHoldsTheSegmentOfTheLastEvaluation) {
  // Over four segments, 0.1 x 4 = 0.4 lies in segment 0 and 0.9 x 4 = 3.6 in segment 3, so the
  // cached index tells which walker wrote it last.
  world->random.script({0.1f, 0.0f, 0.9f, 0.0f});
  build(R"(, "nb_clones_to_spawn": 2, "min_clones_dist": 0, "moving_speed": 0)");
  frames(2);
  const auto& p = path();
  EXPECT_EQ(p.moving_clone.previous_current_point, 3);            // the walker at 0.9, moved last
  EXPECT_EQ(p.moving_clones_list[0].previous_current_point, -1);  // never written
  EXPECT_EQ(p.moving_clone.GO, p.moving_clones_list[1].GO);
}

TEST_F(SplinePathTest, FarWalkersAreHiddenAndKeepWalking) {
  // The limit is a squared distance, so 4 means two units. The camera at x = 100 is far beyond
  // that from a walker near x = 11.
  build(R"(, "sqr_max_obj_view_distance": 4)");
  at("/cam").set_position({100, 0, 0});
  frames(1);
  const float p0 = path().moving_clones_list[0].pos_on_path;
  frames(10);
  EXPECT_FALSE(at("/path/walker").active_self());
  EXPECT_GT(path().moving_clones_list[0].pos_on_path, p0);
  // This is where handle 1 lies in the world, so the walker, only a few frames past it, counts as
  // near again.
  at("/cam").set_position({11, 0, 0});
  frames(1);
  EXPECT_TRUE(at("/path/walker").active_self());
}

TEST_F(SplinePathTest, LoopsWrapToTheStart) {
  build(R"(, "moving_speed": 0.2)");
  frames(1);
  // Without "pingpong" a walker that reaches the end starts over at the beginning, and the
  // direction flag stays forward.
  path().moving_clones_list[0].pos_on_path = 1.0f;
  frames(1);
  EXPECT_LT(path().moving_clones_list[0].pos_on_path, 0.1f);
  EXPECT_TRUE(path().go_forward());
}

TEST_F(SplinePathTest, APathOfFewerThanFourHandlesLogsItsNameAndMakesNoWalker) {
  build(
      R"(, "handles": [{"handle": [0, 0, 0]}, {"handle": [1, 0, 0]}, {"handle": [2, 0, 0]}])",
      R"(, {"name": "other", "components": [{"type": "Spline_path", "path_user": [], "keep_path_user_on_ground": false}]})");
  // Several frames pass so that the count of one below also shows that the message is not repeated
  // each frame.
  frames(3);
  EXPECT_TRUE(path().moving_clones_list.empty());
  EXPECT_EQ(world->log.count("Spline_path on \"/path\": 3 handles, a path needs at least 4"), 1u);
  // The rest of the scene runs: the other path made its cube walker.
  EXPECT_EQ(comp<town::Spline_path>("/other").moving_clones_list.size(), 1u);
}

TEST_F(SplinePathTest, AnOverlargeWalkerCountIsCappedWithALine) {
  // All draws put the copies on one spot, so the second one fails and ends the spawning long
  // before the cap of 10000 is reached.
  world->random.script({0.5f});
  build(R"(, "nb_clones_to_spawn": 2000000000, "min_clones_dist": 100)");
  frames(1);
  EXPECT_EQ(world->log.count("Spline_path on \"/path\": nb_clones_to_spawn 2000000000 is above 10000"), 1u);
  EXPECT_EQ(path().moving_clones_list.size(), 1u);  // the rest found no room
}

TEST_F(SplinePathTest, EditingKeepsAtLeastFourHandles) {
  town::Spline_path p;
  p.handles.resize(4);
  // With four handles left, a deletion changes nothing. The last deletion below starts from five
  // and does succeed.
  p.del_handle(0);
  EXPECT_EQ(p.get_nb_handles(), 4);
  p.add_handle({5, 0, 0}, 2.0f);
  EXPECT_EQ(p.get_wait_at_handle(4), 2.0f);
  EXPECT_EQ(p.handles[4].diam, 0.1f);
  p.set_wait_at_handle(4, 3.0f);
  // Moving a handle replaces its position only; the wait of 3 set just before has to survive it.
  p.move_handle(4, {6, 0, 0});
  expect_near(p.get_handle(4), {6, 0, 0});
  EXPECT_EQ(p.get_wait_at_handle(4), 3.0f);
  p.del_handle(4);
  EXPECT_EQ(p.get_nb_handles(), 4);
}

}  // namespace
