// The tailor's shop of the town gate street: the observer walks up to the toon template, opens the
// builder, dresses a toon and sends it off along the street.
#include "engine/assets/assets.hpp"
#include "engine/gui/gui.hpp"
#include "engine/navigation/navigation.hpp"
#include "tests/town/observer/observer_world.hpp"
#include "town/toons/ingame_toon_builder.hpp"
#include "town/toons/toon_behaviours.hpp"

namespace town {
namespace {

const std::string content_dir = TOWN_CONTENT_DIR;

class TailorShop : public ::testing::Test {
 protected:
  void SetUp() override {
    w.world.singleton<engine::Assets>().set_root(content_dir);
    w.world.scenes.add_folder(content_dir + "/zones");
    ASSERT_TRUE(engine::load_zone(w.world, "town_gate"));
    w.run(2);
  }

  const engine::GuiCall* call(const std::string& text) {
    return w.world.find_service<engine::Gui>()->find_text(text);
  }

  testing::ObserverWorld w;
};

TEST_F(TailorShop, TheObserverDressesAToonThatWalksOffAlongTheStreet) {
  engine::SceneObject& template_ = w.object("/tailor_shop/toon_template");
  auto* builder = template_.get_component<ingame_toon_builder>();
  ASSERT_NE(builder, nullptr);
  EXPECT_FALSE(builder->list(ToonList::male_head).empty());
  EXPECT_TRUE(w.world.find_service<engine::NavigationService>()->has_mesh());
  EXPECT_FALSE(call("Press RETURN to activate setup window"));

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
  EXPECT_EQ(template_.get_component<ToonBuilderElements>()->toon_type, 1);
  auto* agent = toon->get_component<engine::NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->on_mesh());
  const engine::Vec3 start = toon->position();
  float walked = 0.0f;
  for (int i = 0; i < 300; ++i) {
    const engine::Vec3 before = toon->position();
    w.run(1);
    walked += glm::distance(before, toon->position());
    const engine::Vec3 p = toon->position();
    ASSERT_LE(std::fabs(p.x), 8.01f) << "off the street's mesh";
  }
  EXPECT_GT(walked, 1.0f);
  EXPECT_GT(glm::distance(start, toon->position()), 0.3f);
}

}  // namespace
}  // namespace town
