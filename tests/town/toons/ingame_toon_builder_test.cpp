/*
 * Drives the toon setup window much as a player would and checks which parts show, what the
 * animator is told and what a created toon holds. The fixture builds a template toon with named
 * parts, an animator and a builder, then runs a frame so that tests start from the defaults.
 * Window tests send the entered message, press Return and click what the last GUI pass drew, with
 * frames in between so that the builder can react. Creation spans many frames, so its tests keep
 * running frames before they look in the builder's created list.
 */
#include "town/toons/ingame_toon_builder.hpp"

#include "engine/core/screen.hpp"
#include "engine/gui/gui.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/physics/colliders.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/common/messages.hpp"
#include "town/toons/toon_behaviours.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace town {
namespace {

using engine::SceneObject;
using L = ToonList;

// The prefix decides which list a part joins, and the order here gives its index: felix_head_a
// comes before felix_head_b, so they become 1 and 2 behind the empty entry at 0.
const char* const part_names[] = {"felix_head_a",   "felix_head_b",   "felix_chest_a",   "felix_pants_a",
                                  "felix_hair_a",   "felix_beard_a",  "felix_beard_b",   "felix_legs_a",
                                  "shoes_a",        "hands_a",        "eyes_a",          "josette_head_a",
                                  "josette_head_b", "josette_head_c", "josette_chest_a", "josette_pants_a",
                                  "josette_hair_a", "accessory-bag",  "accessory-cane",  "spc_knight"};

// A toon template with parts of every kind, standing on a street with a navigation mesh.
class Builder : public testing_support::WorldTest {
 protected:
  // The builder is added last, when the parts, elements, animator and neck already exist, so the
  // frame at the end has a full toon to work on.
  Builder() {
    ground();
    world->create_object("navigation").add_component<engine::NavMeshSurface>();
    toon = &world->create_object("toon");
    toon->set_position({0, 0, 0});
    auto& trigger = toon->add_component<engine::BoxCollider>();
    trigger.is_trigger = true;
    trigger.size = {2, 2, 2};
    trigger.refresh();
    elements = &toon->add_component<ToonBuilderElements>();
    animator = &toon->add_component<engine::Animator>();
    for (const char* clip : {"idle", "walk", "wave"}) {
      engine::AnimatorState s;
      s.name = clip;
      auto c = std::make_shared<engine::AnimationClip>();
      c->name = clip;
      c->length = 1.0f;
      s.clip = {clip, c};
      animator->states.push_back(s);
    }
    animator->default_state = "idle";
    for (const char* name : part_names) {
      world->create_object(name, toon).add_component<engine::MeshRenderer>();
    }
    neck = &world->create_object("neck", toon);
    look = &toon->add_component<ToonLookat>();
    look->neckBone = neck->ref();
    builder = &toon->add_component<ingame_toon_builder>();
    builder->toon_behaviour_script = "toon_random_walk";
    frames(1);
  }

  // The box is 0.2 high and centred at -0.1, which puts its top at 0, level with the toon's
  // position.
  void ground() {
    SceneObject& g = world->create_object("ground");
    g.set_position({0, -0.1f, 0});
    auto& c = g.add_component<engine::BoxCollider>();
    c.size = {30, 0.2f, 30};
    c.refresh();
  }

  bool shown(const char* name) { return at(std::string("/toon/") + name).active_self(); }

  // The last GUI pass's call of that text.
  const engine::GuiCall* call(const std::string& text) { return world->find_service<engine::Gui>()->find_text(text); }

