// The navigation mesh is drawn among the editor guides with --guides, and not without.
#include "engine/navigation/navigation.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;

class NavigationGuidesGl : public testing_support::WorldTest {
 protected:
  // A street of 30 x 30 with a house in its middle, seen from 30 m above on black, nothing rendered but
  // the guides; the number of pixels of the guides' colour.
  int guide_pixels(bool guides) {
    engine::ServiceOptions o;
    o.picture = engine::Picture::offscreen;
    o.width = o.height = 32;
    o.guides = guides;
    testing_support::require_gl(*world, reset(o));
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return -1;
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    box({0, -0.1f, 0}, {30, 0.2f, 30});
    box({0, 1.5f, 0}, {4, 3, 4});
    world->create_object("navigation").add_component<engine::NavMeshSurface>();
    engine::SceneObject& eye = world->create_object("camera");
    eye.set_position({0, 30, 0});
    eye.set_rotation(engine::euler(90, 0, 0));
    auto rt = std::make_shared<engine::RenderTexture>();
    rt->name = "guides_rt";
    rt->width = rt->height = 32;
    rt->create(*world);
    auto& c = eye.add_component<engine::Camera>();
    c.clear_flags = engine::CameraClear::solid_color;
    c.background_color = engine::Vec4(0, 0, 0, 1);
    c.aspect = 1.0f;
    c.target_texture = rt;
    frames(2);
    int n = 0;
    for (int y = 0; y < rt->height; ++y) {
      for (int x = 0; x < rt->width; ++x) {
        const engine::Vec4 p = rt->pixel(x, y);
        if (p.y > 0.3f && p.z > 0.3f && p.x < p.y) ++n;
      }
    }
    return n;
  }

  void box(Vec3 centre, Vec3 size) {
    engine::SceneObject& o = world->create_object("box");
    o.set_position(centre);
    auto& c = o.add_component<engine::BoxCollider>();
    c.size = size;
    c.refresh();
  }
};

TEST_F(NavigationGuidesGl, TheMeshIsDrawnOnlyWithGuides) {
  EXPECT_GT(guide_pixels(true), 60);
  ASSERT_TRUE(world->find_service<engine::NavigationService>()->has_mesh());
  EXPECT_EQ(guide_pixels(false), 0);
  ASSERT_TRUE(world->find_service<engine::NavigationService>()->has_mesh());
}

}  // namespace
