/*
 * Checks how the look-at script answers to what lies ahead of the eye, to clicks, to movement and
 * to downloads. A test loads its point of interest, runs a frame so that the ray can find it,
 * acts, and then reads the GUI record, the script's state or the log. Frames are the clock: slides
 * and scrolling advance by 0.02 s with each one. The download tests also poll sockets between
 * frames until no request is pending.
 */
#include "tests/engine/net/loopback_server.hpp"
#include "tests/town/interaction/look_at_world.hpp"

namespace town::testing {
namespace {

using engine::GuiRect;

// Hears "allow_rain_change" on the look-at component's object.
class rain_listener : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<rain_listener>& t) {
    t.handler<&rain_listener::allow_rain_change>("allow_rain_change");
  }
  // Keeps each message in order, so comparing the whole list also catches one that was sent twice.
  void allow_rain_change(bool on) { heard.push_back(on); }
  std::vector<bool> heard;
};

TEST_F(InteractionTest, LookingAtAPointOfInterestShowsItsIconsAndTitle) {
  load_poi(R"(, "titre": "La tour", "icones": ["icon_a", "icon_b"], "content": "harbour",
             "activate_on_lookat": "/lookat_sign")");
  frames(2);
  const engine::GuiCall* title = gui().find_text("La tour");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->style, "OpaqueBox");
  // The box width follows the text: the measured width plus 20, while the height is the measured
  // one.
  const engine::Vec2 size = gui().calc_size("La tour", "OpaqueBox");
  EXPECT_EQ(title->rect, GuiRect(670, 347, size.x + 20, size.y));
  const auto shown = icons();
  ASSERT_EQ(shown.size(), 2u);
  // Icons run to the right in list order with a gap of ten: 670 + 64 + 10 = 744.
  EXPECT_EQ(shown[0]->rect, GuiRect(670, 383, 64, 64));
  EXPECT_EQ(shown[1]->rect, GuiRect(744, 383, 64, 64));
  EXPECT_TRUE(at("/lookat_sign").active_self());
  // A quarter turn takes the tower out of the ray, and a single frame must then clear the title
  // and icons and switch the sign off again.
  eye().set_rotation(engine::euler(0, 90, 0));
  frames(1);
  EXPECT_EQ(gui().find_text("La tour"), nullptr);
  EXPECT_TRUE(icons().empty());
  EXPECT_FALSE(at("/lookat_sign").active_self());
}

