// The settings file read and written: each hostile form is told in one line and left at its default,
// a written file reads back the same, and the drawn texts follow the language with the French as fallback.
#include "engine/input/input.hpp"
#include "engine/render/render_model.hpp"
#include "engine/settings/file_settings.hpp"
#include "engine/settings/texts.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace settings_test {
namespace {

namespace fs = std::filesystem;
using engine::VisitorSettings;

struct HostileCase {
  // Also becomes the test's name suffix, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string text;
  std::string line;  // a fragment of the one line it gives
};

// gtest prints a parameter through this, which shows the case's name instead of a text that can
// run to 40000 characters.
std::ostream& operator<<(std::ostream& o, const HostileCase& c) { return o << c.name; }

// nested(2) gives "[[]]". The brackets balance, so what is tried is depth, where a parser
// recursing once per level could run out of stack.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class HostileSettings : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSettings, GiveOneLineNamingTheKeyAndTheDefaults) {
  const HostileCase& c = GetParam();
  VisitorSettings v;
  engine::KeyNames keys;
  std::vector<std::string> problems;
  engine::parse_settings(c.text, "settings.json", v, keys, problems);
  // Stops the test here on a wrong count, because the lines below read problems[0].
  ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
  // rfind with position 0 matches at the very start or not at all, so the line must begin with the
  // file's name.
  EXPECT_EQ(problems[0].rfind("settings.json: ", 0), 0u) << problems[0];
  EXPECT_NE(problems[0].find(c.line), std::string::npos) << problems[0];
  // Compares the whole struct, so a bad value may not disturb other settings either.
  EXPECT_EQ(v, VisitorSettings{});
  EXPECT_TRUE(keys.empty());
}

