#include "engine/render/lod.hpp"

#include "tests/support/world_fixture.hpp"

namespace {

class Lod : public testing_support::WorldTest {};

// One level shows at a time, the one for the camera's distance, and the levels hand over as the camera
// comes and goes; beyond the last distance the coarsest stays.
TEST_F(Lod, TheCamerasDistanceChoosesTheOneLevelShown) {
  engine::SceneObject& eye = world->create_object("eye");
  eye.add_component<engine::Camera>().main = true;
  engine::SceneObject& figure = world->create_object("figure");
  figure.set_position({3, 0, 0});
  std::vector<engine::SceneObject*> levels;
  for (const char* name : {"fine", "middle", "coarse"}) levels.push_back(&world->create_object(name, &figure));
  auto& lod = figure.add_component<engine::LodGroup>();
  for (engine::SceneObject* l : levels) lod.levels.push_back(l->ref());
  lod.distances = {10, 20};
  const struct Case {
    float distance;
    int level;
  } cases[] = {{0, 0}, {9.5f, 0}, {10.5f, 1}, {19.5f, 1}, {60, 2}, {4, 0}};
  for (const Case& c : cases) {
    eye.set_position({3, 0, c.distance});
    frames(1);
    EXPECT_EQ(lod.level(), c.level) << c.distance;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels[i]->active_self(), i == c.level) << c.distance << " level " << i;
  }

  // A copy (a walker made from its template) switches its own levels.
  engine::SceneObject& copy = world->clone(figure);
  eye.set_position({3, 0, 60});
  frames(1);
  const auto& own = copy.get_component<engine::LodGroup>()->levels;
  ASSERT_EQ(own.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(own[i].get() && own[i]->is_descendant_of(copy));
    EXPECT_EQ(own[i]->active_self(), i == 2) << "level " << i;
  }
}

}  // namespace
