/*
 * Runs an immediate-mode GUI through whole world frames and checks what it recorded and what its
 * controls returned. A probe component calls the test's drawing routine in the GUI pass; the mouse
 * is fed before the frame, and the record is read after it, since the next frame replaces it.
 * Controls keep no value for the caller: the routine passes the current one in and stores the one
 * it gets back. The style tests add a temporary folder of skin files.
 */
#include "engine/gui/gui.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace engine {
namespace {

// Records whatever its routine calls, in the GUI pass.
class gui_probe : public Component {
 public:
  static void describe(TypeBuilder<gui_probe>&) {}
  void on_gui() override {
    // An empty std::function throws when called, and `draw` is empty until a test sets it and
    // again once it is reset.
    if (draw) draw(*world().find_service<Gui>());
  }
  std::function<void(Gui&)> draw;
};

// A world with its services and one probe object. Members are initialised in the order they are
// declared, so `world` must come before `services`, and `services` before `gui`.
struct GuiWorld {
  World world;
  // The comma registers the probe type first and then yields the installed services; the scene
  // text in the constructor can name the type only once it is registered.
  InstalledServices services = (register_type<gui_probe>("gui_probe"), install_services(world, {}));
  Gui& gui = *services.gui;
  gui_probe* probe = nullptr;

  GuiWorld() {
    world.log.set_stderr(false);
    world.log.set_capture(true);
    const SceneLoadResult r =
        load_scene_text(world, R"({"objects": [{"name": "p", "components": [{"type": "gui_probe"}]}]})", "t");
    EXPECT_TRUE(r.ok) << r.error;
    probe = world.find_path("/p", true)->get_component<gui_probe>();
  }
  // One frame with the mouse at a GUI point (origin top left), pressed this frame when asked.
  void frame_with_mouse(Vec2 gui_point, bool press) {
    // The input counts y from the bottom, the GUI from the top: with a height of 600, GUI y 30 is
    // fed as 570.
    const float h = static_cast<float>(world.singleton<Screen>().height);
    services.input->feed_mouse_position({gui_point.x, h - gui_point.y});
    // This sets the state of the button, not an event: true in two frames running is one press
    // held down.
    services.input->feed_mouse_button(0, press);
    world.frame(0.02f);
  }
};

TEST(Gui, EveryCallIsRecordedWithItsScreenRectangleTextAndStyle) {
  GuiWorld w;
  w.probe->draw = [](Gui& g) {
    g.box({10, 20, 100, 30}, "hello", "OpaqueBox");
    g.label_texture({0, 0, 64, 64}, "icons/a.png");
  };
  w.world.frame(0.02f);
  const auto& rec = w.gui.record();
  // Fatal on a wrong size, because the lines below index into the record.
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(rec[0].kind, GuiKind::box);
  EXPECT_EQ(rec[0].rect, GuiRect(10, 20, 100, 30));
  EXPECT_EQ(rec[0].text, "hello");
  EXPECT_EQ(rec[0].style, "OpaqueBox");
  EXPECT_EQ(rec[1].texture, "icons/a.png");
  // With nothing drawn the record must come back empty, which shows that it covers one frame only.
  w.probe->draw = nullptr;
  w.world.frame(0.02f);
  EXPECT_TRUE(w.gui.record().empty());
}

TEST(Gui, WindowsScrollViewsAndAreasPlaceTheirContentsAndClipThem) {
  GuiWorld w;
  w.probe->draw = [](Gui& g) {
    g.window(7, {100, 50, 200, 150}, "caption", [&] {
      g.begin_scroll_view({1, 21, 198, 100}, {0, 40}, {0, 0, 198, 300}, "", "");
      g.label({0, 0, 198, 300}, "inside");
      g.end_scroll_view();
    });
    g.begin_area({500, 10, 120, 200});
    g.layout_label("one");
    g.layout_label("two");
    g.end_area();
  };
  w.world.frame(0.02f);
  const GuiCall* win = w.gui.find_text("caption");
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->id, 7);
  const GuiCall* inside = w.gui.find_text("inside");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->rect, GuiRect(101, 31, 198, 300));  // moved up by the scroll position
  // The window's y 50 plus the view's 21 puts the visible part at 71. It does not scroll; the
  // label does, to 71 - 40 = 31.
  EXPECT_EQ(inside->clip, GuiRect(101, 71, 198, 100));
  const GuiCall* one = w.gui.find_text("one");
  const GuiCall* two = w.gui.find_text("two");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->rect.x, 500.0f);
  EXPECT_EQ(one->rect.z, 120.0f);  // a vertical group gives its width
  // z is a rectangle's width and w its height, so the second label starts exactly where the first
  // ends.
  EXPECT_EQ(two->rect.y, one->rect.y + one->rect.w);
}

