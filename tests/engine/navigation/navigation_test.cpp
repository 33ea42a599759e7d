/*
 * Builds navigation meshes out of box colliders and checks that agents, random points and guide
 * lines keep to them. A test first creates the colliders, a surface and its agents, then runs a
 * frame, in which the mesh is built and agents near it join; before that, set_destination has
 * nothing to work on. The service answers for the mesh, and the world's log tells why a build or
 * an agent was refused. Tests that go through several cases call reset() first, so that no mesh or
 * log line carries over.
 */
#include "engine/navigation/navigation.hpp"

#include "engine/physics/colliders.hpp"
#include "engine/render/guides.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::NavMeshAgent;
using engine::Vec3;

class Navigation : public testing_support::WorldTest {
 protected:
  // The size is set after the component was added, so refresh() has to follow for the collider to
  // take it up. Sizes are full extents, not halves.
  engine::BoxCollider& box(const std::string& name, Vec3 centre, Vec3 size, int layer = 0) {
    engine::SceneObject& o = world->create_object(name);
    o.set_position(centre);
    o.set_layer(layer);
    auto& c = o.add_component<engine::BoxCollider>();
    c.size = size;
    c.refresh();
    return c;
  }
  // A 30 x 30 square of ground and a house of 4 x 4 in its middle.
  void street_with_house(int house_layer = 0) {
    // The ground's top lies at -0.1 + 0.2 / 2 = 0, and the house spans -2 to 2 in x and z and 0 to
    // 3 in y. The tests' limits rest on these numbers.
    box("ground", {0, -0.1f, 0}, {30, 0.2f, 30});
    box("house", {0, 1.5f, 0}, {4, 3, 4}, house_layer);
  }
  // The layers are a bit mask, and -1 sets every bit. Changes to the returned surface belong
  // before the frame that builds it.
  engine::NavMeshSurface& surface(int layers = -1) {
    auto& s = world->create_object("navigation").add_component<engine::NavMeshSurface>();
    s.layers = layers;
    return s;
  }
  NavMeshAgent& agent(Vec3 at) {
    engine::SceneObject& o = world->create_object("walker");
    o.set_position(at);
    auto& a = o.add_component<NavMeshAgent>();
    a.speed = 0.8f;
    a.angular_speed = 180.0f;
    a.acceleration = 3.0f;
    a.radius = 0.4f;
    a.height = 1.8f;
    a.obstacle_avoidance = engine::ObstacleAvoidance::medium;
    a.refresh();
    return a;
  }
  // Looked up on each call, so no reference outlives a reset().
  engine::NavigationService& nav() { return *world->find_service<engine::NavigationService>(); }
};

TEST_F(Navigation, AnAgentWalksAroundAHouseNeverThroughIt) {
  street_with_house();
  surface();
  // The straight way to the goal crosses the house, so an agent that arrives without entering it
  // has gone round.
  NavMeshAgent& a = agent({-6, 0, 0.3f});
  frames(1);
  ASSERT_TRUE(nav().has_mesh());
  EXPECT_TRUE(world->log.contains("navigation mesh on \"/navigation\" built in"));
  ASSERT_TRUE(a.on_mesh());
  ASSERT_TRUE(a.set_destination({6, 0, 0}));
  float farthest_side = 0.0f, fastest = 0.0f;
  Vec3 last = a.game_object().position();
  // At most 2500 steps of 0.02 s, which is 50 s or 40 m at full speed for a direct distance of 12
  // m; an agent that gets stuck ends the loop and fails the distance check below.
  for (int i = 0; i < 2500 && a.remaining_distance() > 0.2f; ++i) {
    frames(1);
    const Vec3 p = a.game_object().position();
    ASSERT_FALSE(std::fabs(p.x) < 2.0f && std::fabs(p.z) < 2.0f) << "inside the house at " << p.x << ", " << p.z;
    farthest_side = std::max(farthest_side, std::fabs(p.z));
    // The distance covered in one step of 0.02 s, as a speed. The check after the loop allows one
    // per cent for rounding.
    fastest = std::max(fastest, glm::distance(p, last) / 0.02f);
    last = p;
  }
  EXPECT_LT(a.remaining_distance(), 0.2f);
  EXPECT_GT(farthest_side, 2.0f) << "went round";
  EXPECT_LE(fastest, 0.8f * 1.01f) << "never faster than its speed";
  // Facing where it went: +x at the end, turned at most 180 degrees a second on the way.
  EXPECT_GT(a.game_object().forward().x, 0.5f);
}

