/*
 * Covers small HUD components: a message that fades out, a system information text, a pulsating
 * scale, a periodic debug message and a switch that forwards performance messages. The tests load
 * minimal scenes, send messages or change fields, and step frames of 0.02 s to reach exact moments
 * in each component's timing. The fading text gets the most attention, because the fade empties
 * the text and deactivates its object, and a later activation has to decide what to show. Messages
 * and complaints are checked through the world's log.
 */
#include "town/frame/hud_texts.hpp"
#include "tests/support/world_fixture.hpp"

#include <cmath>
#include <ostream>

using namespace testing_support;

namespace {

constexpr const char* fading_scene = R"({"objects": [
  {"name": "App_control_and_GUI", "components": [{"type": "App_control"}]},
  {"name": "message", "components": [
     {"type": "HudText", "text": "Bienvenue"},
     {"type": "timed_fading_text", "txt": "/message", "guitext_color": [1, 0.5, 0.25, 0.3]}]}]})";

class FadingText : public WorldTest {
 protected:
  // The frame lets the components start before a test sends its message.
  void SetUp() override {
    load(fading_scene);
    frames(1);
  }
  town::timed_fading_text& fader() { return comp<town::timed_fading_text>("/message"); }
  engine::HudText& text() { return comp<engine::HudText>("/message"); }
  void show(const std::string& s) { world->send(at("/message"), "show_fading_text", s); }
  // Frames until the scene time has moved on by `seconds` from now.
  void run(float seconds) { frames(static_cast<int>(std::lround(seconds / 0.02f))); }
};

TEST_F(FadingText, ShowsAtFullOpacityThenFadesOutAndHidesItsObject) {
  show("Montrer tous les déclencheurs");
  EXPECT_EQ(text().text, "Montrer tous les déclencheurs");
  // The colour comes from guitext_color, but its alpha of 0.3 is replaced by full opacity.
  EXPECT_EQ(text().color, engine::Vec4(1, 0.5f, 0.25f, 1));
  EXPECT_TRUE(text().enabled());
  // The message holds full opacity for 5 s and then fades over 3 s, so at 4.98 s it has not begun
  // to fade.
  run(4.98f);
  EXPECT_FLOAT_EQ(text().color.w, 1.0f);
  run(1.5f);
  // At 6.48 s the fade has run 1.48 of its 3 s, leaving an alpha of about 0.507, within the
  // tolerance.
  EXPECT_NEAR(text().color.w, 0.5f, 0.01f);
  EXPECT_EQ(engine::Vec3(text().color), engine::Vec3(1, 0.5f, 0.25f));
  run(1.48f);
  EXPECT_TRUE(at("/message").active_self());
  // This goes from 7.96 s to 8.02 s, across the end at 8 s, where the object is deactivated, its
  // text emptied and the element disabled.
  run(0.06f);
  EXPECT_FALSE(at("/message").active_self());
  EXPECT_FALSE(fader().show);
  EXPECT_EQ(text().text, "");
  EXPECT_FALSE(text().enabled());
}

TEST_F(FadingText, ASecondMessageDuringTheFadeRestartsIt) {
  show("un");
  run(6.5f);
  ASSERT_LT(text().color.w, 0.9f);
  show("deux");
  EXPECT_EQ(text().text, "deux");
  EXPECT_FLOAT_EQ(text().color.w, 1.0f);
  // Without a restart the first message would have ended 1.5 s into this run, so full opacity at
  // 4.9 s shows the whole timing began again.
  run(4.9f);
  EXPECT_FLOAT_EQ(text().color.w, 1.0f);
  EXPECT_TRUE(at("/message").active_self());
}

TEST_F(FadingText, ActivatingTheObjectAgainShowsTheLastTextForTheWholeTime) {
  show("Cacher tous les déclencheurs");
  run(8.1f);
  ASSERT_FALSE(at("/message").active_self());
  // Inactive, it hears nothing.
  world->send(at("/message"), "show_fading_text", std::string("perdu"));
  at("/message").set_active(true);
  // The text is back as soon as the object is activated, with no frame in between, and it is the
  // last one heard while active, not "perdu".
  EXPECT_EQ(text().text, "Cacher tous les déclencheurs");
  EXPECT_FLOAT_EQ(text().color.w, 1.0f);
  EXPECT_TRUE(text().enabled());
  // The display again lasts its full 8 s, still active at 7.9 s and gone at 8.1 s.
  run(7.9f);
  EXPECT_TRUE(at("/message").active_self());
  run(0.2f);
  EXPECT_FALSE(at("/message").active_self());
}

struct ReactivationCase {
  const char* name;
  bool faded_first;
  const char* written;  // written on the text element before the activation; none when null
  // The text expected straight after the activation and again one second later.
  const char* shown;
};

void PrintTo(const ReactivationCase& c, std::ostream* os) { *os << c.name; }

class FadingTextReactivation : public FadingText, public ::testing::WithParamInterface<ReactivationCase> {};