TEST(Gui, ClicksReachControlsByRectangleOrByText) {
  GuiWorld w;
  int clicks = 0;
  bool on = false;
  int cell = 0;
  w.probe->draw = [&](Gui& g) {
    if (g.button({10, 10, 100, 40}, "OK")) ++clicks;
    on = g.toggle({10, 60, 100, 20}, on, "fog");
    cell = g.selection_grid({10, 100, 200, 40}, cell, {"Gauche", "Droite"}, 2);
  };
  // The point lies in the button, which spans x 10 to 110 and y 10 to 50.
  w.frame_with_mouse({50, 30}, true);
  EXPECT_EQ(clicks, 1);
  w.frame_with_mouse({50, 30}, true);  // still held: no new press
  EXPECT_EQ(clicks, 1);
  // Lets go away from the controls, so that the next frame counts as a new press.
  w.frame_with_mouse({500, 500}, false);
  // Two columns share the 200 of width, so the second starts at x 110 and x 150 falls in cell 1.
  w.frame_with_mouse({150, 120}, true);
  EXPECT_EQ(cell, 1);
  // Takes effect in the next frame, when the toggle with this text is drawn; the mouse stays over
  // the grid.
  w.gui.click_text("fog");
  w.world.frame(0.02f);
  EXPECT_TRUE(on);
  EXPECT_EQ(clicks, 1);
}

TEST(Gui, ASliderFollowsADragAcrossIt) {
  GuiWorld w;
  float v = 0.0f;
  // The slider's answer goes back into `v`, or the drag would be lost between frames.
  w.probe->draw = [&](Gui& g) { v = g.horizontal_slider({100, 100, 200, 20}, v, 0.0f, 10.0f); };
  w.frame_with_mouse({150, 110}, true);
  // 50 of the 200 across is a quarter of the range 0 to 10.
  EXPECT_FLOAT_EQ(v, 2.5f);
  // Still held, so the value follows to 150 / 200 of the range.
  w.frame_with_mouse({250, 110}, true);
  EXPECT_FLOAT_EQ(v, 7.5f);
  w.frame_with_mouse({250, 110}, false);
  // With the button up, moving over the slider changes nothing.
  w.frame_with_mouse({120, 110}, false);
  EXPECT_FLOAT_EQ(v, 7.5f);
}

// The drawn knob sits at the value's place between the two ends, whatever the range.
TEST(Gui, SlidersAndScrollBarsRecordTheirRange) {
  GuiWorld w;
  w.probe->draw = [](Gui& g) {
    g.horizontal_slider({0, 0, 100, 20}, 300.0f, 0.0f, 1000.0f);
    g.begin_scroll_view({0, 50, 100, 100}, {0, 40}, {0, 0, 100, 300});
    g.end_scroll_view();
  };
  w.world.frame(0.02f);
  const auto& rec = w.gui.record();
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[0].range, Vec2(0, 1000));
  EXPECT_EQ(rec[0].value, 300.0f);
  EXPECT_EQ(rec[2].kind, GuiKind::slider);
  // Content 300 high in a view of 100 can scroll by 200 at most; the bar's value is the scroll
  // position passed in.
  EXPECT_EQ(rec[2].range, Vec2(0, 200));
  EXPECT_EQ(rec[2].value, 40.0f);
}

