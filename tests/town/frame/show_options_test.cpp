/*
 * Checks the options window by running whole frames and reading back what it drew, what it changed
 * in the render settings and lights, and which messages a probe object logged. Input goes in as
 * mouse events at computed GUI points or through click_text, and a frame has to run before its
 * effect can be read. The expected rectangles are literals worked out from the panel and margins
 * in the scene text, so that layout and the numbers in the tests must change together.
 */
#include "town/frame/show_options.hpp"
#include "engine/assets/assets.hpp"
#include "engine/gui/gui.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/working_folder.hpp"
#include "tests/support/world_fixture.hpp"

#include <fstream>

using namespace testing_support;

namespace {

// The panel sits at (100, 50) on a 1280 x 720 screen, 200 x 320: with the margins the window's area
// starts at (110, 60), so the fog group is at (120, 80) and the rendering group at (120, 190).
constexpr const char* options_scene = R"({"objects": [
  {"name": "App_control_and_GUI", "components": [{"type": "App_control"}]},
  {"name": "options", "components": [
     {"type": "HudImage", "rect": [100, 50, 200, 320]},
     {"type": "show_options", "marge_superieure": 10, "marges_laterales": 20, "LightsWithShadows": ["/sun", "/lamp", "/gone"]}]},
  {"name": "sun", "components": [{"type": "Light", "shadows": "soft"}]},
  {"name": "lamp", "components": [{"type": "Light", "light_type": "point", "shadows": "hard"}]},
  {"name": "gone", "components": [{"type": "Light", "shadows": "hard"}]},
  {"name": "listener", "components": [{"type": "MessageProbe",
     "messages": ["set_ocean_mirror", "set_sun_flare_mode", "set_joy_on_left"]}]}]})";

// Origin of the rendering group, from which cell() measures; it has to follow the panel rectangle
// and margins of the scene above.
constexpr engine::Vec2 rendering{120.0f, 190.0f};

class ShowOptions : public WorldTest {
 protected:
  // The frame run here leaves a drawn record behind, so a test can inspect the window before
  // running a frame of its own, as the desktop case does.
  void SetUp() override {
    load(options_scene);
    frames(1);
  }
  engine::Gui& gui() { return *world->find_service<engine::Gui>(); }
  engine::RenderSettings& settings() { return world->singleton<engine::RenderSettings>(); }
  town::show_options& options() { return comp<town::show_options>("/options"); }
  // Keeps the drawing order, which lets tests index the result, and copies the calls so they do
  // not depend on the record of a later frame.
  std::vector<engine::GuiCall> calls(engine::GuiKind kind) {
    std::vector<engine::GuiCall> out;
    for (const engine::GuiCall& c : gui().record()) {
      if (c.kind == kind) out.push_back(c);
    }
    return out;
  }
  // One frame with the primary button pressed at a GUI point, then one with it released.
  void click_at(engine::Vec2 p) {
    // GUI points count y down from the top while the mouse is fed with y going up, hence the flip
    // on the 720 high screen: GUI y 222 is fed as 498.
    input->feed_mouse_position({p.x, 720.0f - p.y});
    input->feed_mouse_button(0, true);
    frames(1);
    input->feed_mouse_button(0, false);
    frames(1);
  }
  // The centre of the cell of a two-cell choice at (x, y, 134, h) of the rendering group.
  engine::Vec2 cell(float y, float h, int index) {
    // A cell is half of 134 wide, so its centre lies 33.5 in, after an inset of 8. cell(23, 18, 1)
    // gives x = 120 + 8 + 33.5 + 67 = 228.5 and y = 190 + 23 + 9 = 222.
    return rendering + engine::Vec2(8.0f + 33.5f + 67.0f * index, y + h * 0.5f);
  }
  // Counts over the whole test so far, not the last frame, so a message sent again by a later
  // frame raises the number.
  std::size_t heard(const std::string& message, bool value) {
    return world->log.count(fmt::format("\"{}\" {}", message, value ? "true" : "false"));
  }
};

TEST_F(ShowOptions, WithFogOffTheToggleSaysSoAndNoSliderIsShown) {
  settings().fog = false;
  frames(1);
  const engine::GuiCall* toggle = gui().find_text(" Brouillard: Inactif");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->kind, engine::GuiKind::toggle);
  EXPECT_EQ(toggle->rect, engine::GuiRect(130, 80, 140, 22));
  EXPECT_EQ(toggle->value, 0.0f);
  EXPECT_TRUE(calls(engine::GuiKind::slider).empty());
  gui().click_text(" Brouillard: Inactif");
  frames(1);
  EXPECT_TRUE(settings().fog);
}