// The house on a layer left out of the mesh is no obstacle: the agent walks straight through it.
TEST_F(Navigation, OnlyTheChosenLayersBuildTheMesh) {
  street_with_house(4);
  // Every bit but bit 4, the house's layer.
  surface(~(1 << 4));
  NavMeshAgent& a = agent({-6, 0, 0.3f});
  frames(1);
  ASSERT_TRUE(a.set_destination({6, 0, 0.3f}));
  float farthest_side = 0.0f;
  for (int i = 0; i < 1500 && a.remaining_distance() > 0.2f; ++i) {
    frames(1);
    farthest_side = std::max(farthest_side, std::fabs(a.game_object().position().z));
  }
  EXPECT_LT(a.remaining_distance(), 0.2f);
  // Going round the house would take the agent more than 2 to the side, so staying under 1 proves
  // the direct way.
  EXPECT_LT(farthest_side, 1.0f);
}

// Two different failures: without colliders there is no geometry at all, while the wall has
// geometry but sides too steep to walk and a top just 0.2 wide, too narrow for the agent.
TEST_F(Navigation, NothingWalkableLogsOneLineAndAgentsStayPut) {
  struct Case {
    const char* name;
    bool wall_only;
    const char* reason;
  } cases[] = {{"no_colliders", false, "no solid collider on its layers"},
               {"only_a_steep_wall", true, "no walkable surface"}};
  for (const Case& c : cases) {
    reset();
    if (c.wall_only) box("wall", {0, 5, 0}, {0.2f, 10, 10});
    surface();
    NavMeshAgent& a = agent({3, 0, 0});
    frames(2);
    EXPECT_FALSE(nav().has_mesh()) << c.name;
    EXPECT_TRUE(world->log.contains(std::string("not built: ") + c.reason)) << c.name;
    EXPECT_FALSE(a.on_mesh()) << c.name;
    EXPECT_FALSE(a.set_destination({0, 0, 0})) << c.name;
    // Compared exactly: an agent without a mesh must not be moved at all, not even snapped to some
    // height.
    EXPECT_EQ(a.game_object().position(), Vec3(3, 0, 0)) << c.name;
  }
}