class GuiStyleSets : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("gui_skins_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "skins");
    std::ofstream(root / "skins/good.json") << R"({"styles": {"OpaqueBox": {"font_size": 20, "padding": 2,
        "text_color": [1, 1, 0, 1], "background": [0, 0, 0, 1]}}})";
    // Valid JSON with text where a number belongs, so the skin fails on its content and not on its
    // syntax.
    std::ofstream(root / "skins/broken.json") << R"({"styles": {"OpaqueBox": {"font_size": "big"}}})";
    // Skin paths are relative to this root, so it is set before a frame asks for one.
    w.world.singleton<Assets>().set_root(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::size_t log_count(const std::string& part) const {
    std::size_t n = 0;
    // The comparison adds 1 for each captured line that holds `part`, however often it occurs in
    // that line.
    for (const auto& l : w.world.log.captured()) n += l.find(part) != std::string::npos;
    return n;
  }
  std::filesystem::path root;
  GuiWorld w;
};

TEST_F(GuiStyleSets, StylesComeFromTheSkinFileAndMeasureTheirText) {
  w.probe->draw = [](Gui& g) {
    g.set_skin(g.skin("skins/good.json"));
    const Vec2 size = g.calc_size("abcd", "OpaqueBox");
    g.box({0, 0, size.x, size.y}, "abcd", "OpaqueBox");
  };
  w.world.frame(0.02f);
  const GuiCall* box = w.gui.find_text("abcd");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->look.font_size, 20.0f);
  EXPECT_EQ(box->look.background, Vec4(0, 0, 0, 1));
  // Each character is half the font size wide, with the padding of 2 on both sides: 4 * 10 + 4 =
  // 44.
  EXPECT_FLOAT_EQ(box->rect.z, 4 * 20 * 0.5f + 4);
  // A line is 1.25 times the font size high: 25 + 4 = 29.
  EXPECT_FLOAT_EQ(box->rect.w, 20 * 1.25f + 4);
}

TEST_F(GuiStyleSets, AMissingStyleOrSkinLogsOnceAndDrawsInTheDefaultStyle) {
  w.probe->draw = [](Gui& g) {
    g.set_skin(g.skin("skins/good.json"));
    // Three ways to the default style: a good skin without this style, a skin that cannot be
    // parsed and a file that is not there.
    g.box({0, 0, 10, 10}, "a", "window_title");
    g.set_skin(g.skin("skins/broken.json"));
    g.box({0, 0, 10, 10}, "b", "OpaqueBox");
    g.set_skin(g.skin("skins/absent.json"));
    g.box({0, 0, 10, 10}, "c", "OpaqueBox");
  };
  w.world.frame(0.02f);
  // The second frame meets the same three problems, and the counts below must stay at one.
  w.world.frame(0.02f);
  EXPECT_EQ(log_count("has no style \"window_title\""), 1u);
  EXPECT_EQ(log_count("skins/broken.json\" cannot be read: style \"OpaqueBox\""), 1u);
  EXPECT_EQ(log_count("skins/absent.json\" cannot be read"), 1u);
  for (const char* t : {"a", "b", "c"}) {
    const GuiCall* c = w.gui.find_text(t);
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->look.background.w, 0.0f) << t;  // the fallback is visible
  }
}

TEST(GuiStyleSetFile, RefusesWhatIsNotASkin) {
  // In turn: no text, an array at the top, styles that are not an object, a negative padding and a
  // colour of two numbers.
  for (const char* text : {"", "[1]", R"({"styles": 3})", R"({"styles": {"a": {"padding": -1}}})",
                           R"({"styles": {"a": {"text_color": [1, 2]}}})"}) {
    GuiStyleSet s;
    // parse_skin returns an error when it refuses, so a value here means the text was turned down.
    EXPECT_TRUE(parse_skin(s, text).has_value()) << text;
  }
}

}  // namespace
}  // namespace engine