// Only a text the fade emptied comes back; a text written since, even an empty one, is what shows.
TEST_P(FadingTextReactivation, ShowsTheLastTextOnlyWhereTheFadeEmptiedIt) {
  const ReactivationCase& c = GetParam();
  show("un");
  if (c.faded_first) run(8.1f);
  // Confirms the starting state each case depends on: inactive after a completed fade, active
  // otherwise.
  ASSERT_EQ(at("/message").active_self(), !c.faded_first);
  if (c.written) text().text = c.written;
  // For a case that has already faded this changes nothing; for the others it makes the next call
  // a real activation.
  at("/message").set_active(false);
  at("/message").set_active(true);
  EXPECT_EQ(text().text, c.shown);
  EXPECT_TRUE(fader().show);
  // A further second of updates must not replace the text that the activation settled on.
  run(1.0f);
  EXPECT_EQ(text().text, c.shown);
}

// An empty text written while the message is shown stays empty, since the fade did not empty it,
// while the same emptiness left by the fade brings "un" back.
INSTANTIATE_TEST_SUITE_P(Cases, FadingTextReactivation,
                         ::testing::Values(ReactivationCase{"EmptiedWhileShown", false, "", ""},
                                           ReactivationCase{"RewrittenWhileShown", false, "deux", "deux"},
                                           ReactivationCase{"UntouchedWhileShown", false, nullptr, "un"},
                                           ReactivationCase{"AfterTheFade", true, nullptr, "un"},
                                           ReactivationCase{"WrittenAfterTheFade", true, "deux", "deux"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FadingText, TheTriggerModeControlShowsItsText) {
  // The controller's text reaches the fading element with only the controller's own message sent
  // here, which ties the two components together.
  world->send(at("/App_control_and_GUI"), "swap_triggers_state");
  EXPECT_EQ(text().text, "Montrer tous les déclencheurs");
}

TEST_F(FadingText, AMessageWithoutTextKeepsTheTextShown) {
  world->send(at("/message"), "show_fading_text");
  EXPECT_EQ(text().text, "Bienvenue");
  EXPECT_FLOAT_EQ(text().color.w, 1.0f);
}

TEST(SysInfo, TextInItsOrderAndWords) {
  engine::DeviceInfo d;
  d.operating_system = "Debian 12";
  d.processor = "Xeon";
  d.processor_count = 8;
  d.memory_mb = 16000;
  // The values fill the struct in member order; the expected text shows the 0 as video memory, 45
  // as shader level and the last 8 as the number of render targets.
  d.graphics = {"Mesa", "llvmpipe", "OpenGL 4.5", 0, 45, true, 8};
  const std::string rule(37, '-');
  EXPECT_EQ(town::sys_info_text(d),
            "Système : Debian 12\nCPU : Xeon\nNb CPUs cores: 8\nMémoire système : 16000 Mo\n" + rule +
                "\nCarte Graph. : Mesa ---> llvmpipe\nMem video totale : 0 Mo\n" + rule +
                "\nVersion API graph. : OpenGL 4.5\nVersion shaders : 4.5\nOmbres supportées ? : OUI"
                "\nNb de RenderTarget supporté ? : 8");
  // The level is shown divided by ten, so 45 reads 4.5 and 50 reads 5 with no trailing ".0"; the
  // line breaks in the searched text make sure of that.
  d.graphics.shader_level = 50;
  d.graphics.shadows = false;
  const std::string t = town::sys_info_text(d);
  EXPECT_NE(t.find("\nVersion shaders : 5\n"), std::string::npos) << t;
  EXPECT_NE(t.find("Ombres supportées ? : NON"), std::string::npos) << t;
}

class SysInfoWorld : public WorldTest {};

TEST_F(SysInfoWorld, WritesTheDeviceIntoItsTextOnceHeadless) {
  load(R"({"objects": [{"name": "info", "components": [{"type": "HudText"}, {"type": "show_sys_info"}]},
                       {"name": "bare", "components": [{"type": "show_sys_info"}]}]})");
  frames(1);
  const std::string& t = comp<engine::HudText>("/info").text;
  // Searching backwards from position 0 can only match at the start, so this tests that the text
  // begins with the system line.
  EXPECT_EQ(t.rfind("Système : ", 0), 0u);
  EXPECT_NE(t.find("Carte Graph. : none ---> none"), std::string::npos) << t;
  EXPECT_NE(t.find("Version API graph. : none"), std::string::npos) << t;
  EXPECT_EQ(t.find("CPU : unknown"), std::string::npos) << t;
  EXPECT_TRUE(world->log.contains("show_sys_info on \"/bare\": no HudText"));
  // Overwriting the text and finding it intact two frames later shows that the component writes
  // once and does not refresh it.
  comp<engine::HudText>("/info").text = "changed";
  frames(2);
  EXPECT_EQ(comp<engine::HudText>("/info").text, "changed");
}

class Pulsate : public WorldTest {};