  // Clicks the "-" or "+" of the row whose first label begins with `row`.
  void click_row(const std::string& row, const char* sign) {
    const auto record = world->find_service<engine::Gui>()->record();
    // Negative until the row's label is met; after that a button counts only if it has the same y,
    // since other rows carry the same signs.
    float y = -1.0f;
    for (const engine::GuiCall& c : record) {
      if (c.kind == engine::GuiKind::label && c.text.rfind(row, 0) == 0) y = c.rect.y;
      if (y >= 0.0f && c.kind == engine::GuiKind::button && c.text == sign && c.rect.y == y) {
        // GUI rectangles count y down from the top and the mouse counts it up from the bottom: on
        // a screen 600 high, a button at y 100 with height 20 is clicked at 600 - 110 = 490.
        const float h = static_cast<float>(world->singleton<engine::Screen>().height);
        input->feed_mouse_position({c.rect.x + c.rect.z / 2, h - (c.rect.y + c.rect.w / 2)});
        // Press and release get a frame each, so that one frame sees the button down and the next
        // click starts from a released one.
        input->feed_mouse_button(0, true);
        frames(1);
        input->feed_mouse_button(0, false);
        frames(1);
        return;
      }
    }
    ADD_FAILURE() << "no row " << row;
  }

  void press_return() {
    input->feed_key(engine::Key::enter, true);
    frames(1);
    input->feed_key(engine::Key::enter, false);
    frames(1);
  }

  // The message has to come first, as Return does not open the window outside the volume. The
  // ASSERT ends just this helper, so the calling test goes on after a failure here.
  void open_window() {
    world->send(*toon, engine::intern(msg::on_body_entered));
    press_return();
    ASSERT_TRUE(builder->interface_state);
  }