// 12.5 goes down to 12 and 13.5 up to 14, where rounding halves upwards would show 13-14. The four
// buttons are a minus and a plus for each of the two sliders.
TEST_F(ShowOptions, FogDistancesAreRoundedHalvesToEvenAndSlidersAppear) {
  settings().fog = true;
  settings().fog_start_distance = 12.5f;
  settings().fog_end_distance = 13.5f;
  frames(1);
  ASSERT_NE(gui().find_text(" Brouillard: 12-14m"), nullptr);
  const auto sliders = calls(engine::GuiKind::slider);
  ASSERT_EQ(sliders.size(), 2u);
  EXPECT_EQ(sliders[0].rect, engine::GuiRect(148, 105, 84, 20));
  EXPECT_EQ(sliders[1].rect, engine::GuiRect(148, 120, 84, 20));
  EXPECT_EQ(sliders[1].range, engine::Vec2(0, 1000));
  EXPECT_EQ(calls(engine::GuiKind::button).size(), 4u);
  gui().click_text(" Brouillard: 12-14m");
  frames(1);
  EXPECT_FALSE(settings().fog);
}

TEST_F(ShowOptions, DraggingTheEndBelowTheStartPullsTheStartDown) {
  settings().fog = true;
  settings().fog_start_distance = 200.0f;
  settings().fog_end_distance = 300.0f;
  // A tenth of the way along the end slider: 8.4 of its 84 units over a range of 0 to 1000 gives
  // 100, below the start of 200. GUI y 135 touches the second slider only, as the first ends at
  // 125.
  input->feed_mouse_position({148.0f + 8.4f, 720.0f - 135.0f});
  input->feed_mouse_button(0, true);
  frames(1);
  EXPECT_NEAR(settings().fog_end_distance, 100.0f, 0.01f);
  EXPECT_EQ(settings().fog_start_distance, settings().fog_end_distance);
  input->feed_mouse_button(0, false);
}

TEST_F(ShowOptions, StepButtonsMoveByOneAndStopAtTheBounds) {
  settings().fog = true;
  // 999.5 and 0.5 would step past a bound and stop on it instead. 1500 is brought back to 1000
  // before the step, which is why minus gives 999 and not 1499. The start stays at 0 so that it
  // never interferes.
  const struct {
    float start, end;
    bool plus;  // on the end distance's slider
    float new_end;
  } cases[] = {{0, 300, true, 301},   {0, 300, false, 299}, {0, 999.5f, true, 1000},
               {0, 1000, true, 1000}, {0, 0.5f, false, 0},  {0, 1500, false, 999}};
  for (const auto& c : cases) {
    settings().fog_start_distance = c.start;
    settings().fog_end_distance = c.end;
    // Both points lie 9 units outside the end slider, which spans x 148 to 232: 241 for plus and
    // 139 for minus. y 126 is just below the first slider's lower edge.
    click_at({c.plus ? 120.0f + 10.0f + 120.0f - 9.0f : 120.0f + 19.0f, 120.0f + 6.0f});
    EXPECT_FLOAT_EQ(settings().fog_end_distance, c.new_end) << c.end << (c.plus ? " +" : " -");
  }
}

TEST_F(ShowOptions, OnADesktopTheJoystickGroupIsAbsent) {
  EXPECT_EQ(gui().find_text("Position du joystick : "), nullptr);
  const auto boxes = calls(engine::GuiKind::box);
  // One box for the fog group and one for the rendering group, in that order.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].rect, engine::GuiRect(120, 190, 170, 170));
  for (const char* label : {" Reflets de l'eau", "Eblouissement du soleil", "Anti-aliasing", "Ombres"}) {
    EXPECT_NE(gui().find_text(label), nullptr) << label;
  }
}

TEST_F(ShowOptions, OnATouchScreenTheJoystickSideIsChosenAndSent) {
  input->set_touch_supported(true);
  frames(1);
  const engine::GuiCall* label = gui().find_text("Position du joystick : ");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->rect, engine::GuiRect(130, 145, 200, 22));
  // The joystick group is drawn between the other two, so the rendering box moves from index 1 to
  // index 2 but keeps the rectangle it has on a desktop.
  EXPECT_EQ(calls(engine::GuiKind::box)[2].rect, engine::GuiRect(120, 190, 170, 170));
  gui().click_text("Droite");
  frames(3);
  // The stored choice is the cell index, 1 for the right, while the message says whether the stick
  // is on the left, so the two run opposite ways.
  EXPECT_EQ(options().joy_on_left, 1);
  EXPECT_EQ(heard("set_joy_on_left", false), 1u);
  gui().click_text("Gauche");
  frames(1);
  EXPECT_EQ(options().joy_on_left, 0);
  EXPECT_EQ(heard("set_joy_on_left", true), 1u);
}