// A deep value under a known key must get that key's own line, while the deeper list at top level
// fails as a whole. In the last form the key holds an escape character, which the line must show
// as the four characters \x1b, so that a terminal does not act on it.
INSTANTIATE_TEST_SUITE_P(
    Forms, HostileSettings,
    ::testing::Values(HostileCase{"not_json", "{\"fog\": tru", "not a JSON object"},
                      HostileCase{"a_list", "[1, 2]", "not a JSON object"},
                      HostileCase{"nested_deep", nested(20000), "not a JSON object"},
                      HostileCase{"nested_value", "{\"fog\": " + nested(5000) + "}", "\"fog\" is true or false"},
                      HostileCase{"wrong_type", "{\"mute\": \"yes\"}", "\"mute\" is true or false"},
                      HostileCase{"negative", "{\"master_volume\": -0.5}", "\"master_volume\" is a number"},
                      HostileCase{"out_of_range", "{\"field_of_view\": 150}", "\"field_of_view\" is a number from 60"},
                      HostileCase{"language", "{\"language\": \"klingon\"}", "\"language\" is \"fr\" or \"en\""},
                      HostileCase{"window", "{\"window_size\": [100000, 2]}", "\"window_size\""},
                      HostileCase{"keys_list", "{\"keys\": [\"W\"]}", "\"keys\" is an object"},
                      HostileCase{"keys_numbers", "{\"keys\": {\"walk_forward\": 87}}", "\"keys\" is an object"},
                      HostileCase{"keys_huge", "{\"keys\": {\"walk_forward\": \"" + std::string(5000, 'W') + "\"}}",
                                  "\"keys\" is an object"},
                      HostileCase{"unknown", "{\"turbo\": true}", "unknown key \"turbo\""},
                      HostileCase{"control_characters", "{\"\\u001b[2J\": 1}", "unknown key \"\\x1b[2J\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFile, ManyUnknownKeysAreNamedUpToFiveThenCounted) {
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\": 0,";
  // Each round ends with a comma; the last one is overwritten by the closing brace.
  text.back() = '}';
  VisitorSettings v;
  engine::KeyNames keys;
  std::vector<std::string> problems;
  engine::parse_settings(text, "s.json", v, keys, problems);
  // Five keys by name and one line for the other 95.
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_EQ(problems.back(), "s.json: 95 more unknown keys; ignored");
}

TEST(SettingsFile, WhatIsWrittenReadsBackAndGoodValuesStandBesideBadOnes) {
  VisitorSettings v;
  v.fog = false;
  v.fog_end = 250.0f;
  v.shadows = false;
  v.mouse_sensitivity = 2.5f;
  v.invert_y = true;
  v.field_of_view = 85.0f;
  v.master_volume = 0.25f;
  v.full_screen = true;
  v.language = engine::Language::english;
  v.window_width = 1600;
  v.window_height = 900;
  v.frame_rate_readout = true;
  v.target_frame_rate = 144.0f;
  const engine::KeyNames keys = {{"walk_forward", "Z"}, {"jump", "Space"}};
  VisitorSettings back;
  engine::KeyNames keys_back;
  std::vector<std::string> problems;
  // No problem may be reported on the way back, so settings_text must write only keys and values
  // that parse_settings accepts.
  engine::parse_settings(engine::settings_text(v, keys), "s.json", back, keys_back, problems);
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
  EXPECT_EQ(back, v);
  EXPECT_EQ(keys_back, keys);

  VisitorSettings mixed;
  // The list is still empty from the round trip, so the single problem counted below is that of
  // invert_y. The good values on both sides of it are taken.
  engine::parse_settings(R"({"mute": true, "invert_y": 3, "field_of_view": 90})", "s.json", mixed, keys_back,
                         problems);
  EXPECT_TRUE(mixed.mute);
  EXPECT_FALSE(mixed.invert_y);
  EXPECT_EQ(mixed.field_of_view, 90.0f);
  EXPECT_EQ(problems.size(), 1u);
}

class SettingsFolder : public testing_support::WorldTest {
 protected:
  // One folder per test name, emptied first so that files from an earlier run do not count. A
  // second call in the same test would delete what the test has written.
  fs::path folder() {
    const fs::path f = fs::path(testing::TempDir()) / ("settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(f);
    fs::create_directories(f);
    return f;
  }
};

TEST_F(SettingsFolder, AFileTooLargeOrAFolderGivesOneLineAndTheDefaults) {
  const fs::path dir = folder();
  // The padding alone is max_settings_bytes long, so the text around it takes the file over the
  // limit.
  std::ofstream(dir / "big.json") << "{\"mute\": true," << std::string(engine::max_settings_bytes, ' ') << "}";
  // The second path is the folder itself, which exists but cannot be read as a file.
  for (const fs::path& file : {dir / "big.json", dir}) {
    engine::FileSettings s(file);
    s.load(*world);
    EXPECT_EQ(s.values(), VisitorSettings{});
  }
  EXPECT_EQ(world->log.count("not read"), 2u);
}

TEST_F(SettingsFolder, AChangeIsWrittenOnceItHoldsAFrameAndOnlyInsideTheFolder) {
  const fs::path dir = folder();
  const fs::path file = dir / "town" / "settings.json";
  fs::create_directories(dir / "elsewhere");
  {
    engine::FileSettings s(file);
    s.load(*world);
    // A link planted at the temporary's name is not followed.
    fs::create_directories(file.parent_path());
    // The link's target does not exist, so writing through the link would create victim, and the
    // check below would find it.
    fs::create_symlink(dir / "elsewhere" / "victim", fs::path(file).concat(".tmp"));
    VisitorSettings v = s.values();
    v.mute = true;
    s.change(*world, v);
    s.present(*world);
    EXPECT_FALSE(fs::exists(file));  // still moving
    // The values have now held since the last present, so this one tries to write. The link in the
    // temporary's place makes that fail, with one line in the log.
    s.present(*world);
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "victim"));
    EXPECT_EQ(world->log.count("settings not kept"), 1u);
    fs::remove(fs::path(file).concat(".tmp"));
    // No present follows this change, so the write has to come from the destruction of s at the
    // end of the scope.
    v.master_volume = 0.5f;
    s.change(*world, v);
  }  // the run ends before the frame that would have written it
  engine::FileSettings again(file);
  again.load(*world);
  // The first change was never written by itself; it arrives with the second, because v carries
  // both.
  EXPECT_TRUE(again.values().mute);
  EXPECT_EQ(again.values().master_volume, 0.5f);
  // One entry means settings.json alone: the temporary must not be left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFolder, TheFilesKeysAndFrameRateReachTheInputAndTheRenderer) {
  const fs::path file = folder() / "settings.json";
  // Written before reset, which receives the path in its options; nothing later in the test loads
  // the file.
  std::ofstream(file) << R"({"keys": {"jump": "J", "walk_forward": "no such key"}, "target_frame_rate": 30})";
  engine::ServiceOptions o;
  o.settings_file = file;
  reset(o);
  const engine::Bindings& b = world->find_service<engine::Input>()->bindings;
  EXPECT_EQ(b.key(engine::KeyAction::jump), engine::Key::j);
  // The unknown key name leaves walk_forward on W, while the good entry beside it still moves jump
  // to J.
  EXPECT_EQ(b.key(engine::KeyAction::walk_forward), engine::Key::w);
  EXPECT_EQ(world->log.count("walk_forward"), 1u);
  EXPECT_EQ(world->log.count(file.string()), 1u);
  EXPECT_EQ(world->singleton<engine::RenderSettings>().target_frame_rate, 30.0f);  // the render scale holds it
}

TEST(DefaultSettingsFile, FollowsXdgThenHome) {
  // Copied into strings, because the setenv calls below may invalidate the pointers getenv
  // returned. The environment belongs to the whole process, so later tests would see what is left
  // in it.
  const std::string xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/visitor", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(engine::default_settings_file(), fs::path("/cfg/town/settings.json"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as the XDG rule says
  EXPECT_EQ(engine::default_settings_file(), fs::path("/home/visitor/.config/town/settings.json"));
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_TRUE(engine::default_settings_file().empty());
  // An empty copy leaves nothing to put back, and the variable stays unset.
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  if (!xdg.empty()) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

TEST(Texts, ExactAndPatternEntriesWithTheFrenchAsFallback) {
  engine::Texts texts;
  // Each {} stands for a stretch of the drawn text and is carried over into the translation in
  // order.
  ASSERT_FALSE(texts.read_table(R"t({"Quitter": "Quit", " Brouillard: {}-{}m": " Fog: {}-{}m",
                                    "{} ms par image ({} images/s)": "{} ms per frame ({} frames/s)"})t"));
  engine::World world;
  world.log.set_stderr(false);
  std::string out;
  texts.shown("Quitter", out);
  EXPECT_EQ(out, "Quitter");  // French until the language changes
  // The table is already read, and no content folder is known to read another: the language alone changes.
  texts.set_language(world, engine::Language::english);
  struct Case {
    const char* french;
    const char* english;
  };
  // In the second text the holes take 10 and 300, in the third 16.7 and 60. The fourth leaves its
  // holes empty and so does not match the pattern; like the last, which has no entry, it stays
  // French.
  for (const Case& c : {Case{"Quitter", "Quit"}, Case{" Brouillard: 10-300m", " Fog: 10-300m"},
                        Case{"16.7 ms par image (60 images/s)", "16.7 ms per frame (60 frames/s)"},
                        Case{" Brouillard: -m", " Brouillard: -m"}, Case{"Inconnu", "Inconnu"}}) {
    texts.shown(c.french, out);
    EXPECT_EQ(out, c.english) << c.french;
  }
}

}  // namespace
}  // namespace settings_test