  SceneObject* toon = nullptr;
  SceneObject* neck = nullptr;
  ToonBuilderElements* elements = nullptr;
  engine::Animator* animator = nullptr;
  ToonLookat* look = nullptr;
  ingame_toon_builder* builder = nullptr;
};

TEST_F(Builder, PartsAreSortedByTheirPrefixesAndTheMaleDefaultsShown) {
  // Two heads plus the empty entry make 3; the female list also has 3, but from three josette
  // heads with no empty entry.
  ASSERT_EQ(builder->list(L::male_head).size(), 3u);
  EXPECT_FALSE(builder->list(L::male_head)[0]);
  EXPECT_EQ(builder->list(L::male_head)[1]->name, "felix_head_a");
  EXPECT_EQ(builder->list(L::male_head)[2]->name, "felix_head_b");
  EXPECT_EQ(builder->list(L::female_head).size(), 3u) << "no none entry";
  // The bag and the cane are offered in both of these slots, each with an empty entry in front: 1
  // + 2 = 3.
  EXPECT_EQ(builder->list(L::accessory_a).size(), 3u);
  EXPECT_EQ(builder->list(L::accessory_c).size(), 3u);
  EXPECT_EQ(builder->list(L::special_toons).size(), 1u);
  EXPECT_EQ(builder->animation_names, (std::vector<std::string>{"idle", "walk", "wave"}));
  EXPECT_EQ(animator->get_integer(engine::intern("animSelect")), 1);
  // The beard starts at index 2, hence felix_beard_b where the other lists show their first part.
  for (const char* on : {"felix_head_a", "felix_chest_a", "felix_pants_a", "felix_hair_a", "felix_beard_b", "shoes_a",
                         "hands_a", "eyes_a"}) {
    EXPECT_TRUE(shown(on)) << on;
  }
  for (const char* off :
       {"felix_head_b", "felix_beard_a", "felix_legs_a", "josette_head_a", "accessory-bag", "spc_knight"}) {
    EXPECT_FALSE(shown(off)) << off;
  }
}

TEST_F(Builder, ReturnOpensTheWindowOnlyInsideTheTriggerVolume) {
  press_return();
  EXPECT_FALSE(builder->interface_state);
  EXPECT_FALSE(call("Press RETURN to activate setup window"));
  world->send(*toon, engine::intern(msg::on_body_entered));
  frames(1);
  EXPECT_TRUE(call("Press RETURN to activate setup window"));
  press_return();
  EXPECT_TRUE(builder->interface_state);
  EXPECT_TRUE(call("toon setup :  ( LSHIFT stick observer )"));
  EXPECT_TRUE(call("head: 3 types"));
  EXPECT_TRUE(call("ANIM: 3 types ->"));
  EXPECT_TRUE(call("  walk"));
  world->send(*toon, engine::intern(msg::on_body_left));
  frames(1);
  EXPECT_FALSE(call("toon setup :  ( LSHIFT stick observer )"));
  EXPECT_TRUE(builder->interface_state) << "leaving hides the window without closing it";
}

TEST_F(Builder, MinusAndPlusCycleARowAndShowOnlyTheChoice) {
  open_window();
  // head: none, a, b; starts on a.
  const char* expected[] = {"felix_head_b", nullptr, "felix_head_a"};
  // The index goes from 1 to 2, 0 and 1 again. A null name stands for the empty entry, for which
  // both heads must be hidden.
  for (const char* want : expected) {
    click_row("head:", "+");
    EXPECT_EQ(shown("felix_head_a"), want && std::string(want) == "felix_head_a");
    EXPECT_EQ(shown("felix_head_b"), want && std::string(want) == "felix_head_b");
  }
  click_row("head:", "-");
  click_row("head:", "-");
  EXPECT_EQ(builder->index(L::male_head), 2) << "minus on the first wraps to the last";
  EXPECT_TRUE(call("  felix_head_b"));
  // The clips have no empty entry, so with three of them plus goes from 1 to 2 and then back to 0.
  click_row("ANIM:", "+");
  EXPECT_EQ(animator->get_integer(engine::intern("animSelect")), 2);
  click_row("ANIM:", "+");
  EXPECT_EQ(builder->anim_idx, 0);
}

TEST_F(Builder, AnAccessoryStaysWhileAnySlotChoosesIt) {
  open_window();
  // Both slots step from the empty entry to the bag, so when A lets go, B still holds it and it
  // must not be hidden.
  click_row("item A", "+");
  click_row("item B", "+");
  EXPECT_TRUE(shown("accessory-bag"));
  click_row("item A", "-");
  EXPECT_EQ(builder->index(L::accessory_a), 0);
  EXPECT_TRUE(shown("accessory-bag"));
  click_row("item B", "-");
  EXPECT_FALSE(shown("accessory-bag"));
}

TEST_F(Builder, ATypeChangeRestoresThatTypesDefaults) {
  open_window();
  // Moves the head to index 2, so that the return to Homme shows a reset to 1 and not a remembered
  // choice.
  click_row("head:", "+");
  world->find_service<engine::Gui>()->click_text("Femme");
  frames(1);
  EXPECT_EQ(builder->current_type, 1);
  EXPECT_TRUE(shown("josette_head_a"));
  EXPECT_FALSE(shown("felix_head_b"));
  EXPECT_FALSE(shown("josette_hair_a")) << "hair list starts on its none entry";
  world->find_service<engine::Gui>()->click_text("Homme");
  frames(1);
  EXPECT_TRUE(shown("felix_head_a"));
  EXPECT_FALSE(shown("felix_head_b"));
  EXPECT_EQ(builder->index(L::male_beard), 2);
}

TEST_F(Builder, CreatingAToonRecordsTheChoiceAndSendsTheToonWalking) {
  open_window();
  world->find_service<engine::Gui>()->click_text("Femme");
  frames(1);
  // The female head starts at 0 with josette_head_a, as that list has no empty entry; two steps
  // reach index 2, josette_head_c.
  click_row("head:", "+");
  click_row("head:", "+");
  world->find_service<engine::Gui>()->click_text("Create new toon");
  // Two frames land in the middle of creation: the template's animation is at 0 and its gaze is
  // switched off, and both must be restored by the end.
  frames(2);
  EXPECT_TRUE(builder->creating_prefab);
  EXPECT_FALSE(call("Create new toon")) << "the window is empty while a toon is made";
  EXPECT_EQ(animator->get_integer(engine::intern("animSelect")), 0);
  EXPECT_FALSE(look->enabled());
  EXPECT_EQ(elements->toon_type, 1);
  EXPECT_EQ(elements->female_head_idx, 2);
  frames(100);
  EXPECT_FALSE(builder->creating_prefab);
  EXPECT_TRUE(call("Create new toon"));
  EXPECT_EQ(animator->get_integer(engine::intern("animSelect")), 1);
  EXPECT_TRUE(look->enabled());
  ASSERT_EQ(builder->created.size(), 1u);
  SceneObject* made = builder->created[0].get();
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->get_component<ingame_toon_builder>());
  EXPECT_FALSE(made->get_component<engine::BoxCollider>());
  EXPECT_TRUE(made->find_child("josette_head_c"));
  EXPECT_FALSE(made->find_child("josette_head_a")) << "parts not chosen are gone";
  EXPECT_FALSE(made->find_child("felix_head_a"));
  auto* agent = made->get_component<engine::NavMeshAgent>();
  ASSERT_TRUE(agent);
  EXPECT_EQ(agent->speed, 0.8f);
  EXPECT_EQ(agent->angular_speed, 180.0f);
  EXPECT_EQ(agent->acceleration, 3.0f);
  EXPECT_EQ(agent->radius, 0.4f);
  EXPECT_EQ(agent->height, 1.8f);
  EXPECT_EQ(agent->obstacle_avoidance, engine::ObstacleAvoidance::medium);
  EXPECT_TRUE(made->get_component<toon_random_walk>());
  EXPECT_TRUE(made->get_component<ToonLookat>()->enabled());
  const engine::Vec3 start = made->position();
  // At 0.02 s a frame and 0.8 units per second, 200 frames cover 3.2 units at most; asking for 0.5
  // leaves time to speed up and turn.
  frames(200);
  EXPECT_GT(glm::distance(made->position(), start), 0.5f) << "the new townsperson walks off";
}

