// The harbour's walls: walking straight at the edge of the world for ten seconds keeps the observer
// on the walkable ground.
#include "engine/physics/terrain.hpp"
#include "tests/town/observer/observer_world.hpp"

namespace town {
namespace {

// Walks the observer at one side of the harbour per case and checks that the wall stops it on
// solid ground. Each case gives a start, a heading and the wall's coordinate on one axis; the sign
// in towards lets the same two comparisons serve walls on either side. Heading and axis have to
// agree, or the observer walks along the wall instead of at it.
struct Edge {
  const char* name;
  engine::Vec3 start;
  float yaw;
  int axis;       // 0 x, 2 z
  float limit;    // the wall's face
  float towards;  // +1: the wall lies beyond the start on that axis
};

class HarbourBounds : public ::testing::TestWithParam<Edge> {};

TEST_P(HarbourBounds, TenSecondsOfWalkingAtTheEdgeStayOnTheGround) {
  const Edge& c = GetParam();
  testing::ObserverWorld w;
  ASSERT_NO_FATAL_FAILURE(w.load_demo_zone("harbour"));
  engine::SceneObject& observer = w.object("/observer");
  observer.set_position_and_rotation(c.start, engine::euler({0, c.yaw, 0}));
  w.input.feed_key(engine::Key::w, true);
  w.run(500);
  const engine::Vec3 p = observer.position();
  // Negative means short of the wall. In the west, with limit -70 and towards -1, x = -69 gives -1
  // and passes, while x = -71 gives 1 and fails.
  EXPECT_LT((p[c.axis] - c.limit) * c.towards, 0.0f) << p[c.axis];
  EXPECT_GT((p[c.axis] - c.start[c.axis]) * c.towards, 5.0f) << "it walked up to the wall";
  const engine::Terrain* ground = w.object("/ground").get_component<engine::Terrain>();
  ASSERT_NE(ground, nullptr);
  EXPECT_GT(p.y - 0.9f, -1.2f) << "above the sea";
  // Taking off 0.9 gives the height of the feet. On the quay they must be at 0 or higher even
  // where the terrain lies lower, with 0.05 of slack.
  EXPECT_GT(p.y - 0.9f, std::max(ground->height_at(p.x, p.z), c.name == std::string("quay") ? 0.0f : -1.2f) - 0.05f);
  EXPECT_EQ(w.world.scene_name(), "harbour");
  for (const std::string& line : w.world.log.captured()) EXPECT_EQ(line.find("fell below"), std::string::npos);
}

// The last argument names each case after its edge, so the names must stay unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Scenario, HarbourBounds,
                         ::testing::Values(Edge{"quay", {-6, 0.95f, 18}, 0, 2, 26, 1},
                                           Edge{"beach", {70, 0.95f, 10}, 0, 2, 26, 1},
                                           Edge{"west", {-60, 0.95f, 14}, -90, 0, -70, -1},
                                           Edge{"east", {90, 0.95f, 0}, 90, 0, 105, 1},
                                           Edge{"north", {30, 0.95f, -30}, 180, 2, -50, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace town
