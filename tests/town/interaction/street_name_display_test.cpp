/*
 * Checks which street name the display shows as its observer enters and leaves named volumes. The
 * display keeps a list of the volumes it is in and writes a name only when an entry or a leave
 * brings that list to exactly one that differs from the name shown. Most tests call the enter and
 * leave handlers directly, so the order of events is exact; the last one walks a body through real
 * trigger volumes. The text is read from the HUD object, with and without a fading component on
 * it.
 */
#include "town/interaction/street_name_display.hpp"

#include "tests/support/world_fixture.hpp"

#include <fmt/format.h>

namespace town {
namespace {

// Street volumes as plain objects; the handlers are called as the physics service calls them.
class StreetNames : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    load(R"({"objects": [
      {"name": "observer", "components": [{"type": "street_name_display", "displayer_GO": "/hud"}]},
      {"name": "hud", "children": [{"name": "text", "components": [{"type": "HudText"}]}]},
      {"name": "stn_rue_des_forges", "layer": 31},
      {"name": "stn_quai_du_port", "layer": 31},
      {"name": "stn_quai_du_port", "layer": 31},
      {"name": "stn_", "layer": 31},
      {"name": "old_stn_x", "layer": 31},
      {"name": "stn_other_layer", "layer": 30},
      {"name": "plain", "layer": 31}
    ]})");
    frames(1);
  }
  street_name_display& display() { return comp<street_name_display>("/observer"); }
  // A path cannot tell two objects of one name apart, so this picks the nth match, counted from 0
  // in the world's visiting order. The name is compared first, so other objects do not advance the
  // count. Without a match the reference stays empty.
  engine::ObjectRef volume(const std::string& name, int nth = 0) {
    int seen = 0;
    engine::ObjectRef found;
    world->for_each_object([&](engine::SceneObject& o) {
      if (o.name == name && seen++ == nth) found = o.ref();
    });
    return found;
  }
  void enter(const std::string& n, int nth = 0) { display().on_body_entered(volume(n, nth)); }
  void leave(const std::string& n, int nth = 0) { display().on_body_left(volume(n, nth)); }
  std::string hud_text() { return comp<engine::HudText>("/hud/text").text; }
};

TEST_F(StreetNames, EnteringAStreetShowsItsNameWithSpaces) {
  // The first four characters are dropped and each underscore left becomes a space.
  enter("stn_rue_des_forges");
  EXPECT_EQ(hud_text(), "rue des forges");
  EXPECT_EQ(display().shown_volume(), "stn_rue_des_forges");
}

TEST_F(StreetNames, OverlappingStreetsChangeTheNameOnlyWhenOneOtherIsLeft) {
  enter("stn_rue_des_forges");
  enter("stn_quai_du_port");
  EXPECT_EQ(hud_text(), "rue des forges");  // two entries: nothing new
  // The list shrinks from two entries to one, and the one left is not the name shown, so it is
  // written now.
  leave("stn_rue_des_forges");
  EXPECT_EQ(hud_text(), "quai du port");
  enter("stn_rue_des_forges");
  leave("stn_quai_du_port");
  EXPECT_EQ(hud_text(), "rue des forges");
  // A marker put in by hand, so that any later write of a street name would be noticed.
  comp<engine::HudText>("/hud/text").text = "faded";
  leave("stn_rue_des_forges");
  EXPECT_EQ(hud_text(), "faded");  // leaving the last street shows nothing
  EXPECT_TRUE(display().streets().empty());
}

TEST_F(StreetNames, TwoVolumesOfOneNameEachCount) {
  // Both volumes carry the same name and the list holds it twice. Leaving one removes one entry
  // only, so the observer still counts as being in the street.
  enter("stn_quai_du_port", 0);
  enter("stn_quai_du_port", 1);
  comp<engine::HudText>("/hud/text").text = "faded";
  leave("stn_quai_du_port", 1);
  EXPECT_EQ(display().streets(), std::vector<std::string>{"stn_quai_du_port"});
  EXPECT_EQ(hud_text(), "faded");  // the one left equals the name shown
}

