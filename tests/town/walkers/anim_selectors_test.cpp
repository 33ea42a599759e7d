/*
 * Checks the components that pick animations by random draw: the idle handler that plays
 * occasional actions on an Animation, and behaviours that react when an Animator enters or leaves
 * a state. Each test scripts the draws first, then triggers the decision, either by loading a
 * scene and running a frame or by calling play() to change state. The outcome is read from clip
 * states, from the Blend and choix parameters or from the trigger history. Because draws are
 * consumed in sequence, their order in a script decides which one is the chance and which one the
 * pick.
 */
#include "town/walkers/anim_selectors.hpp"
#include "engine/anim/animator.hpp"
#include "tests/support/world_fixture.hpp"

#include <fmt/format.h>

namespace {

// The doubled braces are how fmt writes a literal brace. The clip lasts 1 s, so its normalized
// time equals its time in seconds.
std::string inline_clip(const std::string& name) {
  return fmt::format(
      R"({{"name": "{}", "length": 1, "curves": [{{"path": "", "rotation": [[0, 0, 0, 0], [1, 0, 10, 0]]}}]}})", name);
}

class IdleHandlerTest : public testing_support::WorldTest {
 protected:
  // A guard with its idle and two actions; the draws are: the period, then r1, r2, r3 of the first step.
  void build(std::vector<float> draws, const std::string& chances = "[0, 100, 100]") {
    // The script must be in place before the load, because the period and the first step's draws
    // are taken by the end of the first frame.
    world->random.script(std::move(draws));
    load(fmt::format(R"({{"objects": [{{"name": "guard", "components": [
      {{"type": "Animation", "play_automatically": false, "clip": {}, "clips": [{}, {}]}},
      {{"type": "human_idle_anim_handler", "clip_run_chance_in_percent": {}}}]}}]}})",
                     inline_clip("soldat_idle"), inline_clip("soldat_action1"), inline_clip("soldat_action2"),
                     chances));
    frames(1);
  }
  engine::Animation& anim() { return comp<engine::Animation>("/guard"); }
};

TEST_F(IdleHandlerTest, ActionsAreAdditiveAndTheIdleIsBlendedIn) {
  // A first draw of 0.99 against chances of 0 keeps both actions silent, so the idle is seen
  // alone. The period draw of 0.5 gives 2 s.
  build({0.5f, 0.99f, 0.0f, 0.0f}, "[0, 0, 0]");
  EXPECT_TRUE(anim().is_playing("soldat_idle"));
  EXPECT_EQ(anim().state("soldat_action1")->blend_mode, engine::AnimationBlendMode::additive);
  EXPECT_EQ(anim().state("soldat_action2")->blend_mode, engine::AnimationBlendMode::additive);
  EXPECT_FLOAT_EQ(comp<town::human_idle_anim_handler>("/guard").trigger_period(), 2.0f);
  EXPECT_FALSE(anim().is_playing("soldat_action1"));
}

// An action plays when r1 times 100, truncated, is not above its chance: 0.5 gives 50, which
// passes 50 but not 49, and 0.001 gives 0, which passes even 0. Action 1 reads its chance from
// entry 1 of the list.
TEST_F(IdleHandlerTest, TheDrawsPickTheActionItsDirectionAndWhetherItPlays) {
  const struct {
    float r1, r2, r3;
    const char* chances;
    const char* played;  // nullptr: none
    float speed;
  } cases[] = {
      {0.0f, 0.5f, 0.9f, "[0, 100, 100]", "soldat_action1", 1.0f},   // r2 <= 0.5: action 1
      {0.0f, 0.51f, 0.9f, "[0, 100, 100]", "soldat_action2", 1.0f},  // above: action 2
      {0.0f, 0.0f, 0.5f, "[0, 100, 100]", "soldat_action1", -1.0f},  // r3 = 0.5 plays backward
      {0.5f, 0.0f, 0.9f, "[0, 50, 0]", "soldat_action1", 1.0f},      // truncate(50) <= 50
      {0.5f, 0.0f, 0.9f, "[0, 49, 0]", nullptr, 0.0f},
      {0.001f, 0.9f, 0.9f, "[0, 0, 0]", "soldat_action2", 1.0f},  // a chance of 0 plays on a draw below 0.01
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} {} {}", c.r1, c.r2, c.r3, c.chances));
    reset();
    build({0.5f, c.r1, c.r2, c.r3}, c.chances);
    // Both actions are checked in each case, so playing the wrong one fails as well as playing
    // none.
    for (const char* name : {"soldat_action1", "soldat_action2"}) {
      const bool expected = c.played && std::string(c.played) == name;
      EXPECT_EQ(anim().is_playing(name), expected) << name;
      if (expected) {
        EXPECT_EQ(anim().state(name)->speed, c.speed);
      }
    }
  }
}