TEST_F(Pulsate, BreathesBetweenItsScaleAndTwiceTheFactorAboveInRealTime) {
  load(R"({"objects": [{"name": "p", "scale": [2, 1, 3], "components": [{"type": "pulsate"}]}]})");
  frames(1);
  // Both start outside the range the scale can reach, so the first sample replaces them.
  float low = 10.0f, high = -10.0f;
  for (int i = 0; i < 200; ++i) {
    frames(1);
    const engine::Vec3 s = at("/p").local_scale();
    const float t = world->time.real_time;
    // The sine runs from -1 to 1, so the amount added to each axis runs from 0 to 0.2. For y,
    // whose own scale is 1, that gives the 1.0 and 1.2 checked after the loop.
    const float expected = 0.1f * (std::sin(t / 0.25f) + 1.0f);
    ASSERT_NEAR(s.x - 2.0f, expected, 1e-5f);
    ASSERT_NEAR(s.y - 1.0f, expected, 1e-5f);
    ASSERT_NEAR(s.z - 3.0f, expected, 1e-5f);
    low = std::min(low, s.y);
    high = std::max(high, s.y);
  }
  EXPECT_NEAR(low, 1.0f, 1e-3f);
  EXPECT_NEAR(high, 1.2f, 1e-3f);
  // Stopping scaled time must not stop the motion, because the component reads real time.
  world->time.time_scale = 0.0f;
  const engine::Vec3 before = at("/p").local_scale();
  frames(5);
  EXPECT_NE(at("/p").local_scale(), before);
}

class DebugMessages : public WorldTest {};

TEST_F(DebugMessages, LogsAndPutsItsObjectBackAtTheOriginEveryPeriod) {
  load(
      R"({"objects": [{"name": "d", "components": [{"type": "debug_messages", "GO_for_error": "/lost", "msg_deltatime": 0.1}]},
                       {"name": "lost", "position": [3, 4, 5]}]})");
  frames(5);
  EXPECT_EQ(world->log.count("plop ="), 0u);
  EXPECT_EQ(at("/lost").position(), engine::Vec3(3, 4, 5));
  frames(1);
  EXPECT_EQ(world->log.count("plop ="), 1u);
  EXPECT_EQ(at("/lost").position(), engine::Vec3(0.0f));
  // The sixth frame fires and leaves 0.02 s already counted, so each following period takes five
  // frames. The 50 frames below therefore add ten messages, 11 in all.
  EXPECT_NEAR(comp<town::debug_messages>("/d").time, 0.02f, 1e-5f);
  frames(50);
  EXPECT_EQ(world->log.count("plop ="), 11u);
}

constexpr const char* twinker_scene = R"({"objects": [
  {"name": "perf", "components": [{"type": "unified_perf_twinker"}], "children": [
     {"name": "item", "components": [{"type": "MessageProbe", "messages": ["disable_item", "enable_item"]}]}]}]})";

class PerfTwinker : public WorldTest {
 protected:
  void SetUp() override {
    load(twinker_scene);
    frames(1);
  }
  // The default argument is an empty value, for the operations that take none.
  void call(const std::string& op, const engine::Value& v = {}) { world->send(at("/perf"), op, v); }
  // Counts what the child probe heard, so it shows that a message was really passed on from the
  // parent.
  std::size_t heard(const std::string& m) { return world->log.count("probe \"/perf/item\": \"" + m + "\""); }
  town::unified_perf_twinker& twinker() { return comp<town::unified_perf_twinker>("/perf"); }
};

TEST_F(PerfTwinker, AsksWhoListensOnceBeforeTheFirstFrame) {
  // The question went out during SetUp's single frame, and nobody on the object answers it; the
  // later count shows it is not asked again.
  EXPECT_EQ(world->log.count("message \"identify_asker\" has no receiver on \"/perf\""), 1u);
  frames(3);
  EXPECT_EQ(world->log.count("identify_asker"), 1u);
}

TEST_F(PerfTwinker, SendsOnlyWhatItsStateAllows) {
  call("enable");
  // The component starts enabled, so asking it to enable has nothing to pass on.
  EXPECT_EQ(heard("enable_item"), 0u);
  call("disable");
  EXPECT_EQ(heard("disable_item"), 1u);
  EXPECT_TRUE(twinker().is_enabled);  // only set_state changes it
  // None of these values changes the state; only -1 and 1, used below, do.
  for (const int s : {0, 2, 5}) {
    call("set_state", s);
    EXPECT_TRUE(twinker().is_enabled) << s;
  }
  call("set_state", -1);
  EXPECT_FALSE(twinker().is_enabled);
  call("disable");
  // The count stays at 1 because a disabled component does not pass on a second disable.
  EXPECT_EQ(heard("disable_item"), 1u);
  call("enable");
  EXPECT_EQ(heard("enable_item"), 1u);
  call("set_state", 1);
  EXPECT_TRUE(twinker().is_enabled);
}

}  // namespace
