// The tailor's shop of the town gate street: the observer walks up to the toon template, opens the
// builder, dresses a toon and sends it off along the street.
#include "engine/gui/gui.hpp"
#include "engine/navigation/navigation.hpp"
#include "tests/town/observer/observer_world.hpp"
#include "town/toons/ingame_toon_builder.hpp"
#include "town/toons/toon_behaviours.hpp"

namespace town {
namespace {

// Runs the town gate zone with a simulated observer and follows a toon from the template to the
// street. One test goes through the builder's window by key and button text, while the other
// starts the creation task directly and looks at how heads turn. Toons are created over several
// frames, so both tests run the world before they read the builder's created list.
class TailorShop : public ::testing::Test {
 protected:
  void SetUp() override {
    w.load_demo_zone("town_gate");
    w.run(2);
  }

  const engine::GuiCall* call(const std::string& text) { return w.world.find_service<engine::Gui>()->find_text(text); }

  testing::ObserverWorld w;
};

TEST_F(TailorShop, TheObserverDressesAToonThatWalksOffAlongTheStreet) {
  engine::SceneObject& template_ = w.object("/tailor_shop/toon_template");
  auto* builder = template_.get_component<ingame_toon_builder>();
  ASSERT_NE(builder, nullptr);
  EXPECT_FALSE(builder->list(ToonList::male_head).empty());
  EXPECT_TRUE(w.world.find_service<engine::NavigationService>()->has_mesh());
  EXPECT_FALSE(call("Press RETURN to activate setup window"));

  // Puts the observer beside the template, where the prompt appears. Return opens the window only
  // from there.
  w.object("/observer").set_position(template_.position() + engine::Vec3(0.8f, 0.95f, 0.0f));
  w.run(3);
  EXPECT_TRUE(call("Press RETURN to activate setup window"));
  w.input.feed_key(engine::Key::enter, true);
  w.run(1);
  w.input.feed_key(engine::Key::enter, false);
  w.run(1);
  ASSERT_TRUE(call("toon setup :  ( LSHIFT stick observer )"));

  w.world.find_service<engine::Gui>()->click_text("Femme");
  w.run(1);
  w.world.find_service<engine::Gui>()->click_text("Create new toon");
  w.run(120);
  ASSERT_EQ(builder->created.size(), 1u);
  engine::SceneObject* toon = builder->created[0].get();
  ASSERT_NE(toon, nullptr);
  // "Femme" was chosen in the window, and the choice is kept on the template as type 1.
  EXPECT_EQ(template_.get_component<ToonBuilderElements>()->toon_type, 1);
  auto* agent = toon->get_component<engine::NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->on_mesh());
  const engine::Vec3 start = toon->position();
  float walked = 0.0f;
  for (int i = 0; i < 300; ++i) {
    const engine::Vec3 before = toon->position();
    w.run(1);
    // Adds up the step of each frame, so a toon that turns back still counts as walking. The
    // distance from the start is checked separately below.
    walked += glm::distance(before, toon->position());
    const engine::Vec3 p = toon->position();
    ASSERT_LE(std::fabs(p.x), 8.01f) << "off the street's mesh";
  }
  EXPECT_GT(walked, 1.0f);
  EXPECT_GT(glm::distance(start, toon->position()), 0.3f);
}

// The template and the toons made from it turn their heads to the observer standing in front of
// them, and not to one behind them.
TEST_F(TailorShop, ToonsLookAtTheObserverInFrontOfThem) {
  engine::SceneObject& template_ = w.object("/tailor_shop/toon_template");
  auto* look = template_.get_component<ToonLookat>();
  ASSERT_NE(look, nullptr);
  engine::SceneObject* neck = look->neckBone.get();
  ASSERT_EQ(neck, w.world.find_path("/tailor_shop/toon_template/armature/hips/spine/neck"));
  engine::SceneObject& camera = engine::Camera::main_camera(w.world)->game_object();
  const auto towards_camera = [&](const engine::SceneObject& n) {
    // The neck's up axis is the one that points where the head looks. The result is 1 when it aims
    // straight at the camera, and 0.999 allows about 2.6 degrees.
    return glm::dot(n.up(), glm::normalize(camera.position() - n.position()));
  };
  engine::SceneObject& observer = w.object("/observer");
  const struct Case {
    const char* name;
    float ahead, aside;
    bool looks;
  } cases[] = {{"in front", 4.0f, 1.5f, true}, {"behind", -4.0f, 0.0f, false}, {"in front, far", 12.0f, 0.0f, false}};
  for (const Case& c : cases) {
    observer.set_position(template_.position() + template_.forward() * c.ahead + template_.right() * c.aside +
                          engine::Vec3(0.0f, 0.95f, 0.0f));
    // Gives the head time to finish turning before its direction is measured.
    w.run(100);
    EXPECT_EQ(look->isLooking, c.looks) << c.name;
    if (c.looks) {
      EXPECT_GT(towards_camera(*neck), 0.999f) << c.name;
    } else {
      EXPECT_GT(glm::dot(neck->up(), template_.forward()), 0.999f) << c.name << ": the animated pose";
    }
  }

  auto* builder = template_.get_component<ingame_toon_builder>();
  builder->start_task(builder->Create_prefab());
  // Stops as soon as the toon exists, and gives up after 150 frames.
  for (int i = 0; i < 150 && builder->created.empty(); ++i) w.run(1);
  ASSERT_EQ(builder->created.size(), 1u);
  engine::SceneObject& toon = *builder->created[0].get();
  auto* own = toon.get_component<ToonLookat>();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->neckBone.get(), nullptr);
  // A neck reference still leading to the template's bone would fail here.
  EXPECT_TRUE(own->neckBone->is_descendant_of(toon)) << "the copy turns its own head";
  EXPECT_TRUE(own->enabled());
}

}  // namespace
}  // namespace town