// r3 = 0.1 selects backward play. One frame has already run, so the time is checked to be near the
// end rather than exactly 1; a start from 0 would fail.
TEST_F(IdleHandlerTest, ABackwardActionStartsFromItsEnd) {
  build({0.5f, 0.0f, 0.0f, 0.1f});
  const engine::AnimationState* s = anim().state("soldat_action1");
  ASSERT_TRUE(anim().is_playing("soldat_action1"));
  EXPECT_GT(s->normalized_time(), 0.9f);
}

// The loop is a task looked up by component and name: deactivating the object must stop it and
// activating it must start it again.
TEST_F(IdleHandlerTest, TheLoopDrawsAgainEveryPeriodAndRestartsWhenEnabled) {
  build({0.5f, 0.99f, 0.0f, 0.0f}, "[0, 0, 0]");
  auto& h = comp<town::human_idle_anim_handler>("/guard");
  EXPECT_TRUE(world->tasks().running(h, engine::intern("Anim_trigger_loop")));
  at("/guard").set_active(false);
  EXPECT_FALSE(world->tasks().running(h, engine::intern("Anim_trigger_loop")));
  at("/guard").set_active(true);
  EXPECT_TRUE(world->tasks().running(h, engine::intern("Anim_trigger_loop")));
  EXPECT_FLOAT_EQ(h.trigger_period(), 2.0f);
}

// An animator with states a and b, and a sub-state machine m of two states with a state outside it.
class StateBehaviourTest : public testing_support::WorldTest {
 protected:
  void build(const std::string& behaviour) {
    // The behaviour's JSON goes after the Animator in the component list. The "m/" prefix puts x
    // and y inside the sub-state machine m.
    load(fmt::format(R"({{"objects": [{{"name": "npc", "components": [
      {{"type": "Animator", "default_state": "a", "states": [{{"name": "a"}}, {{"name": "b"}}, {{"name": "m/x"}},
                                                            {{"name": "m/y"}}, {{"name": "out"}}]}},
      {}]}}]}})",
                     behaviour));
    frames(1);
  }
  engine::Animator& animator() { return comp<engine::Animator>("/npc"); }
  float blend() { return animator().get_float(engine::intern("Blend")); }
  int choix() { return animator().get_integer(engine::intern("choix")); }
};

// Leaving state a makes the draw and entering it again starts the glide. Blend runs from 0 to 1
// over the animations, so animation 1 of 3 sits at 1 / 2 = 0.5. The glide takes 50 frames: 25
// reach 0.25, and 30 more go past its end.
TEST_F(StateBehaviourTest, TheMixerGlidesTheBlendToTheDrawnAnimation) {
  build(R"({"type": "anim_mixer", "state": "a", "nb_anims": 3, "reroll_chance_percent": [100, 100, 100]})");
  auto& mixer = comp<town::anim_mixer>("/npc");
  world->random.script({0.0f, 0.5f});  // chance passed; nearest(0.5 x 2) = 1
  animator().play("b");
  EXPECT_EQ(mixer.next(), 1);
  animator().play("a");
  frames(25);  // half the transition
  EXPECT_NEAR(blend(), 0.25f, 0.02f);
  frames(30);
  EXPECT_FLOAT_EQ(blend(), 0.5f);
  EXPECT_EQ(mixer.current(), 1);
  // Steady: the parameter is no longer written.
  animator().set_float(engine::intern("Blend"), 7.0f);
  frames(2);
  EXPECT_EQ(blend(), 7.0f);
}

TEST_F(StateBehaviourTest, AThirdDrawDuringABlendRestartsFromTheLastShownAnimation) {
  build(R"({"type": "anim_mixer", "state": "a", "nb_anims": 3, "reroll_chance_percent": [100, 100, 100]})");
  world->random.script({0.0f, 0.5f});
  animator().play("b");
  animator().play("a");
  frames(25);
  world->random.script({0.0f, 1.0f});  // draws animation 2 mid-blend
  animator().play("b");
  animator().play("a");
  frames(1);
  // One frame of 50 towards 1 gives about 0.02, within the tolerance, whereas a glide continuing
  // from 0.25 would fail.
  EXPECT_NEAR(blend(), 0.0f, 0.03f);  // from cur_float 0, not from the 0.25 reached
  frames(60);
  EXPECT_FLOAT_EQ(blend(), 1.0f);
}

// 31 is above the chance of 30, so the choice stays at 0. The second draw of 1 would have picked
// animation 1, which makes a wrongly accepted chance visible.
TEST_F(StateBehaviourTest, TheMixerKeepsItsAnimationWhenTheChanceFails) {
  build(R"({"type": "anim_mixer", "state": "a", "nb_anims": 2, "reroll_chance_percent": [30, 30]})");
  world->random.script({0.31f, 1.0f});
  animator().play("b");
  EXPECT_EQ(comp<town::anim_mixer>("/npc").next(), 0);
}