struct DistanceCase {
  const char* name;
  float activation_distance;
  bool title_box;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class ActivationDistance : public InteractionTest, public ::testing::WithParamInterface<DistanceCase> {};

// The limit is compared with the hit distance of 9.2: 5 drops the title, 20 keeps it, and 0
// switches the limit off.
TEST_P(ActivationDistance, LimitsTheTitleBoxButNotTheIcons) {
  load_poi(fmt::format(R"(, "titre": "T", "icones": ["icon_a"], "activation_distance": {})",
                       GetParam().activation_distance));
  frames(1);
  EXPECT_EQ(gui().find_text("T") != nullptr, GetParam().title_box);
  EXPECT_EQ(icons().size(), 1u);
}

// The box's near face is 9.5 ahead, the ray starts 0.3 ahead of the eye: a hit distance of 9.2.
INSTANTIATE_TEST_SUITE_P(Cases, ActivationDistance,
                         ::testing::Values(DistanceCase{"zero_means_no_limit", 0.0f, true},
                                           DistanceCase{"nearer_than_the_hit", 5.0f, false},
                                           DistanceCase{"beyond_the_hit", 20.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing title differs from an empty one. Without the key a click is ignored, even though
// content and objects to enable are given; with "" the same click opens the window.
TEST_F(InteractionTest, AnAbsentTitleShowsIconsOnlyAndClicksDoNothing) {
  load_poi(R"(, "icones": ["icon_a"], "content": "harbour", "enable_on_click": ["/shown_on_click"])");
  frames(1);
  click();
  EXPECT_EQ(icons().size(), 1u);
  EXPECT_FALSE(script().window_open());
  EXPECT_FALSE(at("/shown_on_click").active_self());
}

TEST_F(InteractionTest, AnEmptyTitleShowsAnEmptyBoxAndClicksWork) {
  load_poi(R"(, "titre": "", "content": "harbour")");
  frames(1);
  click();
  EXPECT_TRUE(script().window_open());
  EXPECT_EQ(gui().find_text("")->style, "OpaqueBox");
}

// Draws a GUI button over the screen's lower left corner, as an options window would.
class gui_button_drawer : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<gui_button_drawer>&) {}
  void on_gui() override { world().find_service<engine::Gui>()->button(GuiRect(0.0f, 620.0f, 200.0f, 100.0f), "Ok"); }
};

class ClickOverGui : public InteractionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClickOverGui, IsTheGuiButtonsUnlessThePointerIsHeldForLooking) {
  const bool held = GetParam();
  // The type must be registered before add_component can be used with it, and the object it goes
  // on exists only after load_poi.
  engine::register_type<gui_button_drawer>("gui_button_drawer");
  load_poi(R"(, "titre": "La tour", "content": "harbour")");
  at("/App_control_and_GUI").add_component<gui_button_drawer>();
  // Mouse positions count up from the bottom and GUI rectangles down from the top. With the
  // screen's bottom edge at 720, y = 50 falls at 670, inside the button's 620 to 720.
  input->feed_mouse_position({50.0f, 50.0f});
  frames(1);
  // A captured pointer is steering the view, so the button beneath it must not take the click away
  // from the point of interest.
  input->pointer_captured = held;
  click();
  EXPECT_EQ(script().window_open(), held);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickOverGui, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PointerHeld" : "PointerFree"; });

TEST_F(InteractionTest, WithoutContentAClickTogglesObjectsButOpensNoWindow) {
  // The two objects start in opposite states, one inactive and one active, so each check below
  // proves a real change.
  load_poi(R"(, "titre": "T", "enable_on_click": ["/shown_on_click"], "disable_on_click": ["/hidden_on_click"])");
  frames(1);
  click();
  EXPECT_FALSE(script().window_open());
  EXPECT_EQ(window(), nullptr);
  EXPECT_TRUE(at("/shown_on_click").active_self());
  EXPECT_FALSE(at("/hidden_on_click").active_self());
}

TEST_F(InteractionTest, AClickSlidesTheWindowInOverThreeSecondsAndMovingSlidesItOut) {
  load_poi(R"(, "titre": "La tour", "content": "harbour")");
  frames(1);
  click();
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(window()->id, 999);
  EXPECT_EQ(window()->text, "La tour");
  EXPECT_EQ(script().picture(), "harbour");  // a stored picture shows at once
  frames(74);                                // 1.48 s after the click: -540 + 550 x 1.48 / 3, truncated
  // The exact value is -540 + 271.33 = -268.67, cut toward zero to -268. The slide starts one
  // picture width (540) left of the screen and ends at x = 10.
  EXPECT_EQ(window()->rect.x, -268.0f);
  EXPECT_EQ(window()->rect.z, 540.0f);
  EXPECT_EQ(window()->rect.w, 480.0f);
  EXPECT_FALSE(script().window_shown());
  // 74 + 80 frames make 3.08 s, just past the three-second slide.
  frames(80);
  EXPECT_EQ(window()->rect.x, 10.0f);
  EXPECT_TRUE(script().window_shown());
  EXPECT_EQ(icons().size(), 0u);  // no ray while shown
  eye().set_position({0.0f, 0.0f, 0.5f});
  frames(1);
  // The frame that notices the movement already reports the window closed but still draws it at x
  // = 10; the slide starts with the frame after. window_open() can therefore be false while a
  // window is on screen.
  EXPECT_FALSE(script().window_open());
  ASSERT_NE(window(), nullptr);  // sliding out, from where it stood
  EXPECT_EQ(window()->rect.x, 10.0f);
  frames(1);
  EXPECT_LT(window()->rect.x, 10.0f);
  // With the frame before, this is 3.12 s, enough for the whole slide out.
  frames(155);
  EXPECT_EQ(window(), nullptr);
  EXPECT_FALSE(script().window_shown());
}

TEST_F(InteractionTest, RainIsHeldWhileTheWindowOpensAndFreedWhenMovingClosesIt) {
  engine::register_type<rain_listener>("rain_listener");
  load_poi(R"(, "titre": "T", "content": "harbour")");
  auto& rain = at("/App_control_and_GUI").add_component<rain_listener>();
  frames(1);
  click();
  EXPECT_EQ(rain.heard, std::vector<bool>{false});
  // 160 frames are 3.2 s, so the window stands fully open before the eye moves. The exact list
  // below also shows that the message is not repeated on each of these frames.
  frames(160);
  eye().set_position({0.0f, 0.0f, 0.5f});
  frames(2);
  EXPECT_EQ(rain.heard, (std::vector<bool>{false, true}));
}

TEST_F(InteractionTest, MovingDuringTheSlideInClosesTheWindowAtOnce) {
  load_poi(R"(, "titre": "T", "content": "harbour")");
  frames(1);
  click();
  // Only 0.2 s of the three-second slide has passed. A window still on its way in is dropped at
  // once, unlike one fully shown, which slides out.
  frames(10);
  eye().set_position({0.0f, 0.0f, 0.5f});
  frames(1);
  EXPECT_EQ(window(), nullptr);
}

TEST_F(InteractionTest, TheWheelScrollsThePictureSmoothlyWithinItsHeight) {
  load_poi(R"(, "titre": "T", "content": "harbour")");
  frames(1);
  click();
  // One wheel unit is worth 20 pixels, and the wanted position is clamped before the shown one
  // starts to follow it.
  input->feed_scroll(-100.0f);  // toward the bottom: 2000 pixels, clamped to 1080 - 440
  frames(1);
  EXPECT_EQ(script().scroll_wanted().y, 640.0f);
  // The shown position covers a tenth of the remaining way in this frame: 640 x 0.1 = 64. The
  // check after 200 frames is exact, so the easing must end on the wanted value and not merely
  // near it.
  EXPECT_NEAR(script().scroll_shown().y, 64.0f, 1e-3f);
  frames(200);
  EXPECT_EQ(script().scroll_shown().y, 640.0f);
}

TEST_F(InteractionTest, IconsStateFalseHidesIconsButKeepsTheTitleAndWindow) {
  load_poi(R"(, "titre": "T", "icones": ["icon_a"], "content": "harbour")");
  // The message gates only the drawing of icons; the ray goes on finding the target, so the title
  // and the click still work.
  world->broadcast(at("/App_control_and_GUI"), "set_icons_state", false);
  frames(1);
  EXPECT_TRUE(icons().empty());
  EXPECT_NE(gui().find_text("T"), nullptr);
  click();
  EXPECT_TRUE(script().window_open());
}

TEST_F(InteractionTest, ASkinWithoutTheStylesItNeedsLogsOnceAndStillDraws) {
  // The process id in the folder name keeps test processes that run side by side from sharing a
  // skin.
  const auto root = std::filesystem::temp_directory_path() / ("skin_" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // load_poi makes the script need it.
  std::ofstream(root / "thin.json") << R"({"styles": {"window": {}}})";
  world->singleton<engine::Assets>().set_root(root);
  load_poi(R"(, "titre": "T", "content": "harbour")", R"(, "skin_to_use": "thin.json")");
  frames(1);
  click();
  // Several frames draw with the missing styles, so a count of one proves that the warning is not
  // repeated per frame.
  frames(3);
  std::filesystem::remove_all(root);
  EXPECT_EQ(log_count("has no style \"OpaqueBox\""), 1u);
  EXPECT_EQ(log_count("has no style \"window_title\""), 1u);
  EXPECT_NE(window(), nullptr);
}

// Downloads: the loopback server answers on its own thread; the test polls the sockets between frames.
class DownloadedPicture : public InteractionTest {
 protected:
  void open(const std::string& url) {
    load_poi(fmt::format(R"(, "titre": "T", "content": "harbour", "url": "{}")", url));
    frames(1);
    click();
    auto& downloads = *world->find_service<engine::Downloads>();
    // The limit of 500 rounds turns a download that never ends into failed checks instead of a
    // hang. Polling moves the sockets, and the frame gives the script its turn to take the result.
    for (int i = 0; i < 500 && script().pending_download(); ++i) {
      downloads.poll(20);
      frames(1);
    }
  }
};

TEST_F(DownloadedPicture, AppearsInTheWindowOnceItArrives) {
  testing_support::LoopbackServer server({{"/quai.png", {200, testing_support::png_bytes(30, 60)}}});
  open(server.url("/quai.png"));
  // A downloaded picture goes by its URL, which tells it apart from the stored "harbour".
  EXPECT_EQ(script().picture(), server.url("/quai.png"));
  EXPECT_EQ(server.requests(), 1);
}

struct BadDownload {
  const char* name;
  testing_support::Reply reply;
  const char* logged;
};

void PrintTo(const BadDownload& c, std::ostream* os) { *os << c.name; }

class FailedDownload : public DownloadedPicture, public ::testing::WithParamInterface<BadDownload> {};

TEST_P(FailedDownload, LogsTheErrorAndKeepsTheNotFoundPicture) {
  testing_support::LoopbackServer server({{"/p", GetParam().reply}});
  open(server.url("/p"));
  // "harbour" is in store and named as content, yet it is not shown: once a url is given, the
  // not-found picture stands in unless the download succeeds.
  EXPECT_EQ(script().picture(), "not_found");
  EXPECT_EQ(log_count(GetParam().logged), 1u);
  EXPECT_TRUE(script().window_open());
}

// The cases fail at different stages: an error status, a broken connection, and a complete reply
// whose body does not decode as a picture.
INSTANTIATE_TEST_SUITE_P(Cases, FailedDownload,
                         ::testing::Values(BadDownload{"not_found_404", {404, "gone"}, "HTTP status 404"},
                                           BadDownload{"reset_connection", {200, "", true}, "download of"},
                                           BadDownload{"not_an_image", {200, "plain text"}, "not a picture"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadedPicture, AnotherSchemeIsRefusedWithOneLine) {
  open("file:///etc/passwd");
  EXPECT_EQ(script().picture(), "not_found");
  EXPECT_EQ(log_count("only http and https"), 1u);
}

TEST_F(DownloadedPicture, ASecondClickWhilePendingReplacesTheFirstRequest) {
  testing_support::LoopbackServer server({{"/p.png", {200, testing_support::png_bytes(4, 4)}}});
  // open() would wait for the download to end, but the second click has to come while the first
  // request is pending, so its steps are written out here.
  load_poi(fmt::format(R"(, "titre": "T", "content": "harbour", "url": "{}")", server.url("/p.png")));
  frames(1);
  click();
  ASSERT_NE(script().pending_download(), nullptr);
  click();
  auto& downloads = *world->find_service<engine::Downloads>();
  EXPECT_EQ(downloads.in_flight(), 1u);
  for (int i = 0; i < 500 && script().pending_download(); ++i) {
    downloads.poll(20);
    frames(1);
  }
  EXPECT_EQ(script().picture(), server.url("/p.png"));
  // The replaced request must end silently, since a cancel line would look like a failed download.
  EXPECT_EQ(log_count("cancelled"), 0u);
}

}  // namespace
}  // namespace town::testing