// The extra frames and the second click on the chosen cell would each raise the count if the value
// were sent every frame or on every click.
TEST_F(ShowOptions, ReflectionsAndGlareAreSentOncePerChange) {
  click_at(cell(23, 18, 1));
  frames(5);
  EXPECT_EQ(options().mode_reflets, 1);
  EXPECT_EQ(heard("set_ocean_mirror", true), 1u);
  click_at(cell(23, 18, 1));  // already on: nothing more
  EXPECT_EQ(heard("set_ocean_mirror", true), 1u);
  click_at(cell(65, 18, 1));
  EXPECT_EQ(options().mode_sun_flare, 1);
  EXPECT_EQ(heard("set_sun_flare_mode", true), 1u);
  click_at(cell(65, 18, 0));
  EXPECT_EQ(heard("set_sun_flare_mode", false), 1u);
  EXPECT_EQ(heard("set_ocean_mirror", false), 0u);
}

// A setting of 8 is brought to 4 by merely drawing the window, whereas 0 is left alone in later
// frames.
TEST_F(ShowOptions, AntiAliasingIsFourSamplesOrNone) {
  settings().anti_aliasing = 8;
  frames(1);
  EXPECT_EQ(settings().anti_aliasing, 4);
  click_at(cell(107, 18, 0));
  EXPECT_EQ(settings().anti_aliasing, 0);
  frames(3);
  EXPECT_EQ(settings().anti_aliasing, 0);
  click_at(cell(107, 18, 1));
  EXPECT_EQ(settings().anti_aliasing, 4);
}

// The two lights start with different modes, so restoring one common mode would fail. A listed
// light is destroyed first, and switching both ways has to cope with its absence.
TEST_F(ShowOptions, ShadowsComeBackAsEachLightHadThem) {
  world->destroy_immediate(at("/gone"));
  click_at(cell(149, 18, 0));
  EXPECT_FALSE(options().ShadowsEnabled);
  EXPECT_EQ(comp<engine::Light>("/sun").shadows, engine::ShadowMode::none);
  EXPECT_EQ(comp<engine::Light>("/lamp").shadows, engine::ShadowMode::none);
  click_at(cell(149, 18, 1));
  EXPECT_TRUE(options().ShadowsEnabled);
  EXPECT_EQ(comp<engine::Light>("/sun").shadows, engine::ShadowMode::soft);
  EXPECT_EQ(comp<engine::Light>("/lamp").shadows, engine::ShadowMode::hard);
}

TEST_F(ShowOptions, TheWindowFollowsItsPanelAndGoesWithIt) {
  comp<engine::HudImage>("/options").rect = engine::ScreenRect(300, 100, 200, 320);
  frames(1);
  // The panel moved by (200, 50), which takes the toggle from (130, 80) to (330, 130).
  EXPECT_EQ(gui().find_text(" Brouillard: Inactif")->rect, engine::GuiRect(330, 130, 140, 22));
  at("/options").set_active(false);
  frames(1);
  EXPECT_TRUE(gui().record().empty());
  at("/options").set_active(true);
  // With its panel component gone the window is laid out as if the panel were at the origin: (130
  // - 100, 80 - 50) is (30, 30). Three frames show that the log line is not repeated.
  world->destroy_immediate(comp<engine::HudImage>("/options"));
  frames(3);
  EXPECT_EQ(world->log.count("show_options on \"/options\": no HudImage panel"), 1u);
  EXPECT_EQ(gui().find_text(" Brouillard: Inactif")->rect, engine::GuiRect(30, 30, 140, 22));
}

TEST_F(ShowOptions, ASkinWithoutItsStylesLogsOnceAndStillDraws) {
  WorkingFolder folder("options_skin");
  // The stream is a temporary, closed at the end of this statement, so the skin is complete on
  // disk before a frame loads it. It defines the box style only: boxes take its size 12 and the
  // toggle keeps 14.
  std::ofstream("thin.json") << R"({"styles": {"box": {"font_size": 12}}})";
  world->singleton<engine::Assets>().set_root(folder.root());
  options().skin_to_use = "thin.json";
  frames(3);
  EXPECT_EQ(world->log.count("GUI skin \"thin.json\" has no style \"toggle\""), 1u);
  EXPECT_EQ(world->log.count("GUI skin \"thin.json\" has no style \"button\""), 1u);
  EXPECT_EQ(gui().find_text(" Brouillard: Inactif")->look.font_size, 14.0f);
  EXPECT_EQ(calls(engine::GuiKind::box)[0].look.font_size, 12.0f);
}

}  // namespace