// The draw times 100 is looked up in ranges that include their low end and exclude their high end:
// 49 falls in the first, 50 in the second, and the upper limit of 101 lets 100 in. A chance of 1
// is compared with the raw draw, so it passes for the whole 0 to 1 range.
TEST_F(StateBehaviourTest, WeightedRangesChooseByPercentOnlyWhenTheMachineIsLeft) {
  const struct {
    float r;
    int choice;
  } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {1.0f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    reset();
    build(R"({"type": "random_anim_player", "state": "m", "nb_anims": 2, "rerolls": [
      {"reroll_chance_percent": 1, "reroll_low": 0, "reroll_high": 50},
      {"reroll_chance_percent": 1, "reroll_low": 50, "reroll_high": 101}]})");
    // -1 is not a valid choice, so it shows whether anything has been written yet.
    animator().set_integer(engine::intern("choix"), -1);
    world->random.script({c.r});
    animator().play("m/x");
    animator().play("m/y");
    EXPECT_EQ(choix(), -1);  // moves inside the machine draw nothing
    animator().play("out");
    EXPECT_EQ(choix(), c.choice);
  }
}

// The chance is not scaled to percent here: 0.001 is already above 0 and leaves the choice at its
// start value.
TEST_F(StateBehaviourTest, ARawChanceOfZeroDrawsOnlyOnZero) {
  build(R"({"type": "random_anim_player", "state": "m", "nb_anims": 2, "rerolls": [
      {"reroll_chance_percent": 0, "reroll_low": 50, "reroll_high": 101},
      {"reroll_chance_percent": 0, "reroll_low": 0, "reroll_high": 50}]})");
  auto& player = comp<town::random_anim_player>("/npc");
  world->random.script({0.001f});
  EXPECT_EQ(player.reroll(), 0);
  world->random.script({0.0f});
  EXPECT_EQ(player.reroll(), 1);  // p = 0 lies in the second range
}

// A chance of 50 becomes 0.5 and a draw equal to it passes. In the second round 0.51 fails, and
// the 1 after it would have picked animation 2, so a choice of 1 proves nothing was drawn.
TEST_F(StateBehaviourTest, UniformChoiceDividesTheChanceByAHundred) {
  build(
      R"({"type": "uniform_random_anim_player", "state": "m", "nb_anims": 3, "reroll_chance_percent": [50, 50, 50]})");
  world->random.script({0.5f, 0.74f});
  animator().play("m/x");
  animator().play("out");
  EXPECT_EQ(choix(), 1);  // nearest(0.74 x 2) = 1
  world->random.script({0.51f, 1.0f});
  animator().play("m/x");
  animator().play("out");
  EXPECT_EQ(choix(), 1);  // the chance failed: the choice stays
}

// With no chance given in the scene, the limit is 0.1, inclusive. Leaving state a makes the draw,
// and a success sets the trigger exactly once.
TEST_F(StateBehaviourTest, TheCyclicPlayerSetsNextSequenceByChance) {
  const struct {
    float r;
    bool fires;
  } cases[] = {{0.1f, true}, {0.11f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    reset();
    build(R"({"type": "random_cyclic_anim_player", "state": "a"})");
    world->random.script({c.r});
    animator().play("b");
    const auto& h = animator().trigger_history;
    EXPECT_EQ(std::count(h.begin(), h.end(), "next_sequence"), c.fires ? 1 : 0);
  }
}

// Loads its own scene because build() would add an Animator. Two frames run, yet the message
// appears once.
TEST_F(StateBehaviourTest, ABehaviourWithoutAnAnimatorLogsItsObject) {
  load(R"({"objects": [{"name": "lonely", "components": [{"type": "random_cyclic_anim_player", "state": "a"}]}]})");
  frames(2);
  EXPECT_EQ(world->log.count("random_cyclic_anim_player on \"/lonely\": no Animator on the object"), 1u);
}

// The draw is scripted before the load, which already starts the component. No frame runs
// afterwards, so the time read is the drawn point itself, and the state keeps its name.
TEST_F(StateBehaviourTest, RandomStartReplaysTheStateAtADrawnPoint) {
  world->random.script({0.75f});
  load(fmt::format(R"({{"objects": [{{"name": "npc", "components": [
      {{"type": "Animator", "default_state": "walk", "states": [{{"name": "walk", "clip": {}}}]}},
      {{"type": "anim_rnd_start"}}]}}]}})",
                   inline_clip("walk")));
  const engine::AnimationState* s = animator().current_clip_state();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(animator().current_state, "walk");
  EXPECT_NEAR(s->normalized_time(), 0.75f, 1e-5f);
}

}  // namespace
