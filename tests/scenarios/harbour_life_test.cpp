// The demo harbour's animals: hens stay in their yard, gulls circle over the water, and the horse's
// cart follows it round the quay with its hitch on it, under the sea's audio zone.
#include "engine/assets/assets.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/animals/carts.hpp"
#include "town/animals/controle_animal.hpp"
#include "town/animals/vol_mouette.hpp"

namespace {

class HarbourLife : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    load_demo_zone("harbour");
    world->random.seed(21);
  }
};

TEST_F(HarbourLife, AMinuteOfHarbourLife) {
  frames(3);
  auto& creator = comp<town::cart_creator>("/horse_round/horse");
  ASSERT_NE(creator.cart(), nullptr);
  engine::SceneObject& horse = at("/horse_round/horse");
  engine::SceneObject* hitch = creator.cart()->get_component<town::attach_cart_to_moving_GO>()->hitch();
  ASSERT_NE(hitch, nullptr);
  const engine::Vec3 wheel_start = creator.cart()->find_child("roue_g")->position();
  for (int i = 0; i < 3000; ++i) {
    frames(1);
    // Pinned at the step, before the horse's clip moves it on by one frame's walk.
    ASSERT_LT(glm::distance(hitch->position(), horse.position()), 0.05f) << "frame " << i;
    const engine::Vec3 shafts = creator.cart()->find_child("brancards")->transform_point({0, 0, 0.75f});
    ASSERT_LT(glm::distance(shafts, horse.position()), 0.2f) << "frame " << i;
  }
  // The cart rolled along the quay and kept its wheels on the ground.
  const engine::SceneObject& wheel = *creator.cart()->find_child("roue_g");
  EXPECT_GT(glm::distance(wheel.position(), wheel_start), 1.0f);
  EXPECT_NEAR(wheel.position().y, 0.4f, 0.15f);

  for (int h = 1; h <= 4; ++h) {
    const engine::Vec3 p = at("/hen_yard/hen_" + std::to_string(h)).position();
    EXPECT_TRUE(p.x > 20.0f && p.x < 28.0f && p.z > 16.0f && p.z < 19.6f) << "hen " << h;
    EXPECT_GT(p.y, -0.5f) << "hen " << h;
  }
  int gulls = 0;
  world->for_each_object([&](engine::SceneObject& o) {
    auto* g = o.get_component<town::vol_mouette>();
    if (!g || !g->origin()) return;
    ++gulls;
    EXPECT_EQ(o.tag, "Seagull");
    EXPECT_LT(glm::distance(o.position(), g->origin()->position()), 120.0f) << o.name;
  });
  EXPECT_EQ(gulls, 6);
  // Nothing of the cart reaches the flat trigger of the sea's audio zone, which hears any body.
  for (const char* part : {"caisse", "brancards", "roue_g", "roue_d", "_attache"}) {
    EXPECT_LT(creator.cart()->find_child(part)->position().y, 0.8f) << part;
  }
  for (const char* who : {"controle_animal", "vol_mouette", "cart_creator", "attach_cart", "Joint", "Rigidbody"}) {
    EXPECT_FALSE(world->log.contains(who)) << who;
  }
}

// Disabling the puller takes its cart; enabling it makes a fresh one at the horse.
TEST_F(HarbourLife, TheCartGoesWithItsHorse) {
  frames(100);
  auto& creator = comp<town::cart_creator>("/horse_round/horse");
  const engine::ObjectRef first = creator.cart()->ref();
  at("/horse_round/horse").set_active(false);
  EXPECT_FALSE(first.get());
  frames(10);
  at("/horse_round/horse").set_active(true);
  ASSERT_NE(creator.cart(), nullptr);
  frames(2);
  EXPECT_LT(glm::distance(creator.cart()->get_component<town::attach_cart_to_moving_GO>()->hitch()->position(),
                          at("/horse_round/horse").position()),
            0.05f);
}

}  // namespace