TEST_F(StreetNames, OnlyStreetLayerVolumesHoldingThePrefixCount) {
  enter("stn_other_layer");
  enter("plain");
  EXPECT_TRUE(display().streets().empty());
  enter("old_stn_x");
  EXPECT_EQ(hud_text(), "stn x");  // the prefix need not lead; four characters go all the same
  leave("old_stn_x");
  enter("stn_");
  EXPECT_EQ(hud_text(), "");
  // The result is the entry's index in the list, or -1 when the name is not in it.
  EXPECT_EQ(display().find_street_in_list("stn_"), 0);
  EXPECT_EQ(display().find_street_in_list("nope"), -1);
}

// The displayer fades its text as the demo's system messages do.
class StreetNamesFading : public StreetNames, public ::testing::WithParamInterface<bool> {
 protected:
  // Replaces the base scene rather than adding to it: here the displayer object itself carries the
  // fading component, which drives the text below it.
  void SetUp() override {
    load(R"({"objects": [
      {"name": "observer", "components": [{"type": "street_name_display", "displayer_GO": "/hud"}]},
      {"name": "hud", "components": [{"type": "timed_fading_text", "txt": "/hud/text"}],
       "children": [{"name": "text", "components": [{"type": "HudText"}]}]},
      {"name": "stn_rue_des_forges", "layer": 31},
      {"name": "stn_", "layer": 31}
    ]})");
    frames(1);
  }
};

// With the previous name still shown, or after it has faded out.
TEST_P(StreetNamesFading, AnEmptyStreetNameShowsNoPreviousStreet) {
  enter("stn_rue_des_forges");
  ASSERT_EQ(hud_text(), "rue des forges");
  leave("stn_rue_des_forges");
  if (GetParam()) {
    // 410 frames are 8.2 s, by when the fade has ended and switched the displayer off. The next
    // entry must switch it on again, even for an empty name.
    frames(410);
    ASSERT_FALSE(at("/hud").active_self());
  }
  enter("stn_");
  EXPECT_TRUE(at("/hud").active_self());
  EXPECT_EQ(hud_text(), "");
  // One more second of fading must not bring the earlier street's text back.
  frames(50);
  EXPECT_EQ(hud_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Fading, StreetNamesFading, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AfterTheFade" : "WhileShown"; });

class StreetWalk : public testing_support::WorldTest {};

TEST_F(StreetWalk, WithoutADisplayerTheListIsKeptAndNothingShown) {
  load(R"({"objects": [
    {"name": "observer", "components": [{"type": "street_name_display"}]},
    {"name": "stn_grand_rue", "layer": 31}]})");
  frames(1);
  auto& d = comp<street_name_display>("/observer");
  d.on_body_entered(at("/stn_grand_rue").ref());
  EXPECT_EQ(d.streets(), std::vector<std::string>{"stn_grand_rue"});
  EXPECT_EQ(d.shown_text(), "");
}

// The observer's body walks through two overlapping trigger volumes along x.
TEST_F(StreetWalk, WalkingAlongOverlappingStreetsShowsTheirNames) {
  // The first street spans x from -5 to 5 and the second from 3 to 13, so they overlap between 3
  // and 5. The name changes only when the body leaves the first one, not when it enters the
  // second.
  load(R"({"objects": [
    {"name": "hud", "children": [{"name": "text", "components": [{"type": "HudText"}]}]},
    {"name": "stn_grand_rue", "layer": 31, "position": [0, 0, 0],
     "components": [{"type": "BoxCollider", "size": [10, 4, 4], "is_trigger": true}]},
    {"name": "stn_rue_du_four", "layer": 31, "position": [8, 0, 0],
     "components": [{"type": "BoxCollider", "size": [10, 4, 4], "is_trigger": true}]},
    {"name": "observer", "position": [-8, 0, 0], "components": [
      {"type": "CharacterController", "radius": 0.3, "height": 1.8},
      {"type": "street_name_display", "displayer_GO": "/hud"}]}
  ]})");
  auto& text = comp<engine::HudText>("/hud/text");
  auto& d = comp<street_name_display>("/observer");
  std::vector<std::string> shown;
  for (int i = 0; i <= 75; ++i) {  // ends at x = 10, inside the second street only
    at("/observer").set_position({-8.0f + 0.24f * static_cast<float>(i), 0.0f, 0.0f});
    frames(1);
    // Only changes are recorded, so the list gives the order of the names however many frames each
    // one stays.
    if (shown.empty() || shown.back() != text.text) shown.push_back(text.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"", "grand rue", "rue du four"}));
  EXPECT_EQ(d.streets(), std::vector<std::string>{"stn_rue_du_four"});
}

}  // namespace
}  // namespace town