// Controller states named unlike the template's: the toon made plays them, as its walk selects.
TEST_F(Builder, ACreatedToonPlaysTheStatesOfTheControllerItIsGiven) {
  auto& controller = world->create_object("toon_states").add_component<engine::Animator>();
  const auto on_select = [](const char* to, float value) {
    engine::AnimatorTransition t;
    t.to = to;
    t.conditions.push_back({"animSelect", engine::ConditionMode::equals, value});
    return t;
  };
  controller.states.push_back({.name = "stand", .transitions = {on_select("stroll", 1)}});
  controller.states.push_back({.name = "stroll", .transitions = {on_select("stand", 0)}});
  controller.default_state = "stand";
  builder->anim_for_created_toons = controller.game_object().ref();
  open_window();
  world->find_service<engine::Gui>()->click_text("Create new toon");
  std::vector<std::string> seen;  // the made toon's states, each change once
  // Looks after each single frame, since a state could come and go between wider checks; frames
  // before the toon exists are passed over.
  for (int i = 0; i < 500; ++i) {
    frames(1);
    const SceneObject* made = builder->created.empty() ? nullptr : builder->created[0].get();
    const auto* a = made ? made->get_component_in_children<engine::Animator>() : nullptr;
    if (!a || a->current_state.empty()) continue;
    if (seen.empty() || seen.back() != a->current_state) seen.push_back(a->current_state);
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(animator->current_state, "idle") << "the template keeps its own";
  EXPECT_EQ(seen.front(), "stand");
  EXPECT_NE(std::find(seen.begin(), seen.end(), "stroll"), seen.end()) << "walking selects the stroll";
}

TEST_F(Builder, WritePrefabNamesTheFirstFreeFile) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("town_prefabs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(base / "Basemal");
  // With 00 and 01 taken, 02 is the first free number.
  std::ofstream(base / "Basemal/m_toon00.prefab") << "x";
  std::ofstream(base / "Basemal/m_toon01.prefab") << "x";
  // The path is a stem and not a folder: Base is continued with mal/m_toon and the number, which
  // gives Basemal/m_toon02.prefab.
  builder->prefab_dest_path = (base / "Base").string();
  builder->writePrefab({});
  EXPECT_TRUE(world->log.contains("created file: " + (base / "Basemal/m_toon02.prefab").string()));
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace town