// Agent and cell sizes at the edge of the float range become voxel counts Recast can hold; the build ends with
// its one line either way.
TEST_F(Navigation, HugeAgentAndCellSizesBuildOrRefuseWithOneLine) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*set)(engine::NavMeshSurface&);
    bool built;
  };
  // 3e38 is close to the largest float, about 3.4e38, so dividing it by a cell size of 0.2 already
  // overflows to infinity. A huge climb or cell height still leaves a mesh; the other three leave
  // none.
  const Case cases[] = {
      {"agent_height", [](engine::NavMeshSurface& s) { s.agent_height = 3e38f; }, false},
      {"agent_radius", [](engine::NavMeshSurface& s) { s.agent_radius = 3e38f; }, false},
      {"max_climb", [](engine::NavMeshSurface& s) { s.max_climb = 3e38f; }, true},
      {"cell_height", [](engine::NavMeshSurface& s) { s.cell_height = 3e38f; }, true},
      {"cell_size", [](engine::NavMeshSurface& s) { s.cell_size = 3e38f; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    street_with_house();
    c.set(surface());
    frames(2);
    // Both outcomes begin their line with these words, and two frames ran, so a count of 1 also
    // shows that a refused build does not report again on the next frame.
    EXPECT_EQ(world->log.count("navigation mesh on"), 1u);
    EXPECT_EQ(nav().has_mesh(), c.built);
  }
}

TEST_F(Navigation, AnAgentFarFromTheMeshIsSkippedWithOneLine) {
  street_with_house();
  surface();
  NavMeshAgent& lost = agent({100, 50, 100});
  NavMeshAgent& fine = agent({-6, 0, 5});
  frames(3);
  EXPECT_FALSE(lost.on_mesh());
  EXPECT_TRUE(fine.on_mesh());
  // Both agents are named walker, so the position in the message is what tells them apart.
  EXPECT_TRUE(world->log.contains("NavMeshAgent on \"/walker\": no navigation mesh near (100, 50, 100)"));
  ASSERT_TRUE(fine.set_destination({6, 0, 5}));
  frames(50);
  EXPECT_GT(fine.game_object().position().x, -6.0f);
}

TEST_F(Navigation, RandomPointsLieOnTheMeshAndFollowTheSeed) {
  street_with_house();
  surface();
  frames(1);
  Vec3 first[8], second[8];
  for (Vec3* run : {first, second}) {
    // Seeding again before each run makes the second repeat the first; without it the run would
    // continue the sequence.
    world->random.seed(11);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(nav().random_point(world->random, run[i]));
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(first[i], second[i]);
    // A point within the house's outline is wrong only when it is low, since the roof at about y 3
    // is walkable.
    EXPECT_FALSE(std::fabs(first[i].x) < 2.0f && std::fabs(first[i].z) < 2.0f && first[i].y < 1.0f);
    EXPECT_LE(std::fabs(first[i].x), 15.0f);
  }
}

// The guide lines are the mesh's polygons, each a closed loop of its edges just above the mesh: as many
// loops as polygons, the street's covering the street less the house, both shrunk by the agent's radius
// (0.4) and at most one cell more. The house's roof and its hollow inside are walkable islands of their own.
TEST_F(Navigation, TheGuidesOutlineEveryPolygonOfTheMesh) {
  street_with_house();
  surface();
  frames(1);
  ASSERT_TRUE(nav().has_mesh());
  engine::Guides& guides = world->singleton<engine::Guides>();
  guides.visible = true;
  // Calling the hooks directly fills the list of lines without a window or a picture.
  engine::run_guide_hooks(*world);
  const std::vector<engine::GuideLine>& lines = guides.lines();
  int loops = 0;
  float street_area = 0.0f, island_area = 0.0f;
  Vec3 low(1e9f), high(-1e9f);
  for (std::size_t first = 0; first < lines.size();) {
    // The lines come as one flat list. A loop goes on while a line ends where the next begins and
    // has not returned to its first corner: for A-B, B-C, C-A it stops at the third line, whose
    // end is A.
    std::size_t last = first;
    while (last + 1 < lines.size() && lines[last].b == lines[last + 1].a && lines[last].b != lines[first].a) ++last;
    ASSERT_EQ(lines[last].b, lines[first].a) << "the polygon from line " << first << " closes";
    const std::size_t edges = last - first + 1;
    EXPECT_GE(edges, 3u);
    EXPECT_LE(edges, 6u);
    float area = 0.0f;  // twice the signed area, on the ground plane
    Vec3 centre(0.0f);
    for (std::size_t i = first; i <= last; ++i) {
      const Vec3 a = lines[i].a, b = lines[i].b;
      // Shoelace sum: a rectangle of 2 x 3 gives 12 or -12 depending on its winding, so the
      // absolute value is halved below.
      area += a.x * b.z - b.x * a.z;
      centre += a / float(edges);
      EXPECT_EQ(lines[i].color, engine::Vec4(0.1f, 0.8f, 0.9f, 1.0f));
      Vec3 on;
      // The lines float 0.05 above the mesh, so that is taken off before looking for the mesh
      // within a small box.
      ASSERT_TRUE(nav().nearest_point(a - Vec3(0, 0.05f, 0), on, Vec3(0.05f, 0.2f, 0.05f))) << a.x << ", " << a.z;
      EXPECT_LT(glm::distance(on, a - Vec3(0, 0.05f, 0)), 0.01f) << "a corner of the mesh at " << a.x << ", " << a.z;
    }
    // A centre above 1 means the roof, and a low one within 2 of the middle means the hollow of
    // the house; the rest is street.
    const bool island = centre.y > 1.0f || (std::fabs(centre.x) < 2.0f && std::fabs(centre.z) < 2.0f);
    (island ? island_area : street_area) += std::fabs(area) / 2.0f;
    for (std::size_t i = first; i <= last && !island; ++i) {
      const Vec3 a = lines[i].a;
      EXPECT_FALSE(std::fabs(a.x) < 2.0f && std::fabs(a.z) < 2.0f)
          << "the street inside the house at " << a.x << ", " << a.z;
      low = glm::min(low, a);
      high = glm::max(high, a);
    }
    ++loops;
    first = last + 1;
  }
  EXPECT_EQ(loops, nav().polygon_count());
  // Recast erodes by the radius and at most one cell (0.2) more.
  const auto street = [](float erosion) {
    // The ground shrinks on both sides while the house's hole grows. Erosion of 0.4 gives 29.2^2 -
    // 4.8^2 = 829.6 and 0.6 gives 28.8^2 - 5.2^2 = 802.4, and the street's area has to lie between
    // them, give or take 0.5.
    return (30 - 2 * erosion) * (30 - 2 * erosion) - (4 + 2 * erosion) * (4 + 2 * erosion);
  };
  EXPECT_LE(street_area, street(0.4f) + 0.5f);
  EXPECT_GE(street_area, street(0.6f) - 0.5f);
  EXPECT_LT(island_area, 2.0f * 4.0f * 4.0f);
  // The outer edge lies between 15 - 0.6 = 14.4 and 15 - 0.4 = 14.6, which is 14.5 with 0.1 either
  // way.
  for (float side : {-low.x, high.x, -low.z, high.z}) EXPECT_NEAR(side, 14.5f, 0.11f);
}

TEST_F(Navigation, ABoxedSurfaceBuildsOnlyInsideItsBox) {
  street_with_house();
  engine::NavMeshSurface& s = surface();
  s.game_object().set_position({-5, 0, 0});
  // Centred at x -5 and 8 wide, the box reaches from -9 to -1 in x and from -4 to 4 in z; the
  // checks below add 0.01 for rounding.
  s.size = {8, 10, 8};
  frames(1);
  ASSERT_TRUE(nav().has_mesh());
  world->random.seed(3);
  for (int i = 0; i < 20; ++i) {
    Vec3 p;
    ASSERT_TRUE(nav().random_point(world->random, p));
    EXPECT_GE(p.x, -9.01f);
    EXPECT_LE(p.x, -0.99f);
    EXPECT_LE(std::fabs(p.z), 4.01f);
  }
  Vec3 far;
  EXPECT_FALSE(nav().nearest_point({10, 0, 0}, far));
  s.game_object().set_position({100, 0, 0});
  engine::NavMeshSurface& outside = surface();
  outside.game_object().set_position({100, 0, 0});
  // This box spans x 98 to 102 and the ground ends at 15, so colliders exist but none is inside,
  // which has a reason of its own in the log.
  outside.size = {4, 4, 4};
  frames(1);
  EXPECT_TRUE(world->log.contains("not built: no collider inside its box"));
}

TEST_F(Navigation, DisabledAgentsLeaveTheCrowdAndAnUnloadedMeshLetsThemWait) {
  street_with_house();
  engine::NavMeshSurface& s = surface();
  NavMeshAgent& a = agent({-6, 0, 5});
  frames(1);
  ASSERT_TRUE(a.on_mesh());
  a.game_object().set_active(false);
  // No frame runs between these steps: an agent leaves and rejoins the crowd as soon as its
  // object's active state changes.
  EXPECT_FALSE(a.on_mesh());
  a.game_object().set_active(true);
  EXPECT_TRUE(a.on_mesh());
  // Destroying the surface takes its mesh away at once, but the agent survives and joins the next
  // mesh by itself, with no refresh() or new destination.
  world->destroy_immediate(s.game_object());
  EXPECT_FALSE(nav().has_mesh());
  EXPECT_FALSE(a.on_mesh());
  surface();
  frames(1);
  EXPECT_TRUE(a.on_mesh()) << "joined the new mesh";
}

}  // namespace
